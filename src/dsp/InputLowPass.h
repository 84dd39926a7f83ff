#pragma once

#include "Float32x2.h"

namespace plumo {

// Fixed fourth-order Butterworth low-pass at 22 kHz for a rate of 96 kHz, in
// two transposed direct form II sections. The coefficients do not follow the
// rate.
struct InputLowPass
{
    struct Section
    {
        float b0, b1, a1n, a2n;
        float32x2_k s1{}, s2{};

        float32x2_k Process(const float32x2_k& x) noexcept
        {
            const float32x2_k y = x * b0 + s1;
            s1 = y * a1n + x * b1 + s2;
            s2 = y * a2n + x * b0;
            return y;
        }
    };

    Section first{ 0.226901069f, 0.453802139f, 0.136250362f, -0.0438546203f };
    Section second{ 0.315161586f, 0.630323172f, 0.189249367f, -0.44989574f };

    void Clear() noexcept
    {
        first.s1 = first.s2 = second.s1 = second.s2 = float32x2_k{};
    }

    float32x2_k Process(const float32x2_k& x) noexcept { return second.Process(first.Process(x)); }
};

} // namespace plumo
