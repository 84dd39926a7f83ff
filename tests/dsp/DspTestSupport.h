#pragma once

// Shared helpers of the DSP tests: denormals off as the processor does, an
// allocation counter that can be armed around audio-thread code, and frame
// buffers.

#include "blocks/AlignedAllocator.h"
#include "AllocationCounter.h"
#include "blocks/Float32x2.h"

#include <cstddef>
#include <vector>
#include <xmmintrin.h>
#include <pmmintrin.h>

namespace plumo::test {

class ScopedNoDenormals
{
public:
    ScopedNoDenormals() : mSaved(_mm_getcsr()) { _mm_setcsr(mSaved | 0x8040); } // FTZ | DAZ
    ~ScopedNoDenormals() { _mm_setcsr(mSaved); }

private:
    unsigned mSaved;
};

inline FrameBuffer makeFrames(std::size_t n, float left = 0.0f, float right = 0.0f)
{
    return FrameBuffer(n, float32x2_k(left, right));
}

} // namespace plumo::test
