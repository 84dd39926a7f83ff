#include "Grindel.h"

#include <algorithm>

namespace plumo::juce_plugin_template {
const std::vector<ParamDescription> GrindelParamDescriptor = {
    knobParam("Blend", "Grindel_Blend", 1.0f),
    knobParam("Level", "Grindel_Level", 0.5f),
    knobParam("Tone", "Grindel_Tone", 0.5f),
    knobParam("Fuzz", "Grindel_Fuzz", 0.5f),
};
}

namespace plumo {

Grindel::Grindel(float* param) : StompBoxBase(param)
{
    mToneRamp.onChange = [this](const CoefficientRamp<1>::Values& v) { mTone.Update(v[0]); };
    mFuzzRamp.onChange = [this](const CoefficientRamp<1>::Values& v) { UpdateFuzz_(v[0]); };
    MemoryClear();
}

void Grindel::SetParameter(unsigned index, float value)
{
    switch (index)
    {
    case 0:
        mBlendTarget.store(value, std::memory_order_relaxed);
        break;
    case 1:
        mLevelTarget.store(1.5f * value, std::memory_order_relaxed);
        break;
    case 2:
        mToneTarget.store(value, std::memory_order_relaxed);
        break;
    case 3:
        mFuzzTarget.store(value, std::memory_order_relaxed);
        break;
    default:
        break;
    }
}

// The networks take the value with each run of frames (Process).
void Grindel::UpdateFuzz_(float fuzz) noexcept
{
    mPreGain = std::max(std::min(3.75f * fuzz + 0.1f, 1.0f), 0.1f);
    mConditioning = std::max(std::min(fuzz, 1.0f), 0.2f);
}

void Grindel::PrepareToPlay(float sampleRate, unsigned)
{
    mDcBlocker.Design(7.0, sampleRate);
    mTone.Prepare(sampleRate);
}

void Grindel::MemoryClear()
{
    mInputLowPass.Clear();
    mShaper.Clear();
    mDcBlocker.Clear();
    mTone.Clear();
    for (auto& net : mNetworks)
        net.Clear();
    mBlendRamp.Snap(mBlendTarget.load(std::memory_order_relaxed));
    mLevelRamp.Snap(mLevelTarget.load(std::memory_order_relaxed));
    mToneRamp.Snap({ mToneTarget.load(std::memory_order_relaxed) });
    mFuzzRamp.Snap({ mFuzzTarget.load(std::memory_order_relaxed) });
    for (auto& net : mNetworks)
        net.UpdateParameters(mConditioning);
}

// Frame by frame the chain is: input low-pass, shaper x pre-gain, network,
// x -0.6966198, tone, blend and level, DC blocker. It runs in runs of frames so
// that each network sees many frames per call: a first pass per frame (low-pass,
// Fuzz ramp, shaper) fills the run's network inputs and conditioning, then the
// networks run, then a second pass per frame finishes the chain. The ramps are
// independent of one another, so ticking Blend, Level and Tone in the second
// pass keeps every frame's values.
void Grindel::Process(const float32x2_k* in, const float32x2_k*, float32x2_k* out, unsigned n, unsigned channels)
{
    mBlendRamp.StartBlock(mBlendTarget.load(std::memory_order_relaxed), kRampFactor384);
    mLevelRamp.StartBlock(mLevelTarget.load(std::memory_order_relaxed), kRampFactor384);
    mToneRamp.StartBlock({ mToneTarget.load(std::memory_order_relaxed) });
    mFuzzRamp.StartBlock({ mFuzzTarget.load(std::memory_order_relaxed) });

    const unsigned used = channels < 2 ? channels : 2;
    if (mBlendRamp.step == 0.0f && mLevelRamp.step == 0.0f && mToneRamp.RestsForBlock() && mFuzzRamp.RestsForBlock())
    {
        ProcessResting_(in, out, n, used);
        return;
    }
    for (unsigned start = 0; start < n; start += kChunk)
    {
        const int len = int(std::min<unsigned>(kChunk, n - start));
        float32x2_k* o = out + start;
        const float32x2_k* x = in + start;

        for (int i = 0; i < len; ++i)
        {
            o[i] = mInputLowPass.Process(x[i]); // also the dry signal
            mFuzzRamp.Tick();
            mRunGain[i] = mPreGain;
            mRunConditioning[i] = mConditioning;
        }
        mShaper.Process(o, mRunGain, mRunLanes[0], mRunLanes[1], len);

        for (unsigned c = 0; c < used; ++c)
            mNetworks[c].Process(mRunLanes[c], mRunConditioning, mRunLanes[c], len);

        for (int i = 0; i < len; ++i)
        {
            const float blend = mBlendRamp.Next();
            const float level = mLevelRamp.Next();
            mToneRamp.Tick();
            const float32x2_k w = float32x2_k(mRunLanes[0][i], mRunLanes[1][i]) * -0.6966198f;
            const float32x2_k y = mTone.Process(w);
            const float32x2_k dry = o[i];
            o[i] = mDcBlocker.Process((y * blend + dry * (2.5f - 2.5f * blend)) * level);
        }
    }
}

// Process while no knob moves: the ramps' values and the tone network's
// coefficients hold for the block, and the filters' states stay in registers
// (both lanes in one), with the operations of the frame loops above.
void Grindel::ProcessResting_(const float32x2_k* in, float32x2_k* out, unsigned n, unsigned used) noexcept
{
    using lanes::F2;
    const float blend = mBlendRamp.Next();
    const F2 wetGain(blend), dryGain(2.5f - 2.5f * blend), level(mLevelRamp.Next()), scale(-0.6966198f);
    const F2 dcK(mDcBlocker.k), dcNegK(mDcBlocker.negK), dcP(mDcBlocker.p);
    std::fill(mRunGain, mRunGain + kChunk, mPreGain);
    std::fill(mRunConditioning, mRunConditioning + kChunk, mConditioning);
    for (unsigned start = 0; start < n; start += kChunk)
    {
        const int len = int(std::min<unsigned>(kChunk, n - start));
        float32x2_k* o = out + start;
        const float32x2_k* x = in + start;

        InputLowPass::Run lowPass(mInputLowPass);
        for (int i = 0; i < len; ++i)
            lowPass.Step(F2(x[i])).Store(o[i]); // also the dry signal
        lowPass.Save(mInputLowPass);
        mShaper.Process(o, mRunGain, mRunLanes[0], mRunLanes[1], len);

        for (unsigned c = 0; c < used; ++c)
            mNetworks[c].Process(mRunLanes[c], mRunConditioning, mRunLanes[c], len);

        GrindelSpace::ToneNetwork::Run tone(mTone);
        F2 dc(mDcBlocker.s);
        for (int i = 0; i < len; ++i)
        {
            const F2 w = lanes::fromLanes(mRunLanes[0][i], mRunLanes[1][i]) * scale;
            const F2 y = tone.Step(w);
            const F2 mixed = (y * wetGain + F2(o[i]) * dryGain) * level;
            const F2 d = mixed * dcK + dc;
            dc = d * dcP + mixed * dcNegK;
            d.Store(o[i]);
        }
        dc.Store(mDcBlocker.s);
        tone.Save(mTone);
    }
}

} // namespace plumo
