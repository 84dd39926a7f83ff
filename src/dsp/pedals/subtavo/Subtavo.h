#pragma once

#include "blocks/DcBlocker.h"
#include "blocks/LinearRamp.h"
#include "host/ParamDescription.h"
#include "host/StompBoxBase.h"
#include "host/StompBoxConst.h"
#include "CleanTone.h"
#include "OctaveTone.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace plumo::juce_plugin_template {
extern const std::vector<ParamDescription> SubtavoParamDescriptor;
}

namespace plumo {

// Analog octave-down pedal. The input's fundamental is isolated by a
// four-pole tracking low-pass; two peak followers and comparators turn it into
// a set/reset latch, a toggle flip-flop divides the latch by two and gates an
// all-passed copy of the input, one octave down. The octave voice passes a
// third-order low-pass (Filter), the clean voice a tilt control (Tone).
// The comparators do not clock on a fundamental below -100 dB: once a lane has
// been that quiet for 0.1 s its followers, latch and divider rest as right after
// MemoryClear, so the octave's phase at a note's start does not depend on what
// faded away before it (a decaying tail or a residue left by a stage in front).
class Subtavo final : public StompBoxBase
{
public:
    explicit Subtavo(float* param);

    void Process(const float32x2_k* in, const float32x2_k* side, float32x2_k* out, unsigned n,
                 unsigned channels) override;
    void PrepareToPlay(float sampleRate, unsigned maxBlock) override;
    void MemoryClear() override;
    void SetParameter(unsigned index, float value) override;
    unsigned GetParamBegin() const override { return StompBoxConst::kParamRanges[StompBoxConst::kSubtavo].begin; }
    unsigned GetParamEnd() const override { return StompBoxConst::kParamRanges[StompBoxConst::kSubtavo].end; }

    // Divider state of a lane, for inspection.
    bool GetDividerOutput(unsigned lane) const noexcept { return mFlipFlop[lane].q; }
    bool GetLatch(unsigned lane) const noexcept { return mLatch[lane] != 0; }

private:
    struct FlipFlop
    {
        bool clock = true;
        bool q = false;
        bool qBar = true;
    };

    std::atomic<float> mCleanLevelTarget{ 0.0f };
    std::atomic<float> mOctaveLevelTarget{ 1.0f };
    std::atomic<float> mFilterTarget{ 50000.0f };
    std::atomic<float> mToneTarget{ 50000.0f };
    float mTrackGain = 0.0f;
    LinearRamp mOctaveLevelRamp;
    LinearRamp mCleanLevelRamp;
    DcBlocker mInDc;
    DcBlocker mOutDc;
    float32x2_k mTrackState[4]{};
    float32x2_k mAllpassState[2]{};
    float mPeakAttack = 0.0f;
    float mPeakRelease = 0.0f;
    float32x2_k mNegPeak{};
    float32x2_k mPosPeak{};
    std::uint32_t mLatch[2] = { 0, 0 };
    float32x2_k mPrevPos{};
    float32x2_k mPrevNeg{};
    FlipFlop mFlipFlop[2];
    // Frames each lane's tracked fundamental has stayed below kQuietLevel;
    // after mQuietHold of them the divider rests as a cleared pedal's does.
    unsigned mQuietFrames[2] = { 0, 0 };
    unsigned mQuietHold = 9600;
    SubtavoSpace::CleanTone mCleanTone;
    SubtavoSpace::OctaveTone mOctaveTone;
};

} // namespace plumo
