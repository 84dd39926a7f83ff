#pragma once

#include "blocks/AlignedAllocator.h"
#include "blocks/LinearRamp.h"
#include "StompBox.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace plumo {

// The pedal board: eight slots, their chain order and the all-pedals
// crossfade with the signal entering the board.
struct StompBoxes
{
    std::array<StompBox, StompBoxConst::kNumSlots> slots;
    // Slot at each chain position, packed one byte per position so a block
    // always reads a complete order.
    std::atomic<std::uint64_t> mOrder{ 0x0706050403020100ull };
    std::atomic<float> mAllOnTarget{ 1.0f };
    LinearRamp mAllOnRamp;
    FrameBuffer mDryBuffer;

    static std::uint64_t PackOrder(const std::array<std::uint8_t, 8>& order) noexcept
    {
        std::uint64_t v = 0;
        for (int p = 7; p >= 0; --p)
            v = (v << 8) | order[static_cast<std::size_t>(p)];
        return v;
    }
    static std::array<std::uint8_t, 8> UnpackOrder(std::uint64_t v) noexcept
    {
        std::array<std::uint8_t, 8> order{};
        for (auto& o : order)
        {
            o = static_cast<std::uint8_t>(v & 0xff);
            v >>= 8;
        }
        return order;
    }

    void Prepare(float sampleRate, unsigned blockSize)
    {
        mDryBuffer.assign(blockSize, float32x2_k{});
        for (auto& s : slots)
            s.Prepare(sampleRate, blockSize);
        mAllOnRamp.Snap(mAllOnTarget.load());
    }

    ~StompBoxes()
    {
        FrameBuffer().swap(mDryBuffer);
        // Slots are destroyed in reverse order by the array itself.
    }
};

} // namespace plumo
