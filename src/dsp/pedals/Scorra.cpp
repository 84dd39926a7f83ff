/*
 * Runs each used channel through its own chain of network and filter sections, between an input
 * low-pass and a DC blocker that handle both lanes at once. Knob values travel from SetParameter
 * through atomic targets to ramps started once per block, and the sections are updated from the
 * ramps at every frame. PrepareToPlay hands out the sample period, while MemoryClear resets the
 * audio state and the ramps.
 */
#include "Scorra.h"

namespace plumo::juce_plugin_template {
const std::vector<ParamDescription> ScorraParamDescriptor = {
    knobParam("Level", "Scorra_Level", 0.5f),
    knobParam("Saturation", "Scorra_Saturation", 0.5f),
    knobParam("Presence", "Scorra_Presence", 0.5f),
    knobParam("Contour", "Scorra_Contour", 0.5f),
};
}

namespace plumo {

Scorra::Scorra(float* param) : StompBoxBase(param)
{
    // The targets need a value before MemoryClear loads them for the ramps; 0.5 matches the
    // descriptor defaults.
    for (auto& t : mTargets)
        t.store(0.5f, std::memory_order_relaxed);
    MemoryClear();
}

void Scorra::SetParameter(unsigned index, float value)
{
    // The index is the Knob enum value, so the enum and the descriptor list must keep the same
    // order. Indices from 4 up are ignored.
    if (index < kNumKnobs)
        mTargets[index].store(value, std::memory_order_relaxed);
}

void Scorra::PrepareToPlay(float sampleRate, unsigned)
{
    const float period = 1.0f / sampleRate;
    for (auto& ch : mChannels)
    {
        ch.presence.SetPeriod(period);
        ch.contour.SetPeriod(period);
        for (auto& lp : ch.lowPass)
            lp.SetPeriod(period);
        ch.level.SetPeriod(period);
        // Refresh comes after SetPeriod so that it works with the new period.
        ch.presence.Refresh();
        ch.contour.Refresh();
        ch.level.Refresh();
    }
    mDcBlocker.Design(7.0, sampleRate);
}

void Scorra::MemoryClear()
{
    mInputLowPass.Clear();
    mDcBlocker.Clear();
    for (auto& ch : mChannels)
    {
        ch.network.Clear();
        ch.contour.Clear();
        for (auto& lp : ch.lowPass)
            lp.Clear();
        ch.presence.Clear();
        ch.level.Clear();
    }
    // Without the snap, the first block after a clear would glide from the old ramp values.
    for (int k = 0; k < kNumKnobs; ++k)
        mRamps[k].Snap(mTargets[k].load(std::memory_order_relaxed));
}

void Scorra::Process(const float32x2_k* in, const float32x2_k*, float32x2_k* out, unsigned n, unsigned channels)
{
    for (int k = 0; k < kNumKnobs; ++k)
        mRamps[k].StartBlock(mTargets[k].load(std::memory_order_relaxed), kRampFactor384);

    for (unsigned i = 0; i < n; ++i)
        out[i] = mInputLowPass.Process(in[i]);

    // With one channel, lane 1 gets just the input low-pass and the DC blocker.
    const unsigned used = channels < 2 ? channels : 2;
    for (unsigned i = 0; i < n; ++i)
    {
        // The ramps advance once per frame, outside the channel loop; inside it, two channels
        // would run them at double speed and get different values.
        const float level = mRamps[kLevel].Next();
        const float saturation = mRamps[kSaturation].Next();
        const float presence = mRamps[kPresence].Next();
        const float contour = mRamps[kContour].Next();
        for (unsigned c = 0; c < used; ++c)
        {
            Channel& ch = mChannels[c];
            ch.contour.Update(contour);
            ch.presence.Update(presence);
            ch.level.Update(level);
            float y = ch.network.Process(out[i][c], saturation);
            y = ch.contour.Process(y);
            for (auto& lp : ch.lowPass)
                y = lp.Process(y);
            y = ch.presence.Process(y);
            out[i][c] = ch.level.Process(y);
        }
    }

    for (unsigned i = 0; i < n; ++i)
        out[i] = mDcBlocker.Process(out[i]);
}

} // namespace plumo
