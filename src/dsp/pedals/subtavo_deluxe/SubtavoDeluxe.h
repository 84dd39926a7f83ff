#pragma once

#include "blocks/AlignedAllocator.h"
#include "blocks/LinearRamp.h"
#include "host/ParamDescription.h"
#include "host/StompBoxBase.h"
#include "host/StompBoxConst.h"
#include "DownTone.h"
#include "ModeFilter.h"
#include "PitchShifter.h"

#include <atomic>
#include <vector>

namespace plumo::juce_plugin_template {
extern const std::vector<ParamDescription> SubtavoDeluxeParamDescriptor;
}

namespace plumo {

// Three-voice octave pedal: a clean voice through a first-order tilt filter,
// an octave-down voice from a divider whose follower release adapts to the
// ratio of bass to upper energy (Down Mode morphs the gate into a polarity
// flip and the down filter into a three-pole low-pass with feedback), and an
// octave-up voice from a filter-bank pitch shifter per lane. As in the plain
// octave pedal, the divider rests after 0.1 s of a fundamental below -100 dB. Every level and
// filter value fades in from 0 after activation.
class alignas(64) SubtavoDeluxe final : public StompBoxBase
{
public:
    explicit SubtavoDeluxe(float* param);

    void Process(const float32x2_k* in, const float32x2_k* side, float32x2_k* out, unsigned n,
                 unsigned channels) override;
    void PrepareToPlay(float sampleRate, unsigned maxBlock) override;
    void MemoryClear() override;
    void SetParameter(unsigned index, float value) override;
    unsigned GetParamBegin() const override
    {
        return StompBoxConst::kParamRanges[StompBoxConst::kSubtavoDeluxe].begin;
    }
    unsigned GetParamEnd() const override { return StompBoxConst::kParamRanges[StompBoxConst::kSubtavoDeluxe].end; }

    // Inspection of the running state.
    float GetRelease(unsigned lane) const noexcept { return mRelease[lane]; }
    bool GetDividerOutput(unsigned lane) const noexcept { return mFlipFlop[lane].q; }
    float GetDownLevel() const noexcept { return mDownLevelRamp.current; }
    float GetCleanLevel() const noexcept { return mCleanLevelRamp.current; }
    const SubtavoDlxSpace::PitchShifter& GetUpShifter(unsigned lane) const noexcept { return mUpShifter[lane]; }

private:
    struct FlipFlop
    {
        bool clock = true;
        bool q = false;
        bool qBar = true;
    };
    struct SvfStage
    {
        float g = 0.0f;
        float r = 0.70710677f;
        float d = 0.0f;   // 2 r + g
        float inv = 0.0f; // 1 / (1 + d g)
        float32x2_k s1{};
        float32x2_k s2{};
    };
    struct CoefficientPair
    {
        float a = 0.0f;
        float b = 0.0f;
        float At(float cf) const noexcept { return a + b * cf; }
    };

    std::vector<float32x2_k, AlignedAllocator<float32x2_k, 64>> mWork;
    std::vector<float32x2_k, AlignedAllocator<float32x2_k, 64>> mGate; // the divider output per frame, 0 or 1
    LinearRamp mDownLevelRamp;
    LinearRamp mDownFilterRamp;
    LinearRamp mCleanLevelRamp;
    LinearRamp mCleanFilterRamp;
    LinearRamp mModeRamp;
    std::atomic<float> mCleanLevelTarget{ 0.0f };
    std::atomic<float> mCleanFilterTarget{ 0.5f };
    std::atomic<float> mDownOn{ 1.0f };
    std::atomic<float> mDownLevelTarget{ 1.0f };
    std::atomic<float> mDownFilterTarget{ 1.0f };
    std::atomic<float> mDownModeTarget{ 0.0f };
    const float mModeDepth = 0.75f;
    float mTrackGain = 0.0f;
    float mModeGainMin = 0.0f;
    float mModeGainMax = 0.0f;
    float32x2_k mInHpState{};
    float32x2_k mOutHpState{};
    float mInHpGain = 0.0f;
    float mOutHpGain = 0.0f;
    float32x2_k mTrackState[4]{};
    float32x2_k mAllpassState[2]{};
    float mPeakAttack = 0.0f;
    float mReleaseLow = 0.0f;
    float mReleaseHigh = 0.0f;
    float mBandPeakDecay = 0.0f;
    const float mReleaseWeight = 5.3f;
    float mReleaseSmooth = 0.0f;
    float32x2_k mRelease{};
    float32x2_k mNegPeak{};
    float32x2_k mPosPeak{};
    bool mLatch[2] = { false, false };
    float32x2_k mPrevPos{};
    float32x2_k mPrevNeg{};
    FlipFlop mFlipFlop[2];
    // Frames each lane's tracked fundamental has stayed below the quiet
    // level; at mQuietHold the followers, latch and divider rest as cleared.
    float32x2_k mQuietFrames{};
    float mQuietHold = 9600.0f;
    float mBandPeak[4] = { 0.0f, 0.0f, 0.0f, 0.0f }; // lane 0 low, lane 0 high, lane 1 low, lane 1 high
    SvfStage mCrossover[3];
    float32x2_k mCleanPrevIn{};
    float32x2_k mCleanPrevOut{};
    CoefficientPair mCleanN0, mCleanN1, mCleanD0, mCleanD1;
    // The clean filter's coefficients for mCleanCf (NaN: none yet).
    float mCleanCf = 0.0f;
    float mCleanN0At = 0.0f, mCleanN1At = 0.0f, mCleanD0At = 0.0f, mCleanD1At = 0.0f;
    SubtavoDlxSpace::DownTone mDownTone;
    SubtavoDlxSpace::ModeFilter mModeFilter;
    SubtavoDlxSpace::PitchShifter mUpShifter[2];
    std::vector<float, AlignedAllocator<float, 64>> mUpBuffer[2];
};

} // namespace plumo
