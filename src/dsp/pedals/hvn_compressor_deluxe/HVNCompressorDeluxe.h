#pragma once

#include "blocks/AlignedAllocator.h"
#include "blocks/LinearRamp.h"
#include "host/ParamDescription.h"
#include "host/StompBoxBase.h"
#include "host/StompBoxConst.h"
#include "pedals/dynamics/GainReductionMeter.h"
#include "HVNCompressorDeluxeToneNetwork.h"

#include <atomic>
#include <vector>

namespace plumo::juce_plugin_template {
extern const std::vector<ParamDescription> HVNCompressorDeluxeParamDescriptor;
}

namespace plumo {

// Feed-forward peak compressor with a fixed 13 dB soft knee and knobs for
// threshold, attack, ratio and release; a wet/dry blend with the raw input,
// an output level, and a Low/High boost network after the mix. It carries its
// own gain computer (a -140 dB floor, the ratio kept as its inverse).
class HVNCompressorDeluxe final : public StompBoxBase
{
public:
    explicit HVNCompressorDeluxe(float* param) noexcept;
    ~HVNCompressorDeluxe() override;

    void Process(const float32x2_k* in, const float32x2_k* side, float32x2_k* out, unsigned n,
                 unsigned channels) override;
    void PrepareToPlay(float sampleRate, unsigned maxBlock) override;
    void MemoryClear() override;
    void SetParameter(unsigned index, float value) override;
    float GetStatus(unsigned channel) const override { return mMeter.Read(channel); }
    unsigned GetParamBegin() const override
    {
        return StompBoxConst::kParamRanges[StompBoxConst::kHVNCompressorDeluxe].begin;
    }
    unsigned GetParamEnd() const override
    {
        return StompBoxConst::kParamRanges[StompBoxConst::kHVNCompressorDeluxe].end;
    }

private:
    void setToneKnobs_(float low, float high) noexcept;
    void updateMixTargets_() noexcept;
    void updateTimeCoefficients_() noexcept;

    LinearRamp mWetRamp;
    LinearRamp mDryRamp;
    float mSampleRate = 48000.0f;
    std::atomic<float> mOutput{ 0.0f };
    std::atomic<float> mBlend{ 0.0f };
    std::atomic<float> mWetTarget{ 0.0f };
    std::atomic<float> mDryTarget{ 0.0f };
    float peakRelease = 0.0f;
    std::atomic<float> mAttackMs{ 10.0f };
    float attackCoef = 0.0f;
    std::atomic<float> mReleaseMs{ 40.0f };
    float releaseCoef = 0.0f;
    float mSmoothMs = 1.0f;
    float smoothCoef = 0.0f;
    float mInvBlockSize = 1.0f;
    float kneeDb = 13.0f;
    std::atomic<float> thresholdDb{ -10.0f };
    std::atomic<float> invRatio{ 0.5f };
    FrameBuffer mWork;
    FrameBuffer mHistory;
    float32x2_k smoothState1{};
    float32x2_k smoothState2{};
    float32x2_k levelState{};
    float32x2_k peakState{};
    float kneeCurve = 0.0f;
    float slope = 0.0f;
    float kneeLow = 0.0f;
    float kneeHigh = 0.0f;
    float32x2_k mMainHpState{};
    float mMainHpGain = 0.0f;
    float32x2_k mDetectorHpState{};
    float mDetectorHpGain = 0.0f;
    LinearRamp mLowRamp;
    LinearRamp mHighRamp;
    HVNCompressorDeluxeSpace::ToneNetwork mTone;
    std::atomic<float> mHighTarget{ 0.0f };
    std::atomic<float> mLowTarget{ 0.0f };
    float32x2_k mOutDcState{};
    float mOutDcGain = 0.0f;

    // Times whose coefficients are current, and the tone values the network
    // was last designed for (NaN: none yet).
    float mAppliedAttackMs = -1.0f;
    float mAppliedReleaseMs = -1.0f;
    float mToneLow = 0.0f;
    float mToneHigh = 0.0f;
    bool mToneValid = false;
    GainReductionMeter mMeter;
};

} // namespace plumo
