#pragma once

#include "../../Float32x2.h"

#include <cmath>

namespace plumo::GrindelSpace {

// Soft input shaper v / sqrt(1 + v^2) (v = 0.16 x) with first-order
// antiderivative anti-aliasing in its averaged form, scaled so that small
// signals pass with a gain of about 3.66.
class InputShaper
{
public:
    void Clear() noexcept
    {
        p = float32x2_k{};
        q = float32x2_k{};
    }

    float32x2_k Process(const float32x2_k& x) noexcept
    {
        float32x2_k s;
        for (int c = 0; c < 2; ++c)
        {
            const float v = 0.16f * x[c];
            const float f = std::sqrt(1.0f + v * v);
            s[c] = 22.888638f * (v + p[c]) / (f + q[c]);
            p[c] = v;
            q[c] = f;
        }
        return s;
    }

private:
    float32x2_k p{}, q{};
};

} // namespace plumo::GrindelSpace
