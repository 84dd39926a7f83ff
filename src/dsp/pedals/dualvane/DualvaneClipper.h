#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LanePair.h"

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

    // The state in registers: the previous input, widened, and its F.
    struct State
    {
        lanes::D2 in, f;
    };
    State Load() const noexcept { return { lanes::D2(lanes::F2(prevIn)), lanes::D2(prevF) }; }
    void Save(const State& st) noexcept
    {
        st.in.ToFloat().Store(prevIn); // exact: the widened float input
        st.f.Store(prevF);
    }

    // One frame on both lanes, Antiderivative and the divided difference
    // with the branches as lane selections.
    static lanes::F2 Step(State& st, lanes::F2 y) noexcept
    {
        using lanes::D2;
        const D2 level(kLevel), minusLevel(-kLevel), c(10.125);
        const D2 yd(y);
        const D2 f = select(_mm_cmpgt_pd(yd.v, level.v), level * yd - c,
                            select(_mm_cmplt_pd(yd.v, minusLevel.v), minusLevel * yd - c, D2(0.5) * yd * yd));
        const D2 d = yd - st.in;
        const D2 v = select(_mm_cmpge_pd(abs(d).v, _mm_set1_pd(1e-6)), (f - st.f) / d, D2(0.5) * (st.in + yd));
        st.in = yd;
        st.f = f;
        return min(max(v, minusLevel), level).ToFloat();
    }

    float32x2_k Process(const float32x2_k& y) noexcept
    {
        State st = Load();
        const lanes::F2 out = Step(st, lanes::F2(y));
        Save(st);
        return out.Frame();
    }
};

} // namespace plumo::DualvaneSpace
