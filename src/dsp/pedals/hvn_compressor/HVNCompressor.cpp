/*
 * Compresses a block in three steps: the input is freed of DC into out, the gain computer derives
 * one linear gain per frame from it, and the last loop sums the DC-free signal and its compressed
 * copy under two ramped weights. SetParameter only leaves targets in atomics, which Process picks
 * up once at the block start. PrepareToPlay has to run first, because it sizes the buffers that
 * Process fills with n frames unchecked and sets the time coefficients.
 */
#include "HVNCompressor.h"

#include "pedals/dynamics/CompressorTimes.h"

#include <algorithm>
#include <cmath>

namespace plumo::juce_plugin_template {
// The position in this list is the index SetParameter switches on and the offset used with mParam,
// so reordering entries means changing both.
const std::vector<ParamDescription> HVNCompressorParamDescriptor = {
    knobParam("Level", "HVNCompressor_Level", 0.5f),
    knobParam("Threshold", "HVNCompressor_Threshold", 0.5f),
    knobParam("Attack", "HVNCompressor_Attack", 0.0f),
    knobParam("Slope", "HVNCompressor_Slope", 1.0f),
    knobParam("Blend", "HVNCompressor_Blend", 1.0f),
};
}

namespace plumo {

// The knee width stays fixed. With the threshold at -22 dB (knob at 0.5), reduction begins at -27
// dB and reaches the full slope at -17 dB.
HVNCompressor::HVNCompressor(float* param) noexcept : StompBoxBase(param) { mVca.kneeDb = 10.0f; }

HVNCompressor::~HVNCompressor() = default;

// Attack of 10 to 200 ms, less the two 1 ms smoothing stages.
float HVNCompressor::attackCoefficient_(float attackKnob) const noexcept
{
    return smootherCoefficient(std::max(attackKnob * 190.0f + 10.0f - 2.0f * mSmoothMs, 0.0f), mSampleRate);
}

void HVNCompressor::SetParameter(unsigned index, float value)
{
    switch (index)
    {
    case 0:
    case 4:
    {
        // Level (20^l - 1)/1.9 scales both paths; Blend splits by 20^(1-b)/19.
        const float l = LoadValue(mParam + 0);
        // Each target depends on both knobs, so either case rereads the pair and ignores value.
        // The two weights add up to level at any blend: b = 0.5 gives c = 0.235, hence 0.817 wet
        // and 0.183 dry; b = 1 leaves no dry signal.
        const float b = LoadValue(mParam + 4);
        const float level = std::exp2(4.321928f * l) * 0.5263158f - 0.5263158f;
        const float c = std::exp2(4.321928f - 4.321928f * b) * 0.05263158f;
        mWetTarget.store((1.0526316f - c) * level, std::memory_order_relaxed);
        mDryTarget.store((c - 0.05263158f) * level, std::memory_order_relaxed);
        break;
    }
    case 1:
        mThresholdTarget.store(value * -20.0f + -12.0f, std::memory_order_relaxed);
        break;
    case 2:
        mAttackKnob.store(value, std::memory_order_relaxed);
        break;
    case 3:
        // 2 + 58 (200^v - 1)/199: ratio 2 to 60.
        mRatioTarget.store(std::exp2(value * 7.643856f) * 0.2914573f + 1.7085427f, std::memory_order_relaxed);
        break;
    default:
        break;
    }
}

void HVNCompressor::PrepareToPlay(float sampleRate, unsigned maxBlock)
{
    mSampleRate = sampleRate;
    mVca.smoothCoef = smootherCoefficient(mSmoothMs, sampleRate);
    mAppliedAttackKnob = LoadValue(mParam + 2);
    mVca.attackCoef = attackCoefficient_(mAppliedAttackKnob);
    mVca.releaseCoef = smootherCoefficient(std::max(mReleaseMs - 2.0f * mSmoothMs, 0.0f), sampleRate);
    mDc.Design(7.0, sampleRate);
    // The held peak falls by 6000 dB per second at any sample rate, which at 48 kHz is a factor of
    // 0.9857 or 0.125 dB per frame.
    mVca.peakRelease = std::pow(10.0f, -300.0f / sampleRate);
    mWork.resize(maxBlock);
    mHistory.resize(maxBlock);
    mVca.Resize(maxBlock);
    mInvBlockSize = 1.0f / static_cast<float>(maxBlock);
    // The mix ramps rest at the targets of the previous activation and glide
    // to the new ones once the knob values arrive.
    mWetRamp.Snap(mWetTarget.load(std::memory_order_relaxed));
    mDryRamp.Snap(mDryTarget.load(std::memory_order_relaxed));
    mMeter.Publish(mHistory, mInvBlockSize);
}

void HVNCompressor::MemoryClear()
{
    mDc.Clear();
    mVca.ClearState();
    std::fill(mHistory.begin(), mHistory.end(), float32x2_k{});
    mMeter.Clear();
}

void HVNCompressor::Process(const float32x2_k* in, const float32x2_k*, float32x2_k* out, unsigned n,
                            unsigned channels)
{
    mVca.thresholdDb = mThresholdTarget.load(std::memory_order_relaxed);
    mVca.ratio = mRatioTarget.load(std::memory_order_relaxed);
    const float attack = mAttackKnob.load(std::memory_order_relaxed);
    if (attack != mAppliedAttackKnob)
    {
        mAppliedAttackKnob = attack;
        mVca.attackCoef = attackCoefficient_(attack);
    }

    mWetRamp.StartBlock(mWetTarget.load(std::memory_order_relaxed), kRampFactor384);
    mDryRamp.StartBlock(mDryTarget.load(std::memory_order_relaxed), kRampFactor384);
    // An empty block still refreshes the gain computer's knee and slope from the new threshold and
    // ratio, but touches no buffer and leaves the meter as it was.
    if (n == 0)
    {
        mVca.ProcessSideChain(out, mWork.data(), mHistory.data(), 0);
        return;
    }

    for (unsigned i = 0; i < n; ++i)
        out[i] = mDc.Process(in[i]);

    float32x2_k* work = mWork.data();
    mVca.ProcessSideChain(out, work, mHistory.data(), n, channels);

    for (unsigned i = 0; i < n; ++i)
    {
        const float w = mWetRamp.Next();
        const float d = mDryRamp.Next();
        out[i] = out[i] * d + (work[i] * out[i]) * w;
    }

    mMeter.Publish(mHistory, mInvBlockSize);
}

} // namespace plumo
