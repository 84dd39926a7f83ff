#pragma once

#include "../DcBlocker.h"
#include "../InputLowPass.h"
#include "../LinearRamp.h"
#include "../ParamDescription.h"
#include "../ScorraLRUBlocks.h"
#include "../StompBoxBase.h"
#include "../StompBoxConst.h"
#include "scorra/ContourSection.h"
#include "scorra/LevelSection.h"
#include "scorra/PresenceSection.h"
#include "scorra/StateVariableLowPass.h"

#include <array>
#include <atomic>
#include <vector>

namespace plumo::juce_plugin_template {
extern const std::vector<ParamDescription> ScorraParamDescriptor;
}

namespace plumo {

// Overdrive: a recurrent network modulated by the Saturation knob, followed by
// the Contour mid cut, three fixed low-pass stages, the Presence shelf and the
// inverting Level stage; a 7 Hz DC blocker closes the block.
class alignas(64) Scorra final : public StompBoxBase
{
public:
    explicit Scorra(float* param);

    void Process(const float32x2_k* in, const float32x2_k* side, float32x2_k* out, unsigned n,
                 unsigned channels) override;
    void PrepareToPlay(float sampleRate, unsigned maxBlock) override;
    void MemoryClear() override;
    void SetParameter(unsigned index, float value) override;
    unsigned GetParamBegin() const override { return StompBoxConst::kParamRanges[StompBoxConst::kScorra].begin; }
    unsigned GetParamEnd() const override { return StompBoxConst::kParamRanges[StompBoxConst::kScorra].end; }

private:
    enum Knob
    {
        kLevel = 0,
        kSaturation,
        kPresence,
        kContour,
        kNumKnobs
    };

    struct Channel
    {
        ScorraLRUBlocks network;
        ScorraSpace::PresenceSection presence;
        ScorraSpace::ContourSection contour;
        std::array<ScorraSpace::StateVariableLowPass, 3> lowPass;
        ScorraSpace::LevelSection level;
    };

    std::array<std::atomic<float>, kNumKnobs> mTargets;
    std::array<LinearRamp, kNumKnobs> mRamps{};
    std::array<Channel, 2> mChannels{};
    DcBlocker mDcBlocker;
    InputLowPass mInputLowPass;
};

} // namespace plumo
