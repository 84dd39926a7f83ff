#pragma once

#include "FilterBank.h"
#include "FilterChannel.h"
#include "LinearRamp.h"
#include "data/FilterBankCoefficients24.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace plumo::SubtavoDlxSpace {

// Octave-up voice of one lane: a bank of 31 band-pass channels at a quarter of
// the rate, each shifted up by its own tracked frequency, summed, scaled by an
// input-following gain, high-passed at 20 Hz, low-passed by a fixed
// sixth-order filter and by the Up Filter, then scaled by the Up level.
// The bank's tables are laid out for 96 kHz.
class PitchShifter
{
public:
    PitchShifter() noexcept;

    // Rate-dependent settings, given by the owner when it is prepared.
    void SetRateSettings(double sampleRate, float hpGain, float filterDamping, float gainAttack,
                         float gainRelease) noexcept;

    // Takes the owning pedal's knob index; 6 Up On, 7 Up Level, 8 Up Filter.
    void SetParameter(unsigned index, float value) noexcept;

    // n samples; in and out may be the same buffer.
    void Process(const float* in, float* out, unsigned n) noexcept;

    // Two lanes' voices in one pass (the same results as a.Process and
    // b.Process); each input may be the same buffer as its output.
    static void ProcessPair(PitchShifter& a, PitchShifter& b, const float* inA, const float* inB, float* outA,
                            float* outB, unsigned n) noexcept;

    void MemoryClear() noexcept;

    float GetFilterHz() const noexcept { return mFilterHz.load(std::memory_order_relaxed); }
    float GetLevelTarget() const noexcept
    {
        return mOn.load(std::memory_order_relaxed) * mLevel.load(std::memory_order_relaxed);
    }
    FilterChannel GetBand(unsigned band) const noexcept { return mBank.Band(band); }

    // Test seam: true runs the bank band by band (see FilterBank).
    void SetReferencePath(bool reference) noexcept { mBank.SetReferencePath(reference); }

    static constexpr unsigned kBands = static_cast<unsigned>(kFilterBankBands);

private:
    struct Biquad
    {
        float s1 = 0.0f;
        float s2 = 0.0f;
    };

    float Lowpass_(std::array<Biquad, 3>& states, float x) const noexcept;
    void StartBlock_() noexcept;
    // One sample up to the output filters.
    float Step_(float x) noexcept;
    struct OutputStage;

    LinearRamp mLevelRamp;
    LinearRamp mFilterRamp;
    std::atomic<float> mFilterHz{ 5000.0f };
    std::atomic<float> mFilterGain{ 0.33945426f }; // tan(5000 pi / 48000)
    float mFilterDamping = 2.5f;
    std::atomic<float> mOn{ 1.0f };
    std::atomic<float> mLevel{ 1.0f };
    double mSampleRate = 48000.0;
    float mFilterState[2] = { 0.0f, 0.0f };
    FilterBank mBank;
    float mPeakDecay = 0.998f;
    float mGainScale = 0.01f;
    float mGainAttack = 0.008f;
    float mGainRelease = 0.0005f;
    float mPeak = 0.0f;
    float mGain = 0.0f;
    std::array<Biquad, 3> mInLowpass{};
    std::array<Biquad, 3> mOutLowpass{};
    std::array<float, 15> mLowpassCoefs{};
    bool mHoldPhase = false;
    bool mBankPhase = false;
    float mHeldSum = 0.0f;
    float mHeldOutput = 0.0f;
    float mHpState = 0.0f;
    float mHpGain = 0.0f;
};

} // namespace plumo::SubtavoDlxSpace
