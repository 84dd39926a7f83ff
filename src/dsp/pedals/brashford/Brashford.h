/*
 * Declares the pedal as one object that owns its stages by value and connects them to the host
 * through StompBoxBase. Controls arrive through SetParameter, audio through Process, and the state
 * in the stages lasts from block to block until MemoryClear.
 */
#pragma once

#include "blocks/DcBlocker.h"
#include "blocks/InputLowPass.h"
#include "host/ParamDescription.h"
#include "host/StompBoxBase.h"
#include "host/StompBoxConst.h"
#include "GainShape.h"
#include "Kick.h"
#include "Master.h"
#include "OutputCoupling.h"
#include "RailClipper.h"
#include "SoftClipper.h"

#include <atomic>
#include <vector>

namespace plumo::juce_plugin_template {
extern const std::vector<ParamDescription> BrashfordParamDescriptor;
}

namespace plumo {

// Op-amp distortion: gain/shape stage, soft clipper whose drive follows the
// Kick switch, Kick filter, Master volume, output coupling and a final clip at
// the supply rails.
class alignas(64) Brashford final : public StompBoxBase
{
public:
    // Clears the state only; PrepareToPlay must supply the sample rate before audio runs.
    explicit Brashford(float* param);

    // Uses neither side nor channels; both lanes are filtered. in and out may be the same buffer,
    // since each frame is read before it is written.
    void Process(const float32x2_k* in, const float32x2_k* side, float32x2_k* out, unsigned n,
                 unsigned channels) override;
    // Updates rate-dependent values without clearing the filter states.
    void PrepareToPlay(float sampleRate, unsigned maxBlock) override;
    void MemoryClear() override;
    void SetParameter(unsigned index, float value) override;
    unsigned GetParamBegin() const override { return StompBoxConst::kParamRanges[StompBoxConst::kBrashford].begin; }
    unsigned GetParamEnd() const override { return StompBoxConst::kParamRanges[StompBoxConst::kBrashford].end; }

private:
    // Atomic, as SetParameter may run beside Process. It selects only the clipper's drive; the
    // filter gets its own target through mKickStage.
    std::atomic<bool> mKick{ false };
    DcBlocker mDcBlocker;
    BrashfordSpace::GainShape mGainShape;
    BrashfordSpace::RailClipper mRailClipper;
    BrashfordSpace::SoftClipper mSoftClipper;
    BrashfordSpace::Kick mKickStage;
    BrashfordSpace::Master mMaster;
    BrashfordSpace::OutputCoupling mOutputCoupling;
    InputLowPass mInputLowPass;
};

} // namespace plumo
