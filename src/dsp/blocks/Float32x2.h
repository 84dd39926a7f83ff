/*
 * Defines the two-lane value types that carry stereo through the signal code, in float and in
 * double, with lane-by-lane arithmetic. The compound operators work on the object itself; the free
 * operators take one operand by value, apply the compound form to that copy and return it. Both
 * types are then brought into plumo under their short names.
 */
#pragma once

#include <algorithm>
#include <cstddef>

namespace plumo::alib::core::math::cpp_impl {

// One stereo frame: lane 0 left, lane 1 right, stored contiguously so that an
// array of frames is interleaved stereo. Mono material keeps 0 in lane 1.
struct alignas(8) float32x2_k
{
    float v[2];

    // Zeroes both lanes, which the filters rely on when they clear a state by assigning
    // float32x2_k{}.
    float32x2_k() noexcept : v{ 0.0f, 0.0f } {}
    // Explicit, so a lone float does not turn into a frame unnoticed; scaling by a float has its
    // own operators.
    explicit float32x2_k(float both) noexcept : v{ both, both } {}
    float32x2_k(float left, float right) noexcept : v{ left, right } {}

    // The lane indexes the array directly and has to be 0 or 1.
    float& operator[](std::size_t lane) noexcept { return v[lane]; }
    float operator[](std::size_t lane) const noexcept { return v[lane]; }

    float32x2_k& operator+=(const float32x2_k& o) noexcept { v[0] += o.v[0]; v[1] += o.v[1]; return *this; }
    float32x2_k& operator-=(const float32x2_k& o) noexcept { v[0] -= o.v[0]; v[1] -= o.v[1]; return *this; }
    float32x2_k& operator*=(const float32x2_k& o) noexcept { v[0] *= o.v[0]; v[1] *= o.v[1]; return *this; }
    float32x2_k& operator*=(float s) noexcept { v[0] *= s; v[1] *= s; return *this; }
};

inline float32x2_k operator+(float32x2_k a, const float32x2_k& b) noexcept { return a += b; }
inline float32x2_k operator-(float32x2_k a, const float32x2_k& b) noexcept { return a -= b; }
inline float32x2_k operator*(float32x2_k a, const float32x2_k& b) noexcept { return a *= b; }
inline float32x2_k operator*(float32x2_k a, float s) noexcept { return a *= s; }
inline float32x2_k operator*(float s, float32x2_k a) noexcept { return a *= s; }
// Each lane keeps a's value unless b's is strictly smaller, so a NaN in a stays and a NaN in b
// yields a. Frames (1, 5) and (2, 3) give (1, 3).
inline float32x2_k min(const float32x2_k& a, const float32x2_k& b) noexcept
{
    return { std::min(a.v[0], b.v[0]), std::min(a.v[1], b.v[1]) };
}
// Equal or unordered lanes give a's value, as in min; (1, 5) and (2, 3) give (2, 5).
inline float32x2_k max(const float32x2_k& a, const float32x2_k& b) noexcept
{
    return { std::max(a.v[0], b.v[0]), std::max(a.v[1], b.v[1]) };
}

} // namespace plumo::alib::core::math::cpp_impl

namespace plumo::alib::core::math::sse2_impl {

// Two-lane double counterpart of float32x2_k.
struct alignas(16) float64x2_k
{
    double v[2];

    float64x2_k() noexcept : v{ 0.0, 0.0 } {}
    explicit float64x2_k(double both) noexcept : v{ both, both } {}
    float64x2_k(double left, double right) noexcept : v{ left, right } {}

    double& operator[](std::size_t lane) noexcept { return v[lane]; }
    double operator[](std::size_t lane) const noexcept { return v[lane]; }

    float64x2_k& operator+=(const float64x2_k& o) noexcept { v[0] += o.v[0]; v[1] += o.v[1]; return *this; }
    float64x2_k& operator-=(const float64x2_k& o) noexcept { v[0] -= o.v[0]; v[1] -= o.v[1]; return *this; }
    float64x2_k& operator*=(const float64x2_k& o) noexcept { v[0] *= o.v[0]; v[1] *= o.v[1]; return *this; }
    float64x2_k& operator*=(double s) noexcept { v[0] *= s; v[1] *= s; return *this; }
};

inline float64x2_k operator+(float64x2_k a, const float64x2_k& b) noexcept { return a += b; }
inline float64x2_k operator-(float64x2_k a, const float64x2_k& b) noexcept { return a -= b; }
inline float64x2_k operator*(float64x2_k a, const float64x2_k& b) noexcept { return a *= b; }
inline float64x2_k operator*(float64x2_k a, double s) noexcept { return a *= s; }
inline float64x2_k operator*(double s, float64x2_k a) noexcept { return a *= s; }

} // namespace plumo::alib::core::math::sse2_impl

namespace plumo {
using alib::core::math::cpp_impl::float32x2_k;
using alib::core::math::sse2_impl::float64x2_k;
} // namespace plumo
