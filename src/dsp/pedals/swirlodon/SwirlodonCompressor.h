#pragma once

#include "blocks/LanePair.h"
#include "SwirlodonSA571.h"

namespace plumo::SwirlodonSpace {

// Compressor half: gain 0.7 / (v + 3.06) from the averaged output level v,
// followed by a high-pass whose corner follows the gain.
class Compressor final : public SA571
{
public:
    void Prepare(float sampleRate) noexcept;
    void Clear() override;
    void Process(float32x2_k* buffer, std::size_t n) override;

    // The section in registers for one block, a frame at a time, so that a
    // block loop can run it beside other sections; Save puts the state back.
    struct Run
    {
        explicit Run(const Compressor& c) noexcept
            : twoG(2.0f * c.mG), k(c.mK), w(c.mW), s(c.mS), yp(c.mYp), z(c.mZ)
        {
        }
        lanes::F2 Step(lanes::F2 x) noexcept
        {
            using lanes::F2;
            const F2 v = k * (F2(0.0001f) * lanes::abs(yp) + s);
            s = twoG * v - s;
            const F2 gain = F2(0.7f) / (v + F2(3.06f));
            const F2 m = gain * x;
            const F2 G = w * (F2(4.0f) * gain + F2(10.0f));
            const F2 d = (m - z) * G / (G + F2(1.0f));
            const F2 l = z + d;
            z = d + l;
            yp = m - l;
            return yp;
        }
        void Save(Compressor& c) const noexcept
        {
            s.Store(c.mS);
            yp.Store(c.mYp);
            z.Store(c.mZ);
        }
        lanes::F2 twoG, k, w, s, yp, z;
    };

private:
    float32x2_k mS{};
    float mG = 0.0f;  // averaging capacitor conductance, 2 uF
    float mK = 0.0f;
    float mFs = 96000.0f;
    float mW = 0.0f;  // pi / fs
    float32x2_k mYp{};
    float32x2_k mZ{};
};

} // namespace plumo::SwirlodonSpace
