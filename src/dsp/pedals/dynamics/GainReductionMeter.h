#pragma once

#include "blocks/AlignedAllocator.h"

#include <atomic>

namespace plumo {

// Meter value of a compressor pedal: the mean gain reduction in dB of each
// lane over the history of one prepared block. The audio thread publishes it
// after every block; the meters read it from any thread without touching the
// history, which a later prepare step may resize.
class GainReductionMeter
{
public:
    // Sums each lane over the whole history in index order, then scales.
    void Publish(const FrameBuffer& history, float invBlockSize) noexcept
    {
        float sum0 = 0.0f;
        float sum1 = 0.0f;
        for (const auto& f : history)
        {
            sum0 += f[0];
            sum1 += f[1];
        }
        mLane[0].store(sum0 * invBlockSize, std::memory_order_relaxed);
        mLane[1].store(sum1 * invBlockSize, std::memory_order_relaxed);
    }

    void Clear() noexcept
    {
        mLane[0].store(0.0f, std::memory_order_relaxed);
        mLane[1].store(0.0f, std::memory_order_relaxed);
    }

    // Lane 0 for channel 0, lane 1 for any other channel.
    float Read(unsigned channel) const noexcept
    {
        return mLane[channel == 0 ? 0 : 1].load(std::memory_order_relaxed);
    }

private:
    std::atomic<float> mLane[2]{ 0.0f, 0.0f };
};

} // namespace plumo
