#pragma once

#include "blocks/DcBlocker.h"
#include "blocks/Float32x2.h"
#include "blocks/LinearRamp.h"
#include "host/ParamDescription.h"
#include "host/StompBoxBase.h"
#include "host/StompBoxConst.h"
#include "DualvaneClipper.h"
#include "DualvaneFilterStage.h"
#include "DualvaneRcStage.h"

#include <atomic>
#include <vector>

namespace plumo::juce_plugin_template {
extern const std::vector<ParamDescription> DualvaneParamDescriptor;
}

namespace plumo {

// Envelope filter: two resonant low-passes driven by one envelope, the "up"
// filter opening and the "down" filter closing as the envelope rises, each
// through its own RC lag (Velocity). Blend crossfades the two. The envelope
// comes from the pedal's own input or, with Side Chain on, from the chain's
// dry input. The output passes a coupling network, a DC blocker and a hard
// clipper at +-4.5 with antiderivative anti-aliasing.
class Dualvane final : public StompBoxBase
{
public:
    explicit Dualvane(float* param) noexcept;
    ~Dualvane() override;

    void Process(const float32x2_k* in, const float32x2_k* side, float32x2_k* out, unsigned n,
                 unsigned channels) override;
    void PrepareToPlay(float sampleRate, unsigned maxBlock) override;
    void MemoryClear() override;
    void SetParameter(unsigned index, float value) override;
    unsigned GetParamBegin() const override { return StompBoxConst::kParamRanges[StompBoxConst::kDualvane].begin; }
    unsigned GetParamEnd() const override { return StompBoxConst::kParamRanges[StompBoxConst::kDualvane].end; }

private:
    LinearRamp mBlendRamp;
    LinearRamp mThresholdRamp;
    std::atomic<bool> mSideChainOn{ false };
    float mSampleRate = 48000.0f;
    float mEnvDecay = 0.0f;
    float mEnvAttack = 0.0f;
    float mEnvRelease = 0.0f;
    float mEnvSmooth = 0.0f;
    DualvaneSpace::FilterStage mDownFilter;
    DualvaneSpace::FilterStage mUpFilter;
    DualvaneSpace::RcStage mUpLag;
    DualvaneSpace::RcStage mDownLag;
    DualvaneSpace::RcStage mDownPost;
    DualvaneSpace::RcStage mUpPost;
    float mOutC1 = 0.0f;
    float mOutC2 = 0.0f;
    float32x2_k mOutS1{};
    float32x2_k mOutS2{};
    float32x2_k mEnvPeak{};
    float32x2_k mEnvLevel{};
    float32x2_k mEnvSmoothed{};
    DualvaneSpace::Clipper mClipper;
    DcBlocker mInDc;
    DcBlocker mSideDc;
    DcBlocker mOutDc;
};

} // namespace plumo
