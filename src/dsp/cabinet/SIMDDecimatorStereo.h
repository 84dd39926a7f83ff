#pragma once

#include "blocks/AlignedAllocator.h"
#include "blocks/Float32x2.h"

#include <cstddef>

namespace plumo {

// Halves the rate of a stereo signal with a linear-phase FIR: for each pair of
// input frames, both enter the history and one output frame is the taps'
// weighted sum of the last taps frames ending at the pair's first frame.
class SIMDDecimatorStereo
{
public:
    static constexpr std::size_t kTaps = 64;

    explicit SIMDDecimatorStereo(const float* taps) noexcept;

    void Prepare(std::size_t maxBlock);
    void Clear() noexcept;

    // in holds 2 * pairs frames; writes pairs frames to out.
    void Process(const float32x2_k* in, float32x2_k* out, std::size_t pairs) noexcept;

private:
    const float* mTaps;
    // Taps in pairs, each repeated for both lanes: c0 c0 c1 c1, c2 c2 c3 c3, ...
    alignas(16) float mLaneTaps[2 * kTaps];
    std::size_t mMaxBlock = 0;
    FrameBuffer mHistory; // kTaps - 1 past frames, then room for a block
};

} // namespace plumo
