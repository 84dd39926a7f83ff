/*
 * Filters a mono stream with coefficients that the caller passes to each Process call. The new
 * block is placed behind the last mLength - 1 samples in mHistory, every output is a dot product
 * over that buffer, and the tail then moves to the front for the next call. Four loops handle 32,
 * 16, 4 and single outputs: n = 70 takes two passes of 32, one of 4 and two singles.
 */
#include "SIMDFIRFilterFloat.h"

#include <algorithm>
#include <cstring>
#include <xmmintrin.h>

namespace plumo {

// length must be at least 1, because length - 1 is unsigned and would wrap.
SIMDFIRFilterFloat::SIMDFIRFilterFloat(std::size_t length) : mLength(length), mHistory(length - 1, 0.0f) {}

void SIMDFIRFilterFloat::Prepare(std::size_t maxBlock)
{
    mMaxBlock = maxBlock;
    mHistory.resize(mLength - 1 + maxBlock, 0.0f);
}

void SIMDFIRFilterFloat::Clear() noexcept { std::fill(mHistory.begin(), mHistory.end(), 0.0f); }

void SIMDFIRFilterFloat::Process(const float* r, const float* in, float* out, std::size_t n) noexcept
{
    float* h = mHistory.data();
    const std::size_t len = mLength;
    // Copying the input first lets out be the same array as in. n must not exceed the maxBlock
    // given to Prepare.
    std::memcpy(h + len - 1, in, n * sizeof(float));

    // Output t is the dot product of r with h[t .. t + len). Each accumulator
    // lane is one output and receives its products in tap order.
    std::size_t t = 0;
    for (; t + 32 <= n; t += 32)
    {
        __m128 a[8];
        for (auto& v : a)
            v = _mm_setzero_ps();
        const float* p = h + t;
        for (std::size_t k = 0; k < len; ++k)
        {
            // r runs from the oldest sample to the newest: with three taps, out[0] = r[0] * h[0] +
            // r[1] * h[1] + r[2] * in[0].
            const __m128 c = _mm_set1_ps(r[k]);
            for (int j = 0; j < 8; ++j)
                a[j] = _mm_add_ps(a[j], _mm_mul_ps(c, _mm_loadu_ps(p + k + 4 * j)));
        }
        for (int j = 0; j < 8; ++j)
            _mm_storeu_ps(out + t + 4 * j, a[j]);
    }
    for (; t + 16 <= n; t += 16)
    {
        __m128 a0 = _mm_setzero_ps(), a1 = _mm_setzero_ps(), a2 = _mm_setzero_ps(), a3 = _mm_setzero_ps();
        const float* p = h + t;
        for (std::size_t k = 0; k < len; ++k)
        {
            const __m128 c = _mm_set1_ps(r[k]);
            a0 = _mm_add_ps(a0, _mm_mul_ps(c, _mm_loadu_ps(p + k)));
            a1 = _mm_add_ps(a1, _mm_mul_ps(c, _mm_loadu_ps(p + k + 4)));
            a2 = _mm_add_ps(a2, _mm_mul_ps(c, _mm_loadu_ps(p + k + 8)));
            a3 = _mm_add_ps(a3, _mm_mul_ps(c, _mm_loadu_ps(p + k + 12)));
        }
        _mm_storeu_ps(out + t, a0);
        _mm_storeu_ps(out + t + 4, a1);
        _mm_storeu_ps(out + t + 8, a2);
        _mm_storeu_ps(out + t + 12, a3);
    }
    for (; t + 4 <= n; t += 4)
    {
        __m128 a0 = _mm_setzero_ps();
        const float* p = h + t;
        for (std::size_t k = 0; k < len; ++k)
            a0 = _mm_add_ps(a0, _mm_mul_ps(_mm_set1_ps(r[k]), _mm_loadu_ps(p + k)));
        _mm_storeu_ps(out + t, a0);
    }
    for (; t < n; ++t)
    {
        float s = 0.0f;
        const float* p = h + t;
        for (std::size_t k = 0; k < len; ++k)
            s = s + r[k] * p[k];
        out[t] = s;
    }

    std::memmove(h, h + n, (len - 1) * sizeof(float));
}

} // namespace plumo
