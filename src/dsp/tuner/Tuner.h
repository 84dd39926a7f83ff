#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace plumo {

// Pitch detector of the tuner. Fed with the mono input of each block at the
// internal rate, it decimates by four, queues the result in a ring and runs an
// average-magnitude-difference analysis over a window of the ring at regular
// steps. The published result is the period in decimated samples; a user
// interface timer reads it through getTunerFrequency().
//
// Threads: Prepare and Reset run while no block is in progress; Feed runs on
// the audio thread and never allocates; SetEnabled may be called from any
// thread; getTunerFrequency, GetPeriod and GetRate may be read from any thread.
class Tuner
{
public:
    Tuner();

    // Sizes every buffer for blocks of up to maxBlock samples at sampleRate
    // (the internal rate, 96000). Allocates; the host's clearing pass resets
    // the tuner afterwards.
    void Prepare(float sampleRate, unsigned maxBlock);

    // Empties the ring, the summed results and the median history; the period
    // reads -1 (no pitch) until the analysis has results again.
    void Reset() noexcept;

    // Analysis on or off (the tuner-on setting). Switching does not reset.
    void SetEnabled(bool on) noexcept { mEnabled.store(on, std::memory_order_relaxed); }
    bool IsEnabled() const noexcept { return mEnabled.load(std::memory_order_relaxed); }

    // The block's mono samples are written here before Feed (maxBlock entries
    // after Prepare).
    float* MonoInput() noexcept { return mMonoInput.data(); }

    // Decimates, queues and analyses the first n samples of MonoInput(). A
    // block longer than the prepared size is taken in pieces; no decimated
    // sample is lost.
    void Feed(unsigned n) noexcept;

    // Copies n samples into MonoInput() piece by piece and feeds them.
    void Feed(const float* mono, unsigned n) noexcept;

    // The detected frequency in hertz, or 0 when there is no pitch.
    float getTunerFrequency() const noexcept;

    // The published period in decimated samples: -1 after a reset, 0 while
    // there is no pitch.
    float GetPeriod() const noexcept { return mPeriod.load(std::memory_order_relaxed); }
    float GetRate() const noexcept { return mRate.load(std::memory_order_relaxed); }

    // Layout after Prepare, for the host and for tests.
    unsigned GetMinLag() const noexcept { return mMinLag; }
    unsigned GetNumLags() const noexcept { return mNumLags; }
    unsigned GetHop() const noexcept { return mHop; }
    unsigned GetWindowLength() const noexcept { return mWindowLength; }
    unsigned GetNumSlots() const noexcept { return mNumSlots; }
    unsigned GetRingSize() const noexcept { return mRingSize; }

    // Decimation filter: 64 symmetric taps, unity gain at 0 Hz.
    static const std::array<float, 64>& DecimationTaps() noexcept;

private:
    void FeedPiece_(const float* mono, unsigned n) noexcept;
    void Decimate_(const float* mono, unsigned n, unsigned& produced) noexcept;
    unsigned Waiting_() const noexcept;
    unsigned Free_() const noexcept;
    void Analyse_() noexcept;
    void SearchLag_() noexcept;
    void UpdatePeriod_() noexcept;
    float MeanDifference_() const noexcept;
    bool SignalPresent_() const noexcept;

    std::atomic<bool> mEnabled{ false };
    std::vector<float> mMonoInput;
    unsigned mMaxBlock = 0;
    std::uint32_t mMinLag = 0;
    std::uint32_t mNumLags = 0;
    std::uint32_t mHop = 0;
    std::uint32_t mWindowLength = 0;
    std::uint32_t mNumSlots = 0;
    std::uint32_t mPhaseCount = 0;
    std::atomic<float> mRate{ 1.0f };
    std::uint32_t mSlotIndex = 0;
    std::uint32_t mPending = 0;
    std::uint32_t mLagIndex = 0;
    std::atomic<float> mPeriod{ -1.0f };
    std::uint32_t mPhase = 0;
    float mThreshold = 2.0f;
    bool mGated = true; // the last lag search found no signal above the gate
    std::vector<float> mWindow;
    std::vector<float> mAmdf;
    std::vector<float> mAmdfSum;
    std::vector<std::vector<float>> mAmdfSlots;
    std::uint32_t mRingSize = 0;
    std::uint32_t mRingMask = 0;
    std::vector<float> mRing;
    std::atomic<std::int32_t> mWriteIndex{ 1 };
    std::atomic<std::int64_t> mReadIndex{ 0 };
    std::vector<float> mFirInput;
    std::vector<float> mDecimated;
    std::vector<float> mFirHistory;
    std::array<float, 3> mMedianFifo{};
    std::array<float, 3> mMedianSorted{};
    std::uint16_t mMedianIndex = 1;
    std::uint16_t mMedianCount = 3;
};

} // namespace plumo
