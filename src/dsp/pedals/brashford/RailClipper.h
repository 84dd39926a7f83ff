#pragma once

#include "../../Float32x2.h"

#include <algorithm>
#include <cmath>

namespace plumo::BrashfordSpace {

// Hard clip at the +-4.5 V rails with first-order antiderivative
// anti-aliasing. The divided difference is formed in double and the result
// is clamped to the rails, so rounding can never carry a sample past them.
class RailClipper
{
public:
    static constexpr double kRail = 4.5;

    static double Antiderivative(double x) noexcept
    {
        if (x > kRail)
            return kRail * x - 10.125;
        if (x < -kRail)
            return -10.125 - kRail * x;
        return 0.5 * x * x;
    }

    void Clear() noexcept
    {
        xp[0] = xp[1] = 0.0;
        dp[0] = dp[1] = 0.0;
    }

    void Process(float32x2_k* io, unsigned n) noexcept
    {
        for (unsigned i = 0; i < n; ++i)
        {
            for (int c = 0; c < 2; ++c)
            {
                const double x = io[i][c];
                const double d = Antiderivative(x);
                const double diff = x - xp[c];
                const double y = std::fabs(diff) >= 1e-6 ? (d - dp[c]) / diff : 0.5 * (x + xp[c]);
                io[i][c] = static_cast<float>(std::min(std::max(y, -kRail), kRail));
                dp[c] = d;
                xp[c] = x;
            }
        }
    }

private:
    double xp[2] = { 0.0, 0.0 };
    double dp[2] = { 0.0, 0.0 };
};

} // namespace plumo::BrashfordSpace
