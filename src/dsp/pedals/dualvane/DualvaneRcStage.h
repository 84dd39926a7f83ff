#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LanePair.h"

namespace plumo::DualvaneSpace {

// Trapezoidal RC low-pass: resistance R in series, capacitor to ground.
struct RcStage
{
    float c = 0.0f; // capacitance times the rate
    float32x2_k s{};

    void Prepare(float sampleRate, float capacitance) noexcept { c = sampleRate * capacitance; }
    void Clear() noexcept { s = float32x2_k{}; }

    // Terms of one resistance, fixed while it is.
    struct Terms
    {
        lanes::F2 r, den, twoC;
    };
    Terms TermsFor(float r) const noexcept { return { lanes::F2(r), lanes::F2(c * r + 1.0f), lanes::F2(2.0f * c) }; }

    // One frame on both lanes with the state in a register.
    static lanes::F2 Step(const Terms& t, lanes::F2 u, lanes::F2& state) noexcept
    {
        const lanes::F2 v = (t.r * state + u) / t.den;
        state = t.twoC * v - state;
        return v;
    }

    float32x2_k Process(const float32x2_k& u, float r) noexcept
    {
        lanes::F2 state(s);
        const lanes::F2 v = Step(TermsFor(r), lanes::F2(u), state);
        state.Store(s);
        return v.Frame();
    }
};

} // namespace plumo::DualvaneSpace
