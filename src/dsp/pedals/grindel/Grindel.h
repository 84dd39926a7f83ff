#pragma once

#include "blocks/DcBlocker.h"
#include "networks/GrindelLRUBlocks.h"
#include "blocks/InputLowPass.h"
#include "blocks/LinearRamp.h"
#include "host/ParamDescription.h"
#include "host/StompBoxBase.h"
#include "host/StompBoxConst.h"
#include "InputShaper.h"
#include "ToneNetwork.h"

#include <array>
#include <atomic>
#include <vector>

namespace plumo::juce_plugin_template {
extern const std::vector<ParamDescription> GrindelParamDescriptor;
}

namespace plumo {

// Fuzz: an anti-aliased input shaper drives a recurrent network conditioned by
// the Fuzz knob; a two-capacitor tone network follows, then a dry/wet Blend
// against the low-passed input and the output Level; a 7 Hz DC blocker closes
// the block.
class alignas(64) Grindel final : public StompBoxBase
{
public:
    explicit Grindel(float* param);

    void Process(const float32x2_k* in, const float32x2_k* side, float32x2_k* out, unsigned n,
                 unsigned channels) override;
    void PrepareToPlay(float sampleRate, unsigned maxBlock) override;
    void MemoryClear() override;
    void SetParameter(unsigned index, float value) override;
    unsigned GetParamBegin() const override { return StompBoxConst::kParamRanges[StompBoxConst::kGrindel].begin; }
    unsigned GetParamEnd() const override { return StompBoxConst::kParamRanges[StompBoxConst::kGrindel].end; }

private:
    void UpdateFuzz_(float fuzz) noexcept;
    void ProcessResting_(const float32x2_k* in, float32x2_k* out, unsigned n, unsigned used) noexcept;

    // Frames per network call; Process works through a block in runs of this
    // length.
    static constexpr int kChunk = 128;

    LinearRamp mBlendRamp;
    LinearRamp mLevelRamp;
    std::atomic<float> mToneTarget{ 0.5f };
    CoefficientRamp<1> mToneRamp;
    std::atomic<float> mFuzzTarget{ 0.5f };
    CoefficientRamp<1> mFuzzRamp;
    std::atomic<float> mBlendTarget{ 1.0f };
    std::atomic<float> mLevelTarget{ 0.75f };
    std::array<GrindelLRUBlocks, 2> mNetworks{};
    float mPreGain = 1.0f;
    float mConditioning = 0.5f; // the networks' value, set with the pre-gain
    InputLowPass mInputLowPass;
    GrindelSpace::InputShaper mShaper;
    DcBlocker mDcBlocker;
    GrindelSpace::ToneNetwork mTone;

    // One run of frames: the pre-gain and conditioning value of each frame,
    // and per lane the network input, overwritten by its output.
    alignas(64) float mRunGain[kChunk];
    alignas(64) float mRunConditioning[kChunk];
    alignas(64) float mRunLanes[2][kChunk];
};

} // namespace plumo
