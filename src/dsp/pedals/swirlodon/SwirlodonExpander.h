#pragma once

#include "blocks/LanePair.h"
#include "SwirlodonSA571.h"

namespace plumo::SwirlodonSpace {

// Expander half: high-passes its input, multiplies it by a gain that grows with
// the input's averaged level, and high-passes the result again.
class Expander final : public SA571
{
public:
    void Prepare(float sampleRate) noexcept;
    void Clear() override;
    void Process(float32x2_k* buffer, std::size_t n) override;

    // The section in registers for one block (see Compressor::Run).
    struct Run
    {
        explicit Run(const Expander& e) noexcept
            : twoG(2.0f * e.mG), k(e.mK), l1(e.mL1), l2(e.mL2), h(e.mH), z1(e.mZ1), z2(e.mZ2)
        {
        }
        lanes::F2 Step(lanes::F2 x) noexcept
        {
            using lanes::F2;
            const F2 d1 = l1 * (x - z1);
            const F2 e1 = z1 + d1;
            z1 = d1 + e1;
            const F2 l = x - e1;
            const F2 v = k * (F2(0.0001f) * lanes::abs(l) + h);
            h = twoG * v - h;
            const F2 o = (F2(1.4285715f) * v + F2(4.3714285f)) * l;
            const F2 d2 = l2 * (o - z2);
            const F2 e2 = z2 + d2;
            z2 = d2 + e2;
            return o - e2;
        }
        void Save(Expander& e) const noexcept
        {
            h.Store(e.mH);
            z1.Store(e.mZ1);
            z2.Store(e.mZ2);
        }
        lanes::F2 twoG, k, l1, l2, h, z1, z2;
    };

private:
    float32x2_k mH{};
    float mG = 0.0f; // averaging capacitor conductance, 4.4 uF
    float mK = 0.0f;
    float mL1 = 0.0f;
    float mL2 = 0.0f;
    float32x2_k mZ1{};
    float32x2_k mZ2{};
};

} // namespace plumo::SwirlodonSpace
