#pragma once

#include "blocks/AlignedAllocator.h"
#include "blocks/DcBlocker.h"
#include "host/ParamDescription.h"
#include "host/StompBoxBase.h"
#include "host/StompBoxConst.h"
#include "SwirlodonActiveLowPass.h"
#include "SwirlodonBbdDelay.h"
#include "SwirlodonClockLfo.h"
#include "SwirlodonCompressor.h"
#include "SwirlodonExpander.h"
#include "SwirlodonOutputSection.h"

#include <vector>

namespace plumo::juce_plugin_template {
extern const std::vector<ParamDescription> SwirlodonParamDescriptor;
}

namespace plumo {

// Analog bucket-brigade chorus: input stage, compander around a clocked delay
// line with its anti-aliasing and reconstruction filters, a triangle LFO that
// sweeps the clock, and a mixer of dry and delayed signal.
class Swirlodon final : public StompBoxBase
{
public:
    explicit Swirlodon(float* param);

    void Process(const float32x2_k* in, const float32x2_k* side, float32x2_k* out, unsigned n,
                 unsigned channels) override;
    void PrepareToPlay(float sampleRate, unsigned maxBlock) override;
    void MemoryClear() override;
    void SetParameter(unsigned index, float value) override;
    unsigned GetParamBegin() const override { return StompBoxConst::kParamRanges[StompBoxConst::kSwirlodon].begin; }
    unsigned GetParamEnd() const override { return StompBoxConst::kParamRanges[StompBoxConst::kSwirlodon].end; }

    // The inverting input stage, per sample: gain -0.91 that falls as |x| grows.
    static float InputStage(float x) noexcept;

private:
    void ProcessBlock_(const float32x2_k* in, float32x2_k* out, unsigned n);

    SwirlodonSpace::ActiveLowPass mStageA;
    SwirlodonSpace::ActiveLowPass mStageB;
    std::vector<float> mK;
    std::vector<float32x2_k> mWet; // the wet signal through the block's passes
    DcBlocker mDcBlocker;
    SwirlodonSpace::Expander mExpander;
    SwirlodonSpace::Compressor mCompressor;
    SwirlodonSpace::BbdDelay mDelay;
    SwirlodonSpace::OutputSection mOutput;
    SwirlodonSpace::ClockLfo mLfo;
};

} // namespace plumo
