/*
 * Computes 2^x for float arrays in double precision, two values at a time. exp2Pair splits x into
 * the nearest multiple of 1/32 and a small remainder, takes the first part from kTable and the
 * exponent bits, and the second from a cubic. exp2Floats feeds it four floats per pass, then
 * single leftovers, and uses std::exp2 for arguments outside kRange.
 */
#include "Exp2.h"

#include <cmath>
#include <cstdint>
#include <emmintrin.h>

namespace plumo {

namespace {

// Bits of 2^(i/32) less i << 47, so that adding k << 47 for k = 32 q + i
// gives 2^(k/32).
alignas(16) constexpr std::uint64_t kTable[32] = {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51,
    0x3fef72b83c7d517b, 0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1,
    0x3fef06fe0a31b715, 0x3feef1a7373aa9cb, 0x3feedea64c123422, 0x3feece086061892d,
    0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429, 0x3feea47eb03a5585,
    0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d,
    0x3feee89f995ad3ad, 0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069,
    0x3fef5818dcfba487, 0x3fef7c97337b9b5f, 0x3fefa4afa2a490da, 0x3fefd0765b6e4540,
};
constexpr double kC0 = 0x1.c6af84b912394p-5;
constexpr double kC1 = 0x1.ebfce50fac4f3p-3;
constexpr double kC2 = 0x1.62e42ff0c52d6p-1;
constexpr double kShift = 0x1.8p+52 / 32.0; // x + kShift holds round(32 x) in its low bits
// Within this bound 2^x stays a normal float, whose exponent reaches from -126 to 127.
constexpr float kRange = 100.0f;

// Two doubles of 2^x.
inline __m128d exp2Pair(__m128d xd) noexcept
{
    const __m128d shift = _mm_set1_pd(kShift);
    // At this magnitude doubles are 1/32 apart, so the addition itself rounds: for x = 0.3 the
    // multiple is 0.3125, k is 10 and r is -0.0125. This relies on the round-to-nearest mode.
    const __m128d kd0 = _mm_add_pd(xd, shift);
    const __m128i ki = _mm_castpd_si128(kd0);
    const __m128d r = _mm_sub_pd(xd, _mm_sub_pd(kd0, shift));

    const std::uint64_t k0 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(ki));
    const std::uint64_t k1 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(ki, ki)));
    // A negative k also finds its entry, as the low bits are two's complement: k = -1 picks entry
    // 31.
    const __m128i t = _mm_set_epi64x(static_cast<long long>(kTable[k1 % 32]), static_cast<long long>(kTable[k0 % 32]));
    // The shift by 47 also pushes the exponent and top bits of kShift out of the word, leaving k
    // alone.
    const __m128d s = _mm_castsi128_pd(_mm_add_epi64(t, _mm_slli_epi64(ki, 47)));

    const __m128d z = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(kC0), r), _mm_set1_pd(kC1));
    const __m128d r2 = _mm_mul_pd(r, r);
    __m128d y = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(kC2), r), _mm_set1_pd(1.0));
    y = _mm_add_pd(_mm_mul_pd(z, r2), y);
    return _mm_mul_pd(y, s);
}

} // namespace

void exp2Floats(const float* x, float* y, unsigned n) noexcept
{
    const __m128 range = _mm_set1_ps(kRange);
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    unsigned i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 v = _mm_loadu_ps(x + i);
        const __m128 inRange = _mm_cmple_ps(_mm_and_ps(v, absMask), range);
        const __m128d lo = exp2Pair(_mm_cvtps_pd(v));
        const __m128d hi = exp2Pair(_mm_cvtps_pd(_mm_movehl_ps(v, v)));
        _mm_storeu_ps(y + i, _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi)));
        if (_mm_movemask_ps(inRange) != 0xf)
        {
            alignas(16) float xs[4];
            // The store above has already overwritten the input when y and x are the same array,
            // so the retry reads this copy.
            _mm_store_ps(xs, v);
            // The negated comparison is also true for NaN.
            for (unsigned j = 0; j < 4; ++j)
                if (!(std::fabs(xs[j]) <= kRange))
                    y[i + j] = std::exp2(xs[j]);
        }
    }
    for (; i < n; ++i)
    {
        const float v = x[i];
        y[i] = std::fabs(v) <= kRange ? _mm_cvtss_f32(_mm_cvtpd_ps(exp2Pair(_mm_set1_pd(v)))) : std::exp2(v);
    }
}

} // namespace plumo
