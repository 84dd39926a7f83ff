#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LanePair.h"

#include <cstddef>

namespace plumo::SwirlodonSpace {

// Third-order active low-pass around the delay line: the anti-aliasing filter
// before it and the reconstruction filter after it. Three capacitors as
// trapezoidal companions; unity gain at 0 Hz.
class ActiveLowPass
{
public:
    void DesignAntiAlias(float sampleRate) noexcept;
    void DesignReconstruction(float sampleRate) noexcept;
    void Clear() noexcept { mS1 = mS2 = mS3 = float32x2_k{}; }
    void Process(float32x2_k* buffer, std::size_t n) noexcept; // in place

    // The filter in registers for one block, a frame at a time, so that a
    // block loop can run it beside other sections; Save puts the state back.
    struct Run
    {
        explicit Run(const ActiveLowPass& f) noexcept
            : twoG1(2.0f * f.mG1), twoG2(2.0f * f.mG2), twoG3(2.0f * f.mG3), a0(f.mA[0]), a1(f.mA[1]),
              a2(f.mA[2]), a3(f.mA[3]), b0(f.mB[0]), b1(f.mB[1]), b2(f.mB[2]), b3(f.mB[3]), c0(f.mC[0]),
              c1(f.mC[1]), c2(f.mC[2]), c3(f.mC[3]), s1(f.mS1), s2(f.mS2), s3(f.mS3)
        {
        }
        lanes::F2 Step(lanes::F2 x) noexcept
        {
            const lanes::F2 y = x * a0 + s1 * a1 + s2 * a2 + s3 * a3;
            const lanes::F2 n1 = (y * b0 + x * b1 + s1 * b2 + s2 * b3) * twoG1 - s1;
            const lanes::F2 n2 = (x * c0 + s1 * c1 + s2 * c2 + s3 * c3) * twoG2 - s2;
            s3 = y * twoG3 - s3;
            s1 = n1;
            s2 = n2;
            return y;
        }
        void Save(ActiveLowPass& f) const noexcept
        {
            s1.Store(f.mS1);
            s2.Store(f.mS2);
            s3.Store(f.mS3);
        }
        lanes::F2 twoG1, twoG2, twoG3, a0, a1, a2, a3, b0, b1, b2, b3, c0, c1, c2, c3, s1, s2, s3;
    };

private:
    float mG1 = 0.0f, mG2 = 0.0f, mG3 = 0.0f;
    float mA[4] = {}, mB[4] = {}, mC[4] = {};
    float32x2_k mS1{}, mS2{}, mS3{};
};

} // namespace plumo::SwirlodonSpace
