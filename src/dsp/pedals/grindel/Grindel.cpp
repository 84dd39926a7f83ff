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

} // namespace plumo
