#pragma once

#include "blocks/DcBlocker.h"
#include "blocks/InputLowPass.h"
#include "blocks/LinearRamp.h"
#include "host/ParamDescription.h"
#include "networks/ScorraLRUBlocks.h"
#include "host/StompBoxBase.h"
#include "host/StompBoxConst.h"
#include "ContourSection.h"
#include "LevelSection.h"
#include "PresenceSection.h"
#include "StateVariableLowPass.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace plumo::juce_plugin_template {
extern const std::vector<ParamDescription> ScorraParamDescriptor;
}

namespace plumo {

// Overdrive: a recurrent network modulated by the Saturation knob, followed by
// the Contour mid cut, three fixed low-pass stages, the Presence shelf and the
// inverting Level stage; a 7 Hz DC blocker closes the block.
//
// Process works through the block in runs of up to kRun frames: the ramps are
// advanced for the whole run, the network of each channel runs over the run in
// one call, then the filter sections follow frame by frame. Every frame sees
// the same operations as in a frame-at-a-time loop. The section coefficients
// are recomputed only when a knob value differs from the one they were last
// computed from.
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

    static constexpr unsigned kRun = 128;

    struct Channel
    {
        ScorraLRUBlocks network;
        ScorraSpace::PresenceSection presence;
        ScorraSpace::ContourSection contour;
        std::array<ScorraSpace::StateVariableLowPass, 3> lowPass;
        ScorraSpace::LevelSection level;

        // The Level, Presence and Contour values the coefficients were last
        // computed from (bit patterns); valid only while coefficientsKnown.
        std::array<std::uint32_t, 3> applied{};
        bool coefficientsKnown = false;

        void Follow(float levelValue, float presenceValue, float contourValue) noexcept;
        float Sections(float x) noexcept;
        // Sections over a run of frames with knobs at rest, into lane `lane` of y.
        void SectionsRun(const float* x, float32x2_k* y, unsigned lane, unsigned n) noexcept;
    };

    std::array<std::atomic<float>, kNumKnobs> mTargets;
    std::array<LinearRamp, kNumKnobs> mRamps{};
    std::array<Channel, 2> mChannels{};
    DcBlocker mDcBlocker;
    InputLowPass mInputLowPass;

    // Per-frame knob values of the current run and each channel's network
    // input and output.
    alignas(64) std::array<std::array<float, kRun>, kNumKnobs> mRunKnobs{};
    alignas(64) std::array<std::array<float, kRun>, 2> mRunSignal{};
};

} // namespace plumo
