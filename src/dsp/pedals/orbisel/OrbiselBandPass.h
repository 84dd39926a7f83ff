#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LanePair.h"

namespace plumo::OrbiselSpace {

// Second-order input band-pass of the phaser (about 16 Hz to well above the
// audio band), transposed direct form II, one state pair per lane.
class BandPass
{
public:
    void Design(float sampleRate) noexcept;
    void Clear() noexcept
    {
        z1 = float32x2_k{};
        z2 = float32x2_k{};
    }

    float32x2_k Process(const float32x2_k& x) noexcept
    {
        const float32x2_k y = x * b0 + z1;
        z1 = x * b1 - y * a1 + z2;
        z2 = x * b2 - y * a2;
        return y;
    }

    // The same step with both lanes in one register and the states held by
    // the caller (Load at a block start, Save at its end).
    struct State
    {
        lanes::F2 z1, z2;
    };
    State Load() const noexcept { return { lanes::F2(z1), lanes::F2(z2) }; }
    void Save(const State& s) noexcept
    {
        s.z1.Store(z1);
        s.z2.Store(z2);
    }
    lanes::F2 Step(lanes::F2 x, State& s) const noexcept
    {
        const lanes::F2 y = x * lanes::F2(b0) + s.z1;
        s.z1 = x * lanes::F2(b1) - y * lanes::F2(a1) + s.z2;
        s.z2 = x * lanes::F2(b2) - y * lanes::F2(a2);
        return y;
    }

    float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;

private:
    float32x2_k z1{}, z2{};
};

} // namespace plumo::OrbiselSpace
