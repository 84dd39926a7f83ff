#pragma once

#include "blocks/Float32x2.h"

#include <algorithm>
#include <cmath>

namespace plumo::RZSpace {

// Hard clip of 3.32 x at +-15 with first-order antiderivative smoothing. The
// divided difference is formed in double precision and clamped to the rails:
// in single precision the difference of two large antiderivative values
// loses most of its digits and can leave the rails.
class AntiderivativeClipper
{
public:
    static constexpr float kGain = 3.32f;
    static constexpr double kRail = 15.0;
    static constexpr double kMinDelta = 1e-5;

    float tPrev[2] = { 0.0f, 0.0f };
    double FPrev[2] = { 0.0, 0.0 };

    static double Antiderivative(double t) noexcept
    {
        return std::fabs(t) <= kRail ? 0.5 * t * t : kRail * std::fabs(t) - 0.5 * kRail * kRail;
    }

    void Clear() noexcept
    {
        tPrev[0] = tPrev[1] = 0.0f;
        FPrev[0] = FPrev[1] = 0.0;
    }

    float32x2_k Process(const float32x2_k& x) noexcept { return Process(x, 2); }

    // With lanes 1 only the first lane is clipped; the second lane's output is
    // 0 and its state rests.
    float32x2_k Process(const float32x2_k& x, int lanes) noexcept
    {
        float32x2_k y;
        y[1] = 0.0f;
        for (int c = 0; c < lanes; ++c)
        {
            const float t = kGain * x[c];
            const double F = Antiderivative(t);
            const double d = double(t) - double(tPrev[c]);
            if (std::fabs(d) >= kMinDelta)
                y[c] = static_cast<float>(std::clamp((F - FPrev[c]) / d, -kRail, kRail));
            else
                y[c] = std::clamp(0.5f * (tPrev[c] + t), -15.0f, 15.0f);
            tPrev[c] = t;
            FPrev[c] = F;
        }
        return y;
    }
};

} // namespace plumo::RZSpace
