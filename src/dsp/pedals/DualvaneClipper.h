#pragma once

#include "../Float32x2.h"

#include <algorithm>
#include <cmath>

namespace plumo::DualvaneSpace {

// Hard clip at +-4.5 with first-order antiderivative anti-aliasing: the
// output is the divided difference (F(y) - F(y[-1])) / (y - y[-1]) of the
// clip's antiderivative F. It is formed in double, where the difference of
// two nearby values of F keeps its precision, and clamped to the clip level;
// a step below 1e-6 takes the clamped midpoint instead.
struct Clipper
{
    static constexpr double kLevel = 4.5;

    float32x2_k prevIn{};
    float64x2_k prevF{};

    void Clear() noexcept
    {
        prevIn = float32x2_k{};
        prevF = float64x2_k{};
    }

    static double Antiderivative(double v) noexcept
    {
        if (v > kLevel)
            return kLevel * v - 10.125;
        if (v < -kLevel)
            return -kLevel * v - 10.125;
        return 0.5 * v * v;
    }

    float32x2_k Process(const float32x2_k& y) noexcept
    {
        float32x2_k out;
        for (int c = 0; c < 2; ++c)
        {
            const double yd = y[c];
            const double f = Antiderivative(yd);
            const double d = yd - static_cast<double>(prevIn[c]);
            const double v = std::fabs(d) >= 1e-6 ? (f - prevF[c]) / d : 0.5 * (static_cast<double>(prevIn[c]) + yd);
            out[c] = static_cast<float>(std::clamp(v, -kLevel, kLevel));
            prevIn[c] = y[c];
            prevF[c] = f;
        }
        return out;
    }
};

} // namespace plumo::DualvaneSpace
