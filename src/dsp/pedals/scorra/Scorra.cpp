/*
 * Runs both lanes through an input low-pass, then each used channel through its network and its
 * contour, low-pass, presence and level sections, and finally both lanes through a DC blocker.
 * SetParameter stores knob targets in atomics; Process loads them once per block and ramps towards
 * them. Work proceeds in runs of at most kRun frames, with the output buffer holding the signal
 * between steps. Section coefficients are redesigned when a knob value changes, and a block with
 * steady knobs takes a faster path.
 */
#include "Scorra.h"

#include <algorithm>
#include <cstring>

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
    for (auto& t : mTargets)
        t.store(0.5f, std::memory_order_relaxed);
    // Comes after the targets are stored, because it snaps the ramps to them.
    MemoryClear();
}

void Scorra::SetParameter(unsigned index, float value)
{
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
        // A new period makes the old coefficients stale, so each of these sections redesigns from
        // the position it remembers.
        ch.presence.Refresh();
        ch.contour.Refresh();
        ch.level.Refresh();
        // Follow compares knob values but not the period, so this flag forces a redesign on its
        // next call.
        ch.coefficientsKnown = false;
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
    // Snapping starts the ramps at their targets, so the first block after a clear does not glide
    // from an old knob position.
    for (int k = 0; k < kNumKnobs; ++k)
        mRamps[k].Snap(mTargets[k].load(std::memory_order_relaxed));
}

namespace {

// Comparing bit patterns lets a repeated NaN count as unchanged, which a float comparison would
// not. The copy through memcpy avoids an aliasing violation.
std::uint32_t bitsOf(float v) noexcept
{
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

} // namespace

void Scorra::Channel::Follow(float levelValue, float presenceValue, float contourValue) noexcept
{
    const std::uint32_t l = bitsOf(levelValue);
    const std::uint32_t p = bitsOf(presenceValue);
    const std::uint32_t c = bitsOf(contourValue);
    // The coefficients depend only on the value and the period, so an
    // unchanged value gives the coefficients already in place.
    if (!coefficientsKnown || l != applied[0])
        level.Update(levelValue);
    if (!coefficientsKnown || p != applied[1])
        presence.Update(presenceValue);
    if (!coefficientsKnown || c != applied[2])
        contour.Update(contourValue);
    applied = { l, p, c };
    coefficientsKnown = true;
}

float Scorra::Channel::Sections(float x) noexcept
{
    float y = contour.Process(x);
    for (auto& lp : lowPass)
        y = lp.Process(y);
    y = presence.Process(y);
    return level.Process(y);
}

// Block form of Sections, in the same section order, writing one lane of y and leaving the other
// alone. The Run objects copy the coefficients when built, so Follow must be called first.
void Scorra::Channel::SectionsRun(const float* x, float32x2_k* y, unsigned lane, unsigned n) noexcept
{
    // Every section's state and coefficients stay in registers through the
    // run, so the sections' recursions overlap from frame to frame.
    ScorraSpace::ContourSection::Run c(contour);
    ScorraSpace::StateVariableLowPass::Run lp0(lowPass[0]), lp1(lowPass[1]), lp2(lowPass[2]);
    ScorraSpace::PresenceSection::Run p(presence);
    ScorraSpace::LevelSection::Run l(level);
    for (unsigned i = 0; i < n; ++i)
        y[i][lane] = l.Step(p.Step(lp2.Step(lp1.Step(lp0.Step(c.Step(x[i]))))));
    // Without these saves the next run would restart from the states held before this one.
    c.Save(contour);
    lp0.Save(lowPass[0]);
    lp1.Save(lowPass[1]);
    lp2.Save(lowPass[2]);
    p.Save(presence);
    l.Save(level);
}

void Scorra::Process(const float32x2_k* in, const float32x2_k*, float32x2_k* out, unsigned n, unsigned channels)
{
    for (int k = 0; k < kNumKnobs; ++k)
        mRamps[k].StartBlock(mTargets[k].load(std::memory_order_relaxed), kRampFactor384);

    // A ramp without a step holds one value through the whole block.
    const bool steady = mRamps[kLevel].step == 0.0f && mRamps[kPresence].step == 0.0f && mRamps[kContour].step == 0.0f;
    // Lanes from this count up skip the network and sections; a mono call still sends lane 1
    // through the input low-pass and the DC blocker.
    const unsigned used = channels < 2 ? channels : 2;
    auto& levels = mRunKnobs[kLevel];
    auto& saturations = mRunKnobs[kSaturation];
    auto& presences = mRunKnobs[kPresence];
    auto& contours = mRunKnobs[kContour];

    for (unsigned start = 0; start < n; start += kRun)
    {
        const unsigned m = std::min(n - start, kRun);
        const float32x2_k* x = in + start;
        float32x2_k* y = out + start;

        {
            // Each x[i] is read before y[i] is written and the input is not touched again in this
            // run, so in and out may be the same buffer.
            InputLowPass::Run lowPass(mInputLowPass);
            for (unsigned i = 0; i < m; ++i)
                lowPass.Step(lanes::F2(x[i])).Store(y[i]);
            lowPass.Save(mInputLowPass);
        }

        // A ramp without a step gives its first value every frame.
        for (int k = 0; k < kNumKnobs; ++k)
        {
            // Values are stored once per frame for both channels, since calling Next separately
            // for each channel would advance the ramp twice as fast.
            LinearRamp& ramp = mRamps[k];
            float* values = mRunKnobs[k].data();
            if (ramp.step == 0.0f)
                std::fill(values, values + m, ramp.Next());
            else
                for (unsigned i = 0; i < m; ++i)
                    values[i] = ramp.Next();
        }

        for (unsigned c = 0; c < used; ++c)
        {
            float* signal = mRunSignal[c].data();
            for (unsigned i = 0; i < m; ++i)
                signal[i] = y[i][c];
            mChannels[c].network.Process(signal, saturations.data(), signal, int(m));
        }

        // Saturation is left out of the steady test because the network receives it as one value
        // per frame in either case.
        if (steady)
        {
            for (unsigned c = 0; c < used; ++c)
            {
                // With steady ramps the first value stands for the whole run, so one Follow is
                // enough and unchanged values cost three comparisons.
                mChannels[c].Follow(levels[0], presences[0], contours[0]);
                mChannels[c].SectionsRun(mRunSignal[c].data(), y, c, m);
            }
        }
        else
        {
            for (unsigned i = 0; i < m; ++i)
                for (unsigned c = 0; c < used; ++c)
                {
                    // Coefficients must be current before the frame is filtered. Knobs that rest
                    // while another moves are not redesigned.
                    mChannels[c].Follow(levels[i], presences[i], contours[i]);
                    y[i][c] = mChannels[c].Sections(mRunSignal[c][i]);
                }
        }

        {
            // First-order recursion on both lanes at once. The state is loaded and stored around
            // each run, so it carries across run and block boundaries.
            const lanes::F2 k(mDcBlocker.k), negK(mDcBlocker.negK), p(mDcBlocker.p);
            lanes::F2 s(mDcBlocker.s);
            for (unsigned i = 0; i < m; ++i)
            {
                const lanes::F2 xi(y[i]);
                const lanes::F2 yi = xi * k + s;
                s = yi * p + xi * negK;
                yi.Store(y[i]);
            }
            s.Store(mDcBlocker.s);
        }
    }
}

} // namespace plumo
