#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LanePair.h"

namespace plumo::DualvaneSpace {

// One resonant low-pass of the envelope filter: three capacitors as
// trapezoidal companion terms around a variable conductance g. The input is
// a current; the output a voltage with unity gain to the input voltage in
// the bass.
struct FilterStage
{
    float c1 = 0.0f; // capacitances times the rate
    float c2 = 0.0f;
    float c3 = 0.0f;
    float32x2_k m{};
    float32x2_k l{};
    float32x2_k k{};

    void Prepare(float sampleRate) noexcept
    {
        c1 = sampleRate * 4.4e-8f;
        c2 = sampleRate * 9.4e-8f;
        c3 = sampleRate * 3e-11f;
    }

    void Clear() noexcept { m = l = k = float32x2_k{}; }

    // The rate's terms, fixed between prepare steps.
    struct Terms
    {
        lanes::F2 c1, c2, c2PlusC1, u, denFixed, minusTwoC1, twoC2, minusTwoC3;
    };
    Terms MakeTerms() const noexcept
    {
        const float u = c3 + 5e-6f;
        return { lanes::F2(c1),       lanes::F2(c2),         lanes::F2(c2 + c1),         lanes::F2(u),
                 lanes::F2(u * c2 + (u + c2) * c1), lanes::F2(-2.0f * c1), lanes::F2(2.0f * c2),
                 lanes::F2(-2.0f * c3) };
    }

    // The three companion states in registers.
    struct State
    {
        lanes::F2 m, l, k;
    };
    State Load() const noexcept { return { lanes::F2(m), lanes::F2(l), lanes::F2(k) }; }
    void Save(const State& st) noexcept
    {
        st.m.Store(m);
        st.l.Store(l);
        st.k.Store(k);
    }

    // One frame on both lanes.
    static lanes::F2 Step(const Terms& t, State& st, lanes::F2 xs, lanes::F2 g) noexcept
    {
        const lanes::F2 rs = t.c2PlusC1 + g;
        const lanes::F2 s = -((st.k + xs) * rs + (g + t.c2) * st.m + t.c1 * st.l) / (t.denFixed + t.u * g);
        const lanes::F2 x = (st.l - st.m + t.c2 * s) / rs;
        st.m = t.minusTwoC1 * x - st.m;
        st.l = t.twoC2 * (x - s) - st.l;
        st.k = t.minusTwoC3 * s - st.k;
        return s;
    }

    float32x2_k Process(const float32x2_k& xs, const float32x2_k& g) noexcept
    {
        State st = Load();
        const lanes::F2 s = Step(MakeTerms(), st, lanes::F2(xs), lanes::F2(g));
        Save(st);
        return s.Frame();
    }
};

} // namespace plumo::DualvaneSpace
