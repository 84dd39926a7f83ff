#pragma once

#include "Float32x2.h"

#include <emmintrin.h>

namespace plumo::lanes {

// Four float lanes of one SSE register: a stereo frame in the low two (the
// upper two are never read back), or two stereo values side by side. A
// per-lane recursion then costs one vector instruction per operation instead
// of two or four scalar ones (a division especially). Every operation is the
// IEEE single (or double) operation of the scalar code, lane by lane, so the
// results are the scalar loop's bits.
struct F2
{
    __m128 v;

    F2() noexcept : v(_mm_setzero_ps()) {}
    explicit F2(__m128 x) noexcept : v(x) {}
    explicit F2(float all) noexcept : v(_mm_set1_ps(all)) {}
    explicit F2(const float32x2_k& f) noexcept
        : v(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(f.v)))
    {
    }

    void Store(float32x2_k& f) const noexcept { _mm_storel_pi(reinterpret_cast<__m64*>(f.v), v); }
    float32x2_k Frame() const noexcept
    {
        float32x2_k f;
        Store(f);
        return f;
    }
    float Lane0() const noexcept { return _mm_cvtss_f32(v); }
    float Lane1() const noexcept { return _mm_cvtss_f32(_mm_shuffle_ps(v, v, 1)); }
};

// Two stereo values side by side, and back.
inline F2 pack(F2 low, F2 high) noexcept { return F2(_mm_movelh_ps(low.v, high.v)); }
inline F2 lowPair(F2 a) noexcept { return F2(_mm_movelh_ps(a.v, _mm_setzero_ps())); }
inline F2 highPair(F2 a) noexcept { return F2(_mm_movehl_ps(_mm_setzero_ps(), a.v)); }
inline F2 fromQuad(float a, float b, float c, float d) noexcept { return F2(_mm_set_ps(d, c, b, a)); }

inline F2 operator+(F2 a, F2 b) noexcept { return F2(_mm_add_ps(a.v, b.v)); }
inline F2 operator-(F2 a, F2 b) noexcept { return F2(_mm_sub_ps(a.v, b.v)); }
inline F2 operator*(F2 a, F2 b) noexcept { return F2(_mm_mul_ps(a.v, b.v)); }
inline F2 operator/(F2 a, F2 b) noexcept { return F2(_mm_div_ps(a.v, b.v)); }
inline F2 operator-(F2 a) noexcept { return F2(_mm_xor_ps(a.v, _mm_set1_ps(-0.0f))); }

inline F2 fromLanes(float left, float right) noexcept { return F2(_mm_set_ps(0.0f, 0.0f, right, left)); }
inline F2 abs(F2 a) noexcept { return F2(_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)); }

// std::min(a, b) and std::max(a, b) lane by lane, NaN cases included: the
// first argument unless the second is strictly smaller (greater).
inline F2 min(F2 a, F2 b) noexcept { return F2(_mm_min_ps(b.v, a.v)); }
inline F2 max(F2 a, F2 b) noexcept { return F2(_mm_max_ps(b.v, a.v)); }
// std::clamp(a, lo, hi) lane by lane.
inline F2 clamp(F2 a, F2 lo, F2 hi) noexcept { return min(max(a, lo), hi); }

// Lane by lane mask ? a : b, the mask from a comparison.
inline F2 select(__m128 mask, F2 a, F2 b) noexcept
{
    return F2(_mm_or_ps(_mm_and_ps(mask, a.v), _mm_andnot_ps(mask, b.v)));
}

// Two lanes of double, for the parts of a model that are formed in double.
struct D2
{
    __m128d v;

    D2() noexcept : v(_mm_setzero_pd()) {}
    explicit D2(__m128d x) noexcept : v(x) {}
    explicit D2(double both) noexcept : v(_mm_set1_pd(both)) {}
    explicit D2(F2 f) noexcept : v(_mm_cvtps_pd(f.v)) {}
    explicit D2(const float64x2_k& f) noexcept : v(_mm_loadu_pd(f.v)) {}

    void Store(float64x2_k& f) const noexcept { _mm_storeu_pd(f.v, v); }
    // Each lane rounded to float as static_cast<float> does.
    F2 ToFloat() const noexcept { return F2(_mm_cvtpd_ps(v)); }
};

inline D2 operator+(D2 a, D2 b) noexcept { return D2(_mm_add_pd(a.v, b.v)); }
inline D2 operator-(D2 a, D2 b) noexcept { return D2(_mm_sub_pd(a.v, b.v)); }
inline D2 operator*(D2 a, D2 b) noexcept { return D2(_mm_mul_pd(a.v, b.v)); }
inline D2 operator/(D2 a, D2 b) noexcept { return D2(_mm_div_pd(a.v, b.v)); }

inline D2 abs(D2 a) noexcept { return D2(_mm_andnot_pd(_mm_set1_pd(-0.0), a.v)); }
inline D2 min(D2 a, D2 b) noexcept { return D2(_mm_min_pd(b.v, a.v)); }
inline D2 max(D2 a, D2 b) noexcept { return D2(_mm_max_pd(b.v, a.v)); }
inline D2 clamp(D2 a, D2 lo, D2 hi) noexcept { return min(max(a, lo), hi); }
inline D2 select(__m128d mask, D2 a, D2 b) noexcept
{
    return D2(_mm_or_pd(_mm_and_pd(mask, a.v), _mm_andnot_pd(mask, b.v)));
}

} // namespace plumo::lanes
