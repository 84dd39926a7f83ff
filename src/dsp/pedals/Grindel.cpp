/*
 * Makes a fuzz voice and blends it with the dry signal: low-pass, waveshaper, pre-gain, one
 * network per lane, tone filter, blend and level, then a DC blocker over the finished block.
 * SetParameter stores atomic targets and touches no audio state. Process reads them once per
 * block, ramps blend and level per frame, and ticks the tone and fuzz ramps, whose callbacks
 * update the coefficients.
 */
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
    // The callbacks capture this, so a copied pedal would go on updating the original's filters.
    // They are set before MemoryClear snaps both ramps.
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

void Grindel::UpdateFuzz_(float fuzz) noexcept
{
    // At fuzz 0.1 the pre-gain is 0.475 and the networks stay at their floor of 0.2. From 0.24 the
    // pre-gain is held at 1 and the networks alone follow the knob.
    mPreGain = std::max(std::min(3.75f * fuzz + 0.1f, 1.0f), 0.1f);
    const float s = std::max(std::min(fuzz, 1.0f), 0.2f);
    for (auto& net : mNetworks)
        net.UpdateParameters(s);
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
    // Snapping to the stored targets starts the next block at the knob positions, with no glide
    // from older values.
    mBlendRamp.Snap(mBlendTarget.load(std::memory_order_relaxed));
    mLevelRamp.Snap(mLevelTarget.load(std::memory_order_relaxed));
    mToneRamp.Snap({ mToneTarget.load(std::memory_order_relaxed) });
    mFuzzRamp.Snap({ mFuzzTarget.load(std::memory_order_relaxed) });
}

void Grindel::Process(const float32x2_k* in, const float32x2_k*, float32x2_k* out, unsigned n, unsigned channels)
{
    mBlendRamp.StartBlock(mBlendTarget.load(std::memory_order_relaxed), kRampFactor384);
    mLevelRamp.StartBlock(mLevelTarget.load(std::memory_order_relaxed), kRampFactor384);
    mToneRamp.StartBlock({ mToneTarget.load(std::memory_order_relaxed) });
    mFuzzRamp.StartBlock({ mFuzzTarget.load(std::memory_order_relaxed) });

    for (unsigned i = 0; i < n; ++i)
        out[i] = mInputLowPass.Process(in[i]);

    // With one channel, lane 1 skips the network but still passes the shaper, tone filter and
    // blend.
    const unsigned used = channels < 2 ? channels : 2;
    for (unsigned i = 0; i < n; ++i)
    {
        const float blend = mBlendRamp.Next();
        const float level = mLevelRamp.Next();
        mToneRamp.Tick();
        mFuzzRamp.Tick();
        const float32x2_k dry = out[i];
        float32x2_k w = mShaper.Process(dry) * mPreGain;
        for (unsigned c = 0; c < used; ++c)
            w[c] = mNetworks[c].Process(w[c]);
        w = w * -0.6966198f;
        const float32x2_k y = mTone.Process(w);
        // At blend 1 the dry part is gone; at 0.5 the mix is 0.5 wet plus 1.25 dry.
        out[i] = (y * blend + dry * (2.5f - 2.5f * blend)) * level;
    }

    for (unsigned i = 0; i < n; ++i)
        out[i] = mDcBlocker.Process(out[i]);
}

} // namespace plumo
