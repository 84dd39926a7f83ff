#pragma once

#include "blocks/AlignedAllocator.h"
#include "blocks/DcBlocker.h"
#include "blocks/LinearRamp.h"
#include "host/ParamDescription.h"
#include "host/StompBoxBase.h"
#include "host/StompBoxConst.h"
#include "pedals/dynamics/GainReductionMeter.h"
#include "pedals/dynamics/VCA.h"

#include <atomic>
#include <vector>

namespace plumo::juce_plugin_template {
extern const std::vector<ParamDescription> HVNCompressorParamDescriptor;
}

namespace plumo {

// Feed-forward peak compressor with a 10 dB soft knee: adjustable threshold,
// attack and ratio, an output level and a wet/dry blend. The dry path is the
// DC-free input.
class alignas(64) HVNCompressor final : public StompBoxBase
{
public:
    explicit HVNCompressor(float* param) noexcept;
    ~HVNCompressor() override;

    void Process(const float32x2_k* in, const float32x2_k* side, float32x2_k* out, unsigned n,
                 unsigned channels) override;
    void PrepareToPlay(float sampleRate, unsigned maxBlock) override;
    void MemoryClear() override;
    void SetParameter(unsigned index, float value) override;
    float GetStatus(unsigned channel) const override { return mMeter.Read(channel); }
    unsigned GetParamBegin() const override
    {
        return StompBoxConst::kParamRanges[StompBoxConst::kHVNCompressor].begin;
    }
    unsigned GetParamEnd() const override { return StompBoxConst::kParamRanges[StompBoxConst::kHVNCompressor].end; }

private:
    float attackCoefficient_(float attackKnob) const noexcept;

    LinearRamp mWetRamp;
    LinearRamp mDryRamp;
    float mReleaseMs = 350.0f;
    float mSmoothMs = 1.0f;
    float mSampleRate = 48000.0f;
    std::atomic<float> mWetTarget{ 0.0f };
    std::atomic<float> mDryTarget{ 0.0f };
    float mInvBlockSize = 1.0f;
    FrameBuffer mWork;
    FrameBuffer mHistory;
    DcBlocker mDc;
    VCA<float32x2_k> mVca;

    // Knob values as the setter leaves them; the block start hands them to
    // the gain computer. The attack coefficient is recomputed only when the
    // knob has moved.
    std::atomic<float> mThresholdTarget{ 0.0f };
    std::atomic<float> mRatioTarget{ 2.0f };
    std::atomic<float> mAttackKnob{ 0.0f };
    float mAppliedAttackKnob = 0.0f;
    GainReductionMeter mMeter;
};

} // namespace plumo
