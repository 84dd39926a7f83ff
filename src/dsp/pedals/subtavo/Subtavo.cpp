/*
 * Makes an octave-down voice by switching the phase-shifted input on and off at half its
 * fundamental, and mixes it with a tone-shaped clean voice. SetParameter only stores scaled
 * targets in atomics; Process reads them once per block and ramps towards them. PrepareToPlay
 * derives the rate-dependent gains and has to run before Process, while MemoryClear resets the
 * signal state and snaps the ramps to the stored targets.
 */
#include "Subtavo.h"

#include "blocks/DspLaws.h"

#include <algorithm>
#include <cmath>

namespace plumo::juce_plugin_template {
// The order matches the cases in SetParameter. The defaults of 0.5 become an octave gain of 2, a
// clean gain of 1 and 50000 for both pots.
const std::vector<ParamDescription> SubtavoParamDescriptor = {
    knobParam("OctaveLevel", "Subtavo_OctaveLevel", 0.5f),
    knobParam("CleanLevel", "Subtavo_CleanLevel", 0.5f),
    knobParam("Filter", "Subtavo_Filter", 0.5f),
    knobParam("Tone", "Subtavo_Tone", 0.5f),
};
}

namespace plumo {

namespace {

constexpr float kSignalLimit = 4.5f;
// Tracked fundamental below which a lane counts as quiet (-100 dB), and for
// how long it must stay there before the divider is put back at rest.
constexpr float kQuietLevel = 1.0e-5f;
constexpr float kQuietSeconds = 0.1f;

// One-pole low-pass with the prewarped gain g used as is: returns the output
// and advances the state.
inline float32x2_k onePole(const float32x2_k& u, float32x2_k& s, float g) noexcept
{
    const float32x2_k w = (u - s) * g;
    const float32x2_k y = s + w;
    s = y + w;
    return y;
}

inline float clampSignal(float x) noexcept { return std::min(std::max(x, -kSignalLimit), kSignalLimit); }

} // namespace

Subtavo::Subtavo(float* param) : StompBoxBase(param) {}

void Subtavo::SetParameter(unsigned index, float value)
{
    switch (index)
    {
    case 0:
        mOctaveLevelTarget.store(4.0f * value, std::memory_order_relaxed);
        break;
    case 1:
        mCleanLevelTarget.store(2.0f * value, std::memory_order_relaxed);
        break;
    case 2:
        mFilterTarget.store(100000.0f * value, std::memory_order_relaxed);
        break;
    case 3:
        // Neither half of the 100 kOhm pot ever reaches 0.
        mToneTarget.store(99998.0f * value + 1.0f, std::memory_order_relaxed);
        break;
    default:
        break;
    }
}

void Subtavo::PrepareToPlay(float sampleRate, unsigned)
{
    mInDc.Design(7.0, sampleRate);
    mOutDc.Design(7.0, sampleRate);
    mCleanTone.Prepare(sampleRate);
    mOctaveTone.Prepare(sampleRate);
    const float r = 1.0f / sampleRate;
    mTrackGain = std::tan(1884.9557f * r);
    // Scaling the exponents by the frame period keeps the times equal at any sample rate. At 96
    // kHz the factors are about 0.982 and 0.9991 per frame, a tenfold fall in 1.3 ms and 27 ms.
    mPeakAttack = std::pow(10.0f, -750.0f * r);
    mPeakRelease = std::pow(10.0f, -37.5f * r);
    // The floor of 1 is needed because a loud lane's count is 0: with a hold of 0 the two would
    // match and the lane would rest forever.
    mQuietHold = std::max(1u, static_cast<unsigned>(kQuietSeconds * sampleRate));
}

void Subtavo::MemoryClear()
{
    mInDc.Clear();
    mOutDc.Clear();
    for (auto& s : mTrackState)
        s = float32x2_k{};
    for (auto& s : mAllpassState)
        s = float32x2_k{};
    mNegPeak = mPosPeak = float32x2_k{};
    mLatch[0] = mLatch[1] = 0;
    mPrevPos = mPrevNeg = float32x2_k{};
    for (auto& ff : mFlipFlop)
        ff = FlipFlop{};
    mQuietFrames[0] = mQuietFrames[1] = 0;
    mCleanTone.Clear();
    mOctaveTone.Clear();
    mCleanTone.Snap(mToneTarget.load(std::memory_order_relaxed));
    mOctaveTone.Snap(mFilterTarget.load(std::memory_order_relaxed));
    mOctaveLevelRamp.Snap(mOctaveLevelTarget.load(std::memory_order_relaxed));
    mCleanLevelRamp.Snap(mCleanLevelTarget.load(std::memory_order_relaxed));
}

void Subtavo::Process(const float32x2_k* in, const float32x2_k*, float32x2_k* out, unsigned n, unsigned)
{
    mOctaveLevelRamp.StartBlock(mOctaveLevelTarget.load(std::memory_order_relaxed), kRampFactor384);
    mCleanLevelRamp.StartBlock(mCleanLevelTarget.load(std::memory_order_relaxed), kRampFactor384);
    mOctaveTone.StartBlock(mFilterTarget.load(std::memory_order_relaxed));
    mCleanTone.StartBlock(mToneTarget.load(std::memory_order_relaxed));

    const float g = mTrackGain;
    for (unsigned i = 0; i < n; ++i)
    {
        const float lo = mOctaveLevelRamp.Next();
        const float lc = mCleanLevelRamp.Next();
        const float32x2_k x = mInDc.Process(in[i]);

        // Fundamental tracking.
        float32x2_k t = x;
        for (auto& s : mTrackState)
            t = onePole(t, s, g);

        // Peak followers, comparators, latch and divider, per lane.
        float32x2_k gate;
        for (unsigned lane = 0; lane < 2; ++lane)
        {
            const float tl = t[lane];
            unsigned& quiet = mQuietFrames[lane];
            // A single frame at or above the threshold restarts the count, and the cap keeps it at
            // mQuietHold for as long as the lane stays quiet.
            quiet = std::fabs(tl) < kQuietLevel ? std::min(quiet + 1, mQuietHold) : 0;
            if (quiet == mQuietHold)
            {
                mPosPeak[lane] = mNegPeak[lane] = 0.0f;
                mPrevPos[lane] = mPrevNeg[lane] = 0.0f;
                mLatch[lane] = 0;
                mFlipFlop[lane] = FlipFlop{};
                gate[lane] = 0.0f;
                continue;
            }
            const float sp = mPosPeak[lane];
            // A rising signal stays ahead of its follower, which is what trips the comparator
            // below: at 96 kHz, a peak of 0.5 and an input of 0.6 give a new peak of about 0.502,
            // so pos is 1. Once the input falls under the peak, the peak shrinks slowly towards 0
            // and pos drops.
            mPosPeak[lane] = tl < sp ? mPeakRelease * sp : tl + mPeakAttack * (sp - tl);
            const float sn = mNegPeak[lane];
            mNegPeak[lane] = sn < tl ? mPeakRelease * sn : tl + mPeakAttack * (sn - tl);

            const float pos = tl >= mPosPeak[lane] ? 1.0f : 0.0f;
            const float neg = tl <= mNegPeak[lane] ? 1.0f : 0.0f;
            // Only 0 to 1 steps act, so a comparator that stays high does not drive the latch
            // again; if both step together, the positive one wins.
            if (mPrevPos[lane] == 0.0f && pos == 1.0f)
                mLatch[lane] = 0;
            else if (mPrevNeg[lane] == 0.0f && neg == 1.0f)
                mLatch[lane] = 0xFFFFFFFFu;
            mPrevPos[lane] = pos;
            mPrevNeg[lane] = neg;

            FlipFlop& ff = mFlipFlop[lane];
            const bool c = mLatch[lane] != 0;
            // Toggling only when the latch goes from clear to set halves the rate: 110 sets per
            // second give 55 cycles of q. A reset flip-flop has clock true, so a latch set in the
            // very first frame does not toggle it.
            if (c != ff.clock && c)
            {
                ff.q = !ff.q;
                ff.qBar = !ff.q;
            }
            ff.clock = c;
            gate[lane] = ff.q ? 1.0f : 0.0f;
        }

        // Two first-order all-passes at the tracking corner.
        const float32x2_k a1 = 2.0f * onePole(x, mAllpassState[0], g) - x;
        const float32x2_k a2 = 2.0f * onePole(a1, mAllpassState[1], g) - a1;

        mOctaveTone.Tick();
        // Twice the gate is 1 plus a square wave of +1 and -1 at half the fundamental, so a 110 Hz
        // tone times the 55 Hz square yields 55 Hz.
        const float32x2_k o = 2.0f * (a2 * gate);
        const float64x2_k v = mOctaveTone.Process(
            float64x2_k(static_cast<double>(clampSignal(o[0])), static_cast<double>(clampSignal(o[1]))));

        mCleanTone.Tick();
        const float32x2_k w = mCleanTone.Process(x);

        // The clean tone stage inverts, so subtracting its output restores the input's polarity.
        float32x2_k m;
        for (unsigned lane = 0; lane < 2; ++lane)
            m[lane] = clampSignal(lo * static_cast<float>(v[lane]) - lc * w[lane]);
        out[i] = mOutDc.Process(m);
    }
}

} // namespace plumo
