#include "WN260.h"

#include "blocks/LanePair.h"
#include "pedals/dynamics/CompressorTimes.h"
#include "pedals/dynamics/KneeFollowerPass.h"

#include <algorithm>
#include <cmath>

namespace plumo::juce_plugin_template {
const std::vector<ParamDescription> WN260ParamDescriptor = {
    knobParam("Comp", "WN260_Comp", 0.5f),
    knobParam("Gain", "WN260_Gain", 0.5f),
    knobParam("Blend", "WN260_Blend", 1.0f),
};
}

namespace plumo {

WN260::WN260(float* param) noexcept : StompBoxBase(param)
{
    mVca.kneeDb = 3.0f;
    mVca.ratio = 60.0f;
}

WN260::~WN260() = default;

void WN260::SetParameter(unsigned index, float value)
{
    switch (index)
    {
    case 0:
        // Threshold from -10 dB at 0 to -38 dB at 1.
        mThresholdTarget.store(value * -28.0f + -10.0f, std::memory_order_relaxed);
        break;
    case 1:
    case 2:
    {
        // The slot has stored the new value already; both gains follow from
        // the pair. Gain: -12.5 dB .. +12 dB; Blend: 40^(1-b)/39 sets the split.
        const float g = LoadValue(mParam + 1);
        const float b = LoadValue(mParam + 2);
        const float a = std::pow(10.0f, 1.225f * g - 0.625f);
        const float c = std::exp2(5.321928f - 5.321928f * b) * 0.025641026f;
        mWetTarget.store(a * (1.0256411f - c), std::memory_order_relaxed);
        mDryTarget.store(a * (c - 0.025641026f), std::memory_order_relaxed);
        break;
    }
    default:
        break;
    }
}

void WN260::PrepareToPlay(float sampleRate, unsigned maxBlock)
{
    mSampleRate = sampleRate;
    mLowpassGain = std::tan(37699.113f * (1.0f / sampleRate));
    mVca.smoothCoef = smootherCoefficient(mSmoothMs, sampleRate);
    // The two smoothing stages after the detector take their share of the
    // attack and release times.
    mVca.attackCoef = smootherCoefficient(std::max(mAttackMs - 2.0f * mSmoothMs, 0.0f), sampleRate);
    mVca.releaseCoef = smootherCoefficient(std::max(mReleaseMs - 2.0f * mSmoothMs, 0.0f), sampleRate);
    mInputDc.Design(22.0, sampleRate);
    mWetDc.Design(22.0, sampleRate);
    mVca.peakRelease = std::pow(10.0f, -300.0f * (1.0f / sampleRate));
    mWork.resize(maxBlock);
    mHistory.resize(maxBlock);
    mVca.Resize(maxBlock);
    mInvBlockSize = 1.0f / static_cast<float>(maxBlock);
    mMeter.Publish(mHistory, mInvBlockSize);
}

void WN260::MemoryClear()
{
    mInputDc.Clear();
    mWetDc.Clear();
    mLowpassState = float32x2_k{};
    mVca.ClearState();
    std::fill(mHistory.begin(), mHistory.end(), float32x2_k{});
    mMeter.Clear();
    mWetRamp.Snap(mWetTarget.load(std::memory_order_relaxed));
    mDryRamp.Snap(mDryTarget.load(std::memory_order_relaxed));
}

void WN260::Process(const float32x2_k* in, const float32x2_k*, float32x2_k* out, unsigned n,
                    unsigned channels)
{
    if (mReference)
    {
        ProcessReference_(in, out, n, channels);
        return;
    }
    using lanes::F2;
    VCA<float32x2_k>& vca = mVca;
    vca.thresholdDb = mThresholdTarget.load(std::memory_order_relaxed);
    float32x2_k* work = mWork.data();
    float32x2_k* history = mHistory.data();

    // The gain computer of VCA::ProcessSideChain in passes over the block,
    // both lanes in one register and the states in registers: the input DC
    // blocker with the peak detector, the levels (independent calls), the
    // knee and smoothers, the gains (independent calls). With one lane in
    // use the second takes the first's level and gain.
    {
        const F2 k(mInputDc.k), negK(mInputDc.negK), p(mInputDc.p), release(vca.peakRelease);
        F2 s(mInputDc.s), peak(vca.peakState);
        for (unsigned i = 0; i < n; ++i)
        {
            const F2 x(in[i]);
            const F2 y = x * k + s;
            s = y * p + x * negK;
            y.Store(out[i]);
            peak = lanes::max(peak * release, lanes::abs(y));
            peak.Store(work[i]);
        }
        s.Store(mInputDc.s);
        peak.Store(vca.peakState);
    }

    const float w = vca.kneeDb;
    vca.kneeHigh = vca.thresholdDb + 0.5f * w;
    vca.kneeLow = vca.thresholdDb - 0.5f * w;
    vca.slope = vca.ratio < 60.0f ? 1.0f - 1.0f / vca.ratio : 1.0f;
    vca.kneeCurve = w > 0.0f ? vca.slope / (w + w) : 0.0f;

    const unsigned used = channels == 1 ? 1 : 2;
    for (unsigned i = 0; i < n; ++i)
        for (unsigned c = 0; c < used; ++c)
            work[i][c] = 20.0f * std::log10(std::max(work[i][c], 1e-6f));
    if (used == 1)
        for (unsigned i = 0; i < n; ++i)
            work[i][1] = work[i][0];

    KneeFollowerPass{ vca.kneeLow, vca.kneeHigh, vca.kneeCurve, vca.slope, w, vca.attackCoef, vca.releaseCoef,
                      vca.smoothCoef }
        .Run(work, history, n, vca.levelState, vca.smoothState1, vca.smoothState2);

    for (unsigned i = 0; i < n; ++i)
        for (unsigned c = 0; c < used; ++c)
            work[i][c] = std::exp2(-0.1660964f * history[i][c]);
    if (used == 1)
        for (unsigned i = 0; i < n; ++i)
            work[i][1] = work[i][0];

    // The gain on the signal, the wet DC blocker and the low-pass.
    {
        const F2 k(mWetDc.k), negK(mWetDc.negK), p(mWetDc.p), g(mLowpassGain);
        F2 dc(mWetDc.s), s(mLowpassState);
        for (unsigned i = 0; i < n; ++i)
        {
            const F2 u = F2(work[i]) * F2(out[i]);
            const F2 x = u * k + dc;
            dc = x * p + u * negK;
            const F2 v = (x - s) * g;
            const F2 y = s + v;
            s = y + v;
            y.Store(work[i]);
        }
        dc.Store(mWetDc.s);
        s.Store(mLowpassState);
    }

    mWetRamp.StartBlock(mWetTarget.load(std::memory_order_relaxed), kRampFactor384);
    mDryRamp.StartBlock(mDryTarget.load(std::memory_order_relaxed), kRampFactor384);
    for (unsigned i = 0; i < n; ++i)
    {
        const float wet = mWetRamp.Next();
        const float dry = mDryRamp.Next();
        out[i] = out[i] * dry + work[i] * wet;
    }

    if (n > 0)
        mMeter.Publish(mHistory, mInvBlockSize);
}

// The chain through the shared gain computer, frame loops with the states
// in the members: the reference for Process.
void WN260::ProcessReference_(const float32x2_k* in, float32x2_k* out, unsigned n, unsigned channels)
{
    mVca.thresholdDb = mThresholdTarget.load(std::memory_order_relaxed);

    for (unsigned i = 0; i < n; ++i)
        out[i] = mInputDc.Process(in[i]);

    float32x2_k* work = mWork.data();
    mVca.ProcessSideChain(out, work, mHistory.data(), n, channels);

    const float g = mLowpassGain;
    float32x2_k s = mLowpassState;
    for (unsigned i = 0; i < n; ++i)
    {
        const float32x2_k x = mWetDc.Process(work[i] * out[i]);
        const float32x2_k v = (x - s) * g;
        const float32x2_k y = s + v;
        s = y + v;
        work[i] = y;
    }
    mLowpassState = s;

    mWetRamp.StartBlock(mWetTarget.load(std::memory_order_relaxed), kRampFactor384);
    mDryRamp.StartBlock(mDryTarget.load(std::memory_order_relaxed), kRampFactor384);
    for (unsigned i = 0; i < n; ++i)
    {
        const float w = mWetRamp.Next();
        const float d = mDryRamp.Next();
        out[i] = out[i] * d + work[i] * w;
    }

    if (n > 0)
        mMeter.Publish(mHistory, mInvBlockSize);
}

} // namespace plumo
