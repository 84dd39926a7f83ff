#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LanePair.h"

#include <cmath>

namespace plumo::RZSpace {

// Soft limiter x / sqrt(1 + (x / 0.6)^2), tending to +-0.6, computed as the
// divided difference of its antiderivative between successive frames (the
// rationalised form never divides by a small difference).
class SoftLimiter
{
public:
    float32x2_k ePrev{}, fPrev{};

    void Clear() noexcept { ePrev = fPrev = float32x2_k{}; }

    float32x2_k Process(const float32x2_k& x) noexcept
    {
        const float32x2_k e = x * 1.6666666f;
        const float32x2_k f(std::sqrt(1.0f + e[0] * e[0]), std::sqrt(1.0f + e[1] * e[1]));
        const float32x2_k num = ePrev + e;
        const float32x2_k den = fPrev + f;
        ePrev = e;
        fPrev = f;
        return float32x2_k(num[0] / den[0], num[1] / den[1]) * 0.6f;
    }

    // Process over a block, both lanes' roots and quotients in one register:
    // the same operations, so the same results.
    void ProcessBlock(float32x2_k* x, unsigned n) noexcept
    {
        using lanes::F2;
        const F2 scale(1.6666666f), one(1.0f), level(0.6f);
        F2 e0(ePrev), f0(fPrev);
        for (unsigned i = 0; i < n; ++i)
        {
            const F2 e = F2(x[i]) * scale;
            const F2 f(_mm_sqrt_ps((one + e * e).v));
            (((e0 + e) / (f0 + f)) * level).Store(x[i]);
            e0 = e;
            f0 = f;
        }
        e0.Store(ePrev);
        f0.Store(fPrev);
    }
};

} // namespace plumo::RZSpace
