#pragma once

#include "FilterBank.h"
#include "FilterChannel.h"
#include "blocks/LanePair.h"
#include "blocks/LinearRamp.h"
#include "data/FilterBankCoefficients24.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace plumo::SubtavoDlxSpace {

// Octave-up voice of one lane: a bank of 31 band-pass channels at a quarter of
// the rate, each shifted up by its own tracked frequency, summed, scaled by an
// input-following gain, high-passed at 20 Hz, low-passed by a fixed
// sixth-order filter and by the Up Filter, then scaled by the Up level.
// The bank's tables are laid out for 96 kHz. After 0.1 s of input below
// -100 dB the bank is cleared and rests until the input returns, so its
// oscillators do not run on through silence and a note after it starts as on
// a freshly cleared voice.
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

    // ProcessPair in two parts, so that an owner can run the second inside
    // a frame loop of its own: BankPair runs both voices up to their output
    // filters (each input may be its output buffer); an OutputPair then takes
    // one frame at a time, a's sample in lane 0 and b's in lane 1, and
    // Finish() stores its state back. The results are ProcessPair's. With
    // second false only a's bank runs (b's bank keeps its state) and outB is
    // zeroed: a's results are the same.
    static void BankPair(PitchShifter& a, PitchShifter& b, const float* inA, const float* inB, float* outA,
                         float* outB, unsigned n, bool second = true) noexcept;
    class OutputPair;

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
    // The same from the input low-pass's output p.
    float StepFrom_(float p) noexcept;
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
    unsigned mQuietFrames = 0;
    unsigned mQuietHold = 4800;
    bool mBankResting = false;
};

// The fixed output low-pass, the Up Filter and the level of two voices side
// by side, their state in registers.
class PitchShifter::OutputPair
{
public:
    OutputPair(PitchShifter& a, PitchShifter& b) noexcept
        : mA(a), mB(b), mFilterA(a.mFilterRamp), mFilterB(b.mFilterRamp), mLevelA(a.mLevelRamp),
          mLevelB(b.mLevelRamp)
    {
        for (std::size_t s = 0; s < kStages; ++s)
        {
            for (std::size_t k = 0; k < 5; ++k)
                mCoef[s][k] = lanes::fromLanes(a.mLowpassCoefs[5 * s + k], b.mLowpassCoefs[5 * s + k]);
            mS1[s] = lanes::fromLanes(a.mOutLowpass[s].s1, b.mOutLowpass[s].s1);
            mS2[s] = lanes::fromLanes(a.mOutLowpass[s].s2, b.mOutLowpass[s].s2);
        }
        mFilterS1 = lanes::fromLanes(a.mFilterState[0], b.mFilterState[0]);
        mFilterS2 = lanes::fromLanes(a.mFilterState[1], b.mFilterState[1]);
        mR2 = lanes::fromLanes(2.0f * a.mFilterDamping, 2.0f * b.mFilterDamping);
    }

    lanes::F2 Step(lanes::F2 h) noexcept
    {
        using lanes::F2;
        F2 x = h;
        for (std::size_t s = 0; s < kStages; ++s)
        {
            const F2* c = mCoef[s];
            const F2 y = c[0] * x + mS1[s];
            mS1[s] = c[1] * x + c[3] * y + mS2[s];
            mS2[s] = c[2] * x + c[4] * y;
            x = y;
        }
        const F2 g = lanes::fromLanes(mFilterA.Next(), mFilterB.Next());
        const F2 rg = mR2 + g;
        const F2 v = g * (x - rg * mFilterS1 - mFilterS2) / (F2(1.0f) + rg * g);
        const F2 b = mFilterS1 + v;
        const F2 out = mFilterS2 + g * b;
        mFilterS1 = v + b;
        mFilterS2 = g * b + out;
        return out * lanes::fromLanes(mLevelA.Next(), mLevelB.Next());
    }

    void Finish() noexcept
    {
        alignas(16) float v[4];
        auto put = [&v](lanes::F2 f, float& a, float& b) {
            _mm_store_ps(v, f.v);
            a = v[0];
            b = v[1];
        };
        for (std::size_t s = 0; s < kStages; ++s)
        {
            put(mS1[s], mA.mOutLowpass[s].s1, mB.mOutLowpass[s].s1);
            put(mS2[s], mA.mOutLowpass[s].s2, mB.mOutLowpass[s].s2);
        }
        put(mFilterS1, mA.mFilterState[0], mB.mFilterState[0]);
        put(mFilterS2, mA.mFilterState[1], mB.mFilterState[1]);
        mA.mFilterRamp = mFilterA;
        mB.mFilterRamp = mFilterB;
        mA.mLevelRamp = mLevelA;
        mB.mLevelRamp = mLevelB;
    }

private:
    static constexpr std::size_t kStages = 3;

    PitchShifter& mA;
    PitchShifter& mB;
    LinearRamp mFilterA, mFilterB, mLevelA, mLevelB;
    lanes::F2 mCoef[kStages][5];
    lanes::F2 mS1[kStages], mS2[kStages];
    lanes::F2 mFilterS1, mFilterS2, mR2;
};

} // namespace plumo::SubtavoDlxSpace
