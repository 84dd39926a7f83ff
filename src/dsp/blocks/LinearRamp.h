#pragma once

#include "Float32x2.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>

namespace plumo {

// Block divisors of the ramps, as the float nearest to 1/N.
inline constexpr float kRampFactor384 = 0.0026041667f;
inline constexpr float kRampFactor960 = 0.0010416667f;

// Block-wise smoothed value. At each block start the per-frame step is
// (target - current)/N less one unit in the last place, so a block of n frames
// covers n/N of the remaining distance; a frame that passes the target is
// clamped to it.
struct LinearRamp
{
    float current = 0.0f;
    float step = 0.0f;
    float targetCopy = 0.0f;
    bool falling = false;

    void StartBlock(float target, float factor) noexcept
    {
        const float c = current;
        const float d = (target - c) * factor;
        const float e = std::fmax(std::fabs(c), std::fabs(target));
        const float u = std::nextafter(e, std::numeric_limits<float>::infinity()) - e;
        const float m = std::fmax(std::fabs(d) - u, 0.0f);
        step = d < 0.0f ? -m : m;
        falling = std::signbit(step);
        targetCopy = target;
        if (c + step == c)
        {
            current = target;
            step = 0.0f;
        }
    }

    // StartBlock for a switch fade: a fade toward 0 whose value has fallen
    // below 2^-24 (-144 dB) is silent, so it is taken as finished and rests at
    // 0 from this block on, instead of creeping toward 0 until the step
    // underflows (hundreds of blocks when blocks are short).
    void StartFadeBlock(float target, float factor) noexcept
    {
        if (target == 0.0f && std::fabs(current) < kFadeFloor)
            current = 0.0f;
        StartBlock(target, factor);
    }

    static constexpr float kFadeFloor = 5.9604645e-8f; // 2^-24

    float Next() noexcept
    {
        float v = current + step;
        if (falling ? v < targetCopy : v > targetCopy)
            v = targetCopy;
        current = v;
        return v;
    }

    bool RestsAt(float v) const noexcept { return current == v && step == 0.0f; }

    void Snap(float target) noexcept
    {
        current = target;
        step = 0.0f;
        targetCopy = target;
        falling = false;
    }
};

// Block loops of a gain ramp over stereo frames. A ramp at rest (step 0)
// gives the same value every frame, its first Next() (a value is never -0
// after it), so the loop takes that value once and the compiler can
// vectorise it; a moving ramp runs frame by frame. The results are those of
// calling Next() per frame.

// x[i] *= ramp, frame by frame.
inline void ScaleByRamp(LinearRamp& ramp, float32x2_k* x, unsigned n) noexcept
{
    if (n == 0)
        return;
    if (ramp.step == 0.0f)
    {
        const float g = ramp.Next();
        for (unsigned i = 0; i < n; ++i)
        {
            x[i].v[0] *= g;
            x[i].v[1] *= g;
        }
        return;
    }
    for (unsigned i = 0; i < n; ++i)
        x[i] *= ramp.Next();
}

// out[i] = out[i] * e + other[i] * (1 - e) with e the ramp's value per frame.
inline void CrossfadeByRamp(LinearRamp& ramp, float32x2_k* out, const float32x2_k* other, unsigned n) noexcept
{
    if (n == 0)
        return;
    if (ramp.step == 0.0f)
    {
        const float e = ramp.Next();
        const float f = 1.0f - e;
        for (unsigned i = 0; i < n; ++i)
        {
            out[i].v[0] = out[i].v[0] * e + other[i].v[0] * f;
            out[i].v[1] = out[i].v[1] * e + other[i].v[1] * f;
        }
        return;
    }
    for (unsigned i = 0; i < n; ++i)
    {
        const float e = ramp.Next();
        out[i] = out[i] * e + other[i] * (1.0f - e);
    }
}

// N ramps feeding a section whose coefficients are recomputed per frame by
// onChange while any of them moves, and once more when they come to rest.
template <std::size_t N>
struct CoefficientRamp
{
    using Values = std::array<float, N>;

    std::array<LinearRamp, N> ramps{};
    bool settled = false;
    std::function<void(const Values&)> onChange;

    void StartBlock(const Values& targets, float factor = kRampFactor384) noexcept
    {
        for (std::size_t i = 0; i < N; ++i)
            ramps[i].StartBlock(targets[i], factor);
    }

    // Run once per frame, before the frame's signal computation.
    void Tick()
    {
        bool atRest = true;
        for (const auto& r : ramps)
            atRest = atRest && std::fabs(r.current - r.targetCopy) < 1.1920929e-7f && r.step == 0.0f;
        settled = settled && atRest;
        if (settled)
            return;
        Values v;
        for (std::size_t i = 0; i < N; ++i)
            v[i] = ramps[i].Next();
        if (onChange)
            onChange(v);
        settled = atRest;
    }

    // After StartBlock: true when every Tick of this block would change
    // nothing (settled, and no ramp moves), so a section may keep its
    // coefficients in registers for the block and skip the Ticks.
    bool RestsForBlock() const noexcept
    {
        bool still = settled;
        for (const auto& r : ramps)
            still = still && r.step == 0.0f && std::fabs(r.current - r.targetCopy) < 1.1920929e-7f;
        return still;
    }

    void Snap(const Values& targets)
    {
        for (std::size_t i = 0; i < N; ++i)
            ramps[i].Snap(targets[i]);
        if (onChange)
            onChange(targets);
        settled = true;
    }

    Values Current() const noexcept
    {
        Values v;
        for (std::size_t i = 0; i < N; ++i)
            v[i] = ramps[i].current;
        return v;
    }
};

} // namespace plumo
