/*
 * Filters stereo frames with a 64-tap FIR and keeps one result for two input frames. Prepare sizes
 * the history that Clear and Process work in. Process appends the block behind the 63 past frames,
 * filters, then moves the newest 63 to the front.
 */
#include "SIMDDecimatorStereo.h"

#include <algorithm>
#include <cstring>
#include <xmmintrin.h>

namespace plumo {

SIMDDecimatorStereo::SIMDDecimatorStereo(const float* taps) noexcept : mTaps(taps)
{
    for (std::size_t k = 0; k < kTaps; ++k)
        mLaneTaps[2 * k] = mLaneTaps[2 * k + 1] = taps[k];
}

void SIMDDecimatorStereo::Prepare(std::size_t maxBlock)
{
    // Counted in input frames, so a later Process needs 2 * pairs <= maxBlock.
    mMaxBlock = maxBlock;
    mHistory.resize(kTaps - 1 + maxBlock);
}

void SIMDDecimatorStereo::Clear() noexcept { std::fill(mHistory.begin(), mHistory.end(), float32x2_k{}); }

void SIMDDecimatorStereo::Process(const float32x2_k* in, float32x2_k* out, std::size_t pairs) noexcept
{
    float32x2_k* h = mHistory.data();
    const std::size_t frames = 2 * pairs;
    std::copy(in, in + frames, h + kTaps - 1);
    // Two frames per vector: even taps accumulate in lanes 0-1, odd taps in
    // lanes 2-3; the window starts on an even frame, so loads are aligned.
    const float* base = &h[0].v[0];
    for (std::size_t i = 0; i < pairs; ++i)
    {
        const float* w = base + 4 * i;
        __m128 a0 = _mm_setzero_ps(), a1 = _mm_setzero_ps();
        for (std::size_t k = 0; k < 2 * kTaps; k += 8)
        {
            a0 = _mm_add_ps(a0, _mm_mul_ps(_mm_load_ps(mLaneTaps + k), _mm_load_ps(w + k)));
            a1 = _mm_add_ps(a1, _mm_mul_ps(_mm_load_ps(mLaneTaps + k + 4), _mm_load_ps(w + k + 4)));
        }
        const __m128 s = _mm_add_ps(a0, a1);
        // Adds the odd-tap sums in lanes 2-3 to the even-tap sums in lanes 0-1.
        const __m128 folded = _mm_add_ps(s, _mm_movehl_ps(s, s));
        _mm_storel_pi(reinterpret_cast<__m64*>(&out[i].v[0]), folded);
    }
    // Source and target overlap when the block is shorter than 63 frames, hence memmove.
    std::memmove(static_cast<void*>(h), h + frames, (kTaps - 1) * sizeof(float32x2_k));
}

} // namespace plumo
