/*
 * Declares a preamp whose knobs are atomic targets and whose audio state belongs to the processing
 * side. The parts structs feed component values to the shared tone sections at compile time, while
 * the gain, bright, deep and coupling stages keep their constants and states here. Constants named
 * mK... depend on the sample rate and are refreshed together by SetRate_.
 */
#pragma once

#include "amps/tone/Baxandall.h"
#include "blocks/LinearRamp.h"
#include "amps/tone/MasterVolume.h"
#include "amps/tone/MidEq.h"
#include "host/ParamDescription.h"
#include "host/PreampBase.h"
#include "host/PreampConst.h"

#include <atomic>
#include <vector>

namespace plumo::juce_plugin_template {
extern const std::vector<ParamDescription> QVParamDescriptor;
}

namespace plumo {

namespace QVSpace {

// Component values passed as a template argument, so they cost no storage in the section.
struct LowMidParts
{
    static constexpr float RA = 126800.0f;
    static constexpr float RB = 126800.0f;
    static constexpr float C0 = 9.4e-9f;
    static constexpr float C1 = 3e-8f;
};

struct HighMidParts
{
    static constexpr float RA = 126800.0f;
    static constexpr float RB = 126800.0f;
    static constexpr float C0 = 4.4e-9f;
    static constexpr float C1 = 9.4e-9f;
};

struct ToneStackParts
{
    static constexpr float C0 = 6.6e-8f;
    static constexpr float C1 = 6.6e-9f;
    static constexpr float C2 = 2e-10f;
};

} // namespace QVSpace

// Solid-state bass preamplifier: pad, gain stage, low and high mid sections,
// bright switch, bass/treble stack, deep switch, coupling stage, volume and a
// fixed output level.
class QVPreamp final : public PreampBase
{
public:
    // These values are the indices SetParameter switches on, and QVParamDescriptor lists its
    // entries in the same order. kNumParams must stay last to remain the count, 9.
    enum Param : unsigned
    {
        kInputPad = 0,
        kBright,
        kDeep,
        kGain,
        kVolume,
        kTreble,
        kHighMid,
        kLowMid,
        kBass,
        kNumParams
    };

    // -10 dB, from 10^(-10/20).
    static constexpr float kPadOn = 0.31622776f;
    // -9 dB, from 10^(-9/20), applied just before the final clamp.
    static constexpr float kOutputLevel = 0.3548134f;

    QVPreamp();

    void PrepareToPlay(float sampleRate, unsigned maxBlock) override;
    void Process(const float32x2_k* in, float32x2_k* out, unsigned n, unsigned channels) override;
    void SetParameter(unsigned index, float value) override;
    void MemoryClear() override;
    unsigned GetParamBegin() const override { return PreampConst::kParamRanges[PreampConst::kQVPreamp].begin; }
    unsigned GetParamEnd() const override { return PreampConst::kParamRanges[PreampConst::kQVPreamp].end; }

private:
    void SetRate_(float fs) noexcept;
    void ProcessGain_(float32x2_k* buf, unsigned n) noexcept;
    void ProcessBright_(float32x2_k* buf, unsigned n) noexcept;
    void ProcessDeep_(float32x2_k* buf, unsigned n) noexcept;
    void ProcessCoupling_(float32x2_k* buf, unsigned n) noexcept;

    MidEq<float32x2_k, QVSpace::LowMidParts, true> mLowMid;
    MidEq<float32x2_k, QVSpace::HighMidParts, true> mHighMid;
    Baxandall<float32x2_k, QVSpace::ToneStackParts> mToneStack;

    // Gain stage.
    LinearRamp mGainRamp;
    // Written by SetParameter and read once per block; the ramp smooths the step.
    std::atomic<float> mGainTarget{ 0.5f };
    float mKg = 0.0f;
    // Each lane of a state holds one channel's history.
    float32x2_k mGainState{};

    // Bright switch, with its rate-dependent constants.
    LinearRamp mBrightRamp;
    std::atomic<float> mBrightTarget{ 0.0f };
    float mKB = 0.0f;
    // Derived from mKB, so they must be recomputed whenever it changes.
    float mBrightT1 = 0.0f, mBrightT2 = 0.0f, mBrightStateGain = 0.0f;
    float32x2_k mBrightState{};

    // Deep switch.
    LinearRamp mDeepRamp;
    std::atomic<float> mDeepTarget{ 0.0f };
    // mKa and mKb rise with the sample rate, mZ falls with it.
    float mKa = 0.0f, mKb = 0.0f, mZ = 0.0f;
    // mDeepA follows the stage's output, mDeepB its input side.
    float32x2_k mDeepA{}, mDeepB{};

    // Coupling stage.
    float mKc = 0.0f;
    float32x2_k mCouplingState{};

    MasterVolume<float32x2_k> mVolume;

    LinearRamp mPadRamp;
    // A plain gain factor: 1 leaves the input as it is, kPadOn attenuates it.
    std::atomic<float> mPadTarget{ 1.0f };
};

} // namespace plumo
