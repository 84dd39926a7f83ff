/*
 * Compresses the high-passed input, mixes the result with the untouched input, then applies the
 * tone network and a closing high-pass. Process makes whole-block passes over shared buffers, so
 * their order matters: out first holds the high-passed signal, work goes from peak to level in dB
 * to compressed signal, and history keeps the gain reduction in dB for both the gain pass and the
 * meter. Setters store atomics that are read at the block start. PrepareToPlay must size the
 * buffers before the first block, and no block may exceed that size.
 */
#include "HVNCompressorDeluxe.h"

#include "pedals/dynamics/CompressorTimes.h"
#include "pedals/dynamics/KneeFollowerPass.h"
#include "blocks/LanePair.h"

#include <algorithm>
#include <cmath>

namespace plumo::juce_plugin_template {
const std::vector<ParamDescription> HVNCompressorDeluxeParamDescriptor = {
    knobParam("Threshold", "HVNCompressorDlx_Threshold", 0.5f),
    knobParam("Attack", "HVNCompressorDlx_Attack", 0.1f),
    knobParam("Ratio", "HVNCompressorDlx_Ratio", 0.5f),
    knobParam("Release", "HVNCompressorDlx_Release", 0.3f),
    knobParam("Blend", "HVNCompressorDlx_Blend", 1.0f),
    knobParam("Low", "HVNCompressorDlx_Low", 0.0f),
    knobParam("High", "HVNCompressorDlx_High", 0.0f),
    knobParam("Output", "HVNCompressorDlx_Output", 0.5f),
};
}

namespace plumo {

namespace {

// One-pole high-pass with the integrator gain g entering unchanged.
inline float32x2_k highPass(const float32x2_k& x, float32x2_k& s, float g) noexcept
{
    // The state moves by 2v per frame, so its distance to a constant input shrinks by the factor 1
    // - 2g. With x = 1, s = 0 and g = 0.1 the outputs are 0.9, then 0.72, decaying to zero.
    const float32x2_k v = (x - s) * g;
    const float32x2_k p = s + v;
    s = p + v;
    return x - p;
}

} // namespace

HVNCompressorDeluxe::HVNCompressorDeluxe(float* param) noexcept : StompBoxBase(param) {}

HVNCompressorDeluxe::~HVNCompressorDeluxe() = default;

// Both targets need both knobs, so the setter stores its own value before calling this. The
// weights add up to level: o = 0.5 gives level 6.92, and b = 0.5 gives c = 0.559, so 0.691 of it
// goes to wet and 0.309 to dry.
void HVNCompressorDeluxe::updateMixTargets_() noexcept
{
    // Output 5.59625 (5^o - 1) scales both paths; Blend splits by 5^(1-b)/4.
    const float o = mOutput.load(std::memory_order_relaxed);
    const float b = mBlend.load(std::memory_order_relaxed);
    const float level = std::exp2(o * 2.321928f) * 5.59625f - 5.59625f;
    const float c = std::exp2(2.321928f - 2.321928f * b) * 0.25f;
    mWetTarget.store((1.25f - c) * level, std::memory_order_relaxed);
    mDryTarget.store((c - 0.25f) * level, std::memory_order_relaxed);
}

void HVNCompressorDeluxe::SetParameter(unsigned index, float value)
{
    switch (index)
    {
    case 0:
        // -10 dB at 0, -29.33 dB at 0.5, -39 dB at 1.
        thresholdDb.store(std::exp2(value * -2.0f) * 38.666668f + -48.666668f, std::memory_order_relaxed);
        break;
    case 1:
        mAttackMs.store(value * 190.0f + 10.0f, std::memory_order_relaxed);
        break;
    case 2:
    {
        // Ratio 2 to 60; the top of the knob limits.
        const float r = value * 58.0f + 2.0f;
        // Storing the inverse lets the limiting case be an exact 0, which makes the slope exactly
        // 1. The middle position gives r = 32 and a slope of 0.96875.
        invRatio.store(r >= 60.0f ? 0.0f : 1.0f / r, std::memory_order_relaxed);
        break;
    }
    case 3:
        mReleaseMs.store(value * 1060.0f + 40.0f, std::memory_order_relaxed);
        break;
    case 4:
        mBlend.store(value, std::memory_order_relaxed);
        updateMixTargets_();
        break;
    case 5:
        // The taper is exponential and starts at zero: 0.5 gives about 0.122 and 1 about 0.526.
        mLowTarget.store(std::exp2(value * 3.4575424f) * 0.05263158f - 0.05263158f, std::memory_order_relaxed);
        break;
    case 6:
        mHighTarget.store(std::exp2(value * 3.4575424f) * 0.05263158f - 0.05263158f, std::memory_order_relaxed);
        break;
    case 7:
        mOutput.store(value, std::memory_order_relaxed);
        updateMixTargets_();
        break;
    default:
        break;
    }
}

// Attack and release less the two 1 ms smoothing stages.
void HVNCompressorDeluxe::updateTimeCoefficients_() noexcept
{
    const float attackMs = mAttackMs.load(std::memory_order_relaxed);
    const float releaseMs = mReleaseMs.load(std::memory_order_relaxed);
    if (attackMs != mAppliedAttackMs)
    {
        mAppliedAttackMs = attackMs;
        attackCoef = smootherCoefficient(std::max(attackMs - 2.0f * mSmoothMs, 0.0f), mSampleRate);
    }
    if (releaseMs != mAppliedReleaseMs)
    {
        mAppliedReleaseMs = releaseMs;
        releaseCoef = smootherCoefficient(std::max(releaseMs - 2.0f * mSmoothMs, 0.0f), mSampleRate);
    }
}

void HVNCompressorDeluxe::PrepareToPlay(float sampleRate, unsigned maxBlock)
{
    mSampleRate = sampleRate;
    mWork.resize(maxBlock);
    mHistory.resize(maxBlock);
    mInvBlockSize = 1.0f / static_cast<float>(maxBlock);
    peakRelease = std::pow(10.0f, -300.0f * (1.0f / sampleRate));
    kneeDb = 13.0f;
    mSmoothMs = 1.0f;
    // A smoother's remaining distance falls to a thousandth within 1 ms, which is 48 frames of
    // factor 0.866 at 48 kHz.
    smoothCoef = std::pow(10.0f, (1.0f / sampleRate) * -3000.0f);
    // The knobs give at least 10 and 40 ms, so -1 matches neither and both coefficients are
    // recomputed for the new sample rate. The rate and mSmoothMs must already be set at this
    // point.
    mAppliedAttackMs = -1.0f;
    mAppliedReleaseMs = -1.0f;
    updateTimeCoefficients_();
    // The constant is 7 pi, so this is tan(pi f / sampleRate) for a corner of about 7 Hz.
    mMainHpGain = std::tan(21.99115f * (1.0f / sampleRate));
    mDetectorHpGain = mMainHpGain;
    mTone.Prepare(sampleRate);
    // Forces a new design at the next frame even if the knobs have not moved, since setToneKnobs_
    // would otherwise skip it.
    mToneValid = false;
    mOutDcGain = std::tan(15.707964f / sampleRate);
    mMeter.Publish(mHistory, mInvBlockSize);
}

void HVNCompressorDeluxe::MemoryClear()
{
    mMainHpState = float32x2_k{};
    mDetectorHpState = float32x2_k{};
    smoothState1 = float32x2_k{};
    smoothState2 = float32x2_k{};
    levelState = float32x2_k{};
    peakState = float32x2_k{};
    std::fill(mHistory.begin(), mHistory.end(), float32x2_k{});
    mMeter.Clear();
    mTone.Clear();
    mOutDcState = float32x2_k{};
    // The tone stage starts flat and glides to the knob settings.
    mLowRamp.Snap(0.0f);
    mHighRamp.Snap(0.0f);
}

// The tone network's design follows the Low and High knobs; it is redone only
// when one of them has moved.
void HVNCompressorDeluxe::setToneKnobs_(float low, float high) noexcept
{
    if (!mToneValid || low != mToneLow || high != mToneHigh)
    {
        mTone.SetKnobs(low, high);
        mToneLow = low;
        mToneHigh = high;
        mToneValid = true;
    }
}

void HVNCompressorDeluxe::Process(const float32x2_k* in, const float32x2_k*, float32x2_k* out, unsigned n,
                                  unsigned channels)
{
    updateTimeCoefficients_();
    float32x2_k* work = mWork.data();
    float32x2_k* history = mHistory.data();

    // The main and detector high-passes side by side (main path in the low
    // pair), then the detector's peak.
    {
        // Both halves filter the same input with their own states, which is why the states are
        // packed here and split again after the loop.
        const lanes::F2 g = lanes::fromQuad(mMainHpGain, mMainHpGain, mDetectorHpGain, mDetectorHpGain);
        lanes::F2 s = lanes::pack(lanes::F2(mMainHpState), lanes::F2(mDetectorHpState));
        const lanes::F2 release(peakRelease);
        lanes::F2 peak(peakState);
        for (unsigned i = 0; i < n; ++i)
        {
            const lanes::F2 x1(in[i]);
            const lanes::F2 x = lanes::pack(x1, x1);
            const lanes::F2 v = (x - s) * g;
            const lanes::F2 p = s + v;
            s = p + v;
            const lanes::F2 y = x - p;
            y.Store(out[i]);
            // The peak rises at once and falls only by the release factor: from 1.0 at 48 kHz, an
            // input of 0.5 leaves 0.9857, while 0.99 is taken as it is.
            peak = lanes::max(peak * release, lanes::abs(lanes::highPair(y)));
            peak.Store(work[i]);
        }
        s.Store(mMainHpState);
        lanes::highPair(s).Store(mDetectorHpState);
        peak.Store(peakState);
    }

    const float w = kneeDb;
    const float t = thresholdDb.load(std::memory_order_relaxed);
    kneeHigh = 0.5f * w + t;
    slope = 1.0f - invRatio.load(std::memory_order_relaxed);
    kneeLow = t - 0.5f * w;
    // Dividing by 2w makes a parabola starting at kneeLow meet the straight line at kneeHigh. With
    // w = 13 and slope 0.96875, 13 squared times 0.03726 is 6.3 dB, the same as 6.5 dB over the
    // threshold times the slope. A zero width would divide by zero, hence the test.
    kneeCurve = w > 0.0f ? slope / (w + w) : 0.0f;

    // In three passes: the levels (independent calls), the gain computer's
    // recursions (no calls, so its states stay in registers), the gains.
    // With one lane in use the second lane takes the first's level and gain
    // (one call each instead of two, the second lane kept finite).
    const int used = channels == 1 ? 1 : 2;
    // The floor keeps silence finite, at -140 dB.
    for (unsigned i = 0; i < n; ++i)
        for (int c = 0; c < used; ++c)
            work[i][c] = 20.0f * std::log10(std::max(work[i][c], 1e-7f));
    if (used == 1)
        for (unsigned i = 0; i < n; ++i)
            work[i][1] = work[i][0];

    KneeFollowerPass{ kneeLow, kneeHigh, kneeCurve, slope, w, attackCoef, releaseCoef, smoothCoef }.Run(
        work, history, n, levelState, smoothState1, smoothState2);

    // The factor turns dB of reduction into a linear gain, so 6 dB gives about 0.501. From here on
    // work holds audio instead of levels.
    for (unsigned i = 0; i < n; ++i)
        for (int c = 0; c < used; ++c)
            work[i][c] = std::exp2(-0.1660964f * history[i][c]) * out[i][c];
    // The second lane still holds a level in dB, so it is overwritten with its high-passed input
    // at unity gain before the mix reads it.
    if (used == 1)
        for (unsigned i = 0; i < n; ++i)
            work[i][1] = out[i][1];

    mWetRamp.StartBlock(mWetTarget.load(std::memory_order_relaxed), kRampFactor384);
    mDryRamp.StartBlock(mDryTarget.load(std::memory_order_relaxed), kRampFactor384);
    // The dry path reads in again after out has been overwritten, so it is the unfiltered input
    // only if the two are separate buffers. Its DC is left for the output high-pass to remove.
    for (unsigned i = 0; i < n; ++i)
    {
        const float wet = mWetRamp.Next();
        const float dry = mDryRamp.Next();
        out[i] = in[i] * dry + work[i] * wet;
    }

    mLowRamp.StartBlock(mLowTarget.load(std::memory_order_relaxed), kRampFactor384);
    mHighRamp.StartBlock(mHighTarget.load(std::memory_order_relaxed), kRampFactor384);
    // A step of zero means each Next would return the same value, so one call stands for the whole
    // block. An empty block takes the other branch, whose loops then do nothing.
    if (n > 0 && mHighRamp.step == 0.0f && mLowRamp.step == 0.0f)
    {
        // Both knobs at rest: one design for the block, the network and the
        // output high-pass in one loop with their states in registers.
        const float high = mHighRamp.Next();
        const float low = mLowRamp.Next();
        setToneKnobs_(low, high);
        const lanes::F2 g(mOutDcGain);
        lanes::F2 s(mOutDcState);
        // The callback is the same high-pass as highPass, run on each network output. It advances
        // s by reference, so s has to be stored back afterwards.
        mTone.ProcessBlock(out, n, 23.8f, [&](lanes::F2 x) {
            const lanes::F2 v = (x - s) * g;
            const lanes::F2 p = s + v;
            s = p + v;
            return x - p;
        });
        s.Store(mOutDcState);
    }
    else
    {
        // While a knob glides the network is redesigned at each frame whose values differ from the
        // last, before that frame is processed.
        for (unsigned i = 0; i < n; ++i)
        {
            const float high = mHighRamp.Next();
            const float low = mLowRamp.Next();
            setToneKnobs_(low, high);
            out[i] = mTone.Process(out[i] * 23.8f);
        }

        for (unsigned i = 0; i < n; ++i)
            out[i] = highPass(out[i], mOutDcState, mOutDcGain);
    }

    // An empty block keeps the previous reading.
    if (n > 0)
        mMeter.Publish(mHistory, mInvBlockSize);
}

} // namespace plumo
