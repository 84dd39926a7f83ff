#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LanePair.h"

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

    // The clipper in registers for one block, a frame at a time, so that a
    // block loop can run it beside other sections: both lanes' doubles in
    // one register, Antiderivative's branches as lane selections. Save puts
    // the state back.
    struct Run
    {
        explicit Run(const RailClipper& c) noexcept
            : xp(_mm_loadu_pd(c.xp)), dp(_mm_loadu_pd(c.dp))
        {
        }
        lanes::F2 Step(lanes::F2 in) noexcept
        {
            using lanes::D2;
            const D2 rail(kRail), minusRail(-kRail), c(10.125);
            const D2 x(in);
            const D2 d = select(_mm_cmpgt_pd(x.v, rail.v), rail * x - c,
                                select(_mm_cmplt_pd(x.v, minusRail.v), D2(-10.125) - rail * x, D2(0.5) * x * x));
            const D2 diff = x - xp;
            const D2 y = select(_mm_cmpge_pd(abs(diff).v, _mm_set1_pd(1e-6)), (d - dp) / diff, D2(0.5) * (x + xp));
            dp = d;
            xp = x;
            return min(max(y, minusRail), rail).ToFloat();
        }
        void Save(RailClipper& c) const noexcept
        {
            _mm_storeu_pd(c.xp, xp.v);
            _mm_storeu_pd(c.dp, dp.v);
        }

        lanes::D2 xp, dp;
    };

    void Process(float32x2_k* io, unsigned n) noexcept
    {
        Run run(*this);
        for (unsigned i = 0; i < n; ++i)
            run.Step(lanes::F2(io[i])).Store(io[i]);
        run.Save(*this);
    }

private:
    double xp[2] = { 0.0, 0.0 };
    double dp[2] = { 0.0, 0.0 };
};

} // namespace plumo::BrashfordSpace
