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
extern const std::vector<ParamDescription> WN260ParamDescriptor;
}

namespace plumo {

// Feed-forward peak compressor with a 3 dB soft knee that limits above the
// knee. The DC-free input drives the gain computer; the compressed signal is
// high-passed and gently low-passed, and Blend mixes it with the DC-free dry
// signal, both scaled by Gain.
class alignas(64) WN260 final : public StompBoxBase
{
public:
    explicit WN260(float* param) noexcept;
    ~WN260() override;

    void Process(const float32x2_k* in, const float32x2_k* side, float32x2_k* out, unsigned n,
                 unsigned channels) override;
    void PrepareToPlay(float sampleRate, unsigned maxBlock) override;
    void MemoryClear() override;
    void SetParameter(unsigned index, float value) override;
    float GetStatus(unsigned channel) const override { return mMeter.Read(channel); }
    unsigned GetParamBegin() const override { return StompBoxConst::kParamRanges[StompBoxConst::kWN260].begin; }
    unsigned GetParamEnd() const override { return StompBoxConst::kParamRanges[StompBoxConst::kWN260].end; }

    // Run the chain through the shared gain computer instead (for comparison).
    void SetReferencePath(bool reference) noexcept { mReference = reference; }

private:
    void ProcessReference_(const float32x2_k* in, float32x2_k* out, unsigned n, unsigned channels);

    bool mReference = false;
    LinearRamp mWetRamp;
    LinearRamp mDryRamp;
    float mSampleRate = 48000.0f;
    float mInvBlockSize = 1.0f;
    float mAttackMs = 10.0f;
    float mReleaseMs = 350.0f;
    float mSmoothMs = 1.0f;
    std::atomic<float> mWetTarget{ 0.0f };
    std::atomic<float> mDryTarget{ 0.0f };
    std::atomic<float> mThresholdTarget{ 0.0f };
    FrameBuffer mWork;
    FrameBuffer mHistory;
    DcBlocker mInputDc;
    DcBlocker mWetDc;
    float32x2_k mLowpassState{};
    float mLowpassGain = 0.0f;
    VCA<float32x2_k> mVca;
    GainReductionMeter mMeter;
};

} // namespace plumo
