#pragma once

#include "AntiderivativeClipper.h"
#include "amps/tone/Baxandall.h"
#include "blocks/DcBlocker.h"
#include "blocks/InputLowPass.h"
#include "blocks/LinearRamp.h"
#include "amps/tone/MasterVolume.h"
#include "amps/tone/MidEq.h"
#include "OstrelPostFilter.h"
#include "OstrelPreFilterNL.h"
#include "host/ParamDescription.h"
#include "host/PreampBase.h"
#include "host/PreampConst.h"
#include "SoftLimiter.h"

#include <atomic>
#include <vector>

namespace plumo::juce_plugin_template {
extern const std::vector<ParamDescription> RZParamDescriptor;
}

namespace plumo {

namespace RZSpace {

struct MidParts
{
    static constexpr float RA = 108000.0f;
    static constexpr float RB = 90000.0f;
    static constexpr float C0 = 9.4e-9f;
    static constexpr float C1 = 3e-8f;
};

struct ToneStackParts
{
    static constexpr float C0 = 6.6e-8f;
    static constexpr float C1 = 4.4e-9f;
    static constexpr float C2 = 2e-10f;
};

} // namespace RZSpace

// Bass amplifier with a driven preamplifier: input low-pass, pad, DC blocker,
// op-amp gain stage with gain and drive pots, mid section, soft limiter,
// drive-dependent filter, DC blocker, bass/treble stack, clipper, volume and a
// fixed output level.
class alignas(64) Ravelin final : public PreampBase
{
public:
    enum Param : unsigned
    {
        kInputPad = 0,
        kGain,
        kDrive,
        kVolume,
        kTreble,
        kBass,
        kMidFreq,
        kMidLevel,
        kNumParams
    };

    static constexpr float kPadOn = 0.31622776f;
    static constexpr float kOutputLevel = 0.3548134f;

    Ravelin();

    void PrepareToPlay(float sampleRate, unsigned maxBlock) override;
    void Process(const float32x2_k* in, float32x2_k* out, unsigned n, unsigned channels) override;
    void SetParameter(unsigned index, float value) override;
    void MemoryClear() override;
    unsigned GetParamBegin() const override { return PreampConst::kParamRanges[PreampConst::kRavelin].begin; }
    unsigned GetParamEnd() const override { return PreampConst::kParamRanges[PreampConst::kRavelin].end; }

    // Read access to the stages, for inspection.
    const RZSpace::OstrelPreFilterNL& PreFilter() const noexcept { return mPreFilter; }
    const RZSpace::OstrelPostFilter& PostFilter() const noexcept { return mPostFilter; }

    // Always run the stages one after the other, as while a knob moves (for
    // comparison with the resting path).
    void SetReferencePath(bool reference) noexcept { mReference = reference; }

private:
    void SetRate_(float fs) noexcept;
    bool StartBlock_() noexcept;
    void ProcessByStage_(const float32x2_k* in, float32x2_k* out, unsigned n, unsigned channels);
    void ProcessResting_(const float32x2_k* in, float32x2_k* out, unsigned n, unsigned channels) noexcept;

    bool mReference = false;

    LinearRamp mPadRamp;
    std::atomic<float> mPadTarget{ 1.0f };
    DcBlocker mDcIn;
    DcBlocker mDcOut;
    MidEq<float32x2_k, RZSpace::MidParts, true> mMid;
    Baxandall<float32x2_k, RZSpace::ToneStackParts> mToneStack;
    MasterVolume<float32x2_k> mVolume;
    RZSpace::OstrelPreFilterNL mPreFilter;
    RZSpace::OstrelPostFilter mPostFilter;
    RZSpace::SoftLimiter mLimiter;
    RZSpace::AntiderivativeClipper mClipper;
    InputLowPass mInputLowPass;
};

} // namespace plumo
