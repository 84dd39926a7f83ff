#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LinearRamp.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace plumo {

// The room ambience of the cabinet stage, at 48 kHz: early reflections from a
// multi-tap line and a recirculating tank of allpasses and long lines, mixed
// with the dry signal. The cabinet owns the two ramps that move the wet and dry
// gains; the reverb holds their targets.
class RumvaleMain
{
public:
    RumvaleMain();

    // Loads the room configuration (all fields), sets the room size and the
    // decay, and clears the memory. 5 selects a second configuration that the
    // construction replaces at once.
    void SetParameter(std::uint8_t preset);
    // The room size factor is always 1; recomputes the decay and the masks.
    void SetRoomsize(int);
    // Recomputes the four loop gains from mReverbTime and the room size.
    void UpdateReverbTime();

    // Zeroes the delay memory and the filter states.
    void MemoryClear() noexcept;

    // In place over n frames; advances wet and dry once per frame.
    void Process(float32x2_k* io, unsigned n, LinearRamp& wet, LinearRamp& dry) noexcept;

    // Frames computed side by side; no line is read fewer frames back.
    static constexpr unsigned kChunk = 128;

    float LoopGain(int k) const noexcept { return mLoopGains[k].load(std::memory_order_relaxed); }

    // Written by the DSP host (any thread), read by the audio thread.
    std::atomic<float> mWetTarget{ 0.495f };
    std::atomic<float> mDryTarget{ 0.835f };
    std::atomic<float> mReverbLevel{ 0.0f }; // room level r, stored only
    std::atomic<float> mReverbTime{ 0.02f }; // T in seconds; call UpdateReverbTime after writing

    static const float m_indiffdelayval4[4];

private:
    struct OnePole
    {
        float a = 0.0f; // h0 of the high-pass or l0 of the low-pass
        float p = 0.0f;
    };

    static OnePole HighPass(double fc);
    static OnePole LowPass(double fc);
    void ComputeMasks();
    void ProcessChunk(float32x2_k* io, unsigned m, LinearRamp& wet, LinearRamp& dry) noexcept;

    float mEarlyToTank = 0.62f;
    std::int32_t mPredelay = 0;
    std::int32_t mPredelayMask = 0;
    float mRoomSize = 1.0f;

    std::uint32_t mTapMask = 0;
    std::array<std::uint32_t, 4> mInDiffMask{};
    std::array<std::uint32_t, 2> mEntryMask{};
    std::array<std::uint32_t, 4> mTankMask{};
    std::array<std::uint32_t, 4> mLongMask{};

    float mEarlyGain = 0.25118864f;
    OnePole mEarlyLowPass;
    OnePole mEarlyHighPass;
    float mDiffusion = -0.558f;
    float mTankDiffusion = 0.3078f;
    std::array<std::atomic<float>, 4> mLoopGains{};
    OnePole mOutLowPass;
    OnePole mOutHighPass;
    float mOutDirect = 1.0f;
    float mOutCross = 0.0f;
    std::uint32_t mWriteIndex = 0;

    // Delays in effect, in frames.
    std::array<std::int32_t, 18> mTapDelay{};
    std::array<std::int32_t, 4> mInDiffDelay{};
    std::array<std::int32_t, 2> mEntryDelay{};
    std::array<std::int32_t, 4> mTankDelay{};
    std::array<std::int32_t, 4> mLongDelay{};

    // Configuration from which the coefficients are derived.
    float mEarlyGainDb = -12.0f;
    float mEarlyLowPassHz = 382.0f;
    float mEarlyHighPassHz = 62.0f;
    float mOutLowPassHz = 382.0f;
    float mOutHighPassHz = 115.0f;
    int mNumInDiff = 4;
    const float* mInDiffTable = m_indiffdelayval4;

    // Memory: circular lines of power-of-two length.
    std::array<float, 2> mPredelayL{}; // predelays below 2 frames only
    std::array<float, 2> mPredelayR{};
    std::array<float, 4096> mTapLine{};
    std::array<float, 512> mInDiff1{};
    std::array<float, 512> mInDiff2{};
    std::array<float, 1024> mInDiff3{};
    std::array<float, 1024> mInDiff4{};
    std::array<float, 1024> mEntryA{};
    std::array<float, 1024> mEntryB{};
    std::array<float, 1024> mTank1{};
    std::array<float, 1024> mTank2{};
    std::array<float, 2048> mTank3{};
    std::array<float, 1024> mTank4{};
    std::array<float, 4096> mLong5{};
    std::array<float, 4096> mLong6{};
    std::array<float, 8192> mLong7{};
    std::array<float, 4096> mLong8{};

    // Filter states: early high-pass and low-pass, output high-pass and
    // low-pass per lane; the last values read from the long lines.
    float mEarlyHpState = 0.0f;
    float mEarlyLpState = 0.0f;
    float32x2_k mOutHpState{};
    float32x2_k mOutLpState{};
    float mF5 = 0.0f, mF6 = 0.0f, mF7 = 0.0f, mF8 = 0.0f;
};

} // namespace plumo
