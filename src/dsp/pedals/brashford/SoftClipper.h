#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LanePair.h"

#include <cmath>

namespace plumo::BrashfordSpace {

// Diode-like soft clipper z / sqrt(1 + z^2) with first-order antiderivative
// anti-aliasing, written as the averaged form that stays finite when two
// consecutive inputs are equal. The drive d scales the input and 1/d the
// output, so small signals pass at unity.
class SoftClipper
{
public:
    void SetDrive(float drive, float invDrive) noexcept
    {
        d = drive;
        e = invDrive;
    }
    void Clear() noexcept
    {
        zp = float32x2_k{};
        fp = float32x2_k{};
    }

    // The clipper in registers for one block, a frame at a time, so that a
    // block loop can run it beside other sections; Save puts the state back.
    struct Run
    {
        explicit Run(const SoftClipper& c) noexcept : d(c.d), e(c.e), zp(c.zp), fp(c.fp) {}
        lanes::F2 Step(lanes::F2 x) noexcept
        {
            const lanes::F2 z = x * d;
            const lanes::F2 f(_mm_sqrt_ps((lanes::F2(1.0f) + z * z).v));
            const lanes::F2 y = e * (z + zp) / (f + fp);
            fp = f;
            zp = z;
            return y;
        }
        void Save(SoftClipper& c) const noexcept
        {
            zp.Store(c.zp);
            fp.Store(c.fp);
        }

        lanes::F2 d, e, zp, fp;
    };

    void Process(float32x2_k* io, unsigned n) noexcept
    {
        Run run(*this);
        for (unsigned i = 0; i < n; ++i)
            run.Step(lanes::F2(io[i])).Store(io[i]);
        run.Save(*this);
    }

private:
    float d = 7.182667f;
    float e = 0.13922405f;
    float32x2_k zp{}, fp{};
};

} // namespace plumo::BrashfordSpace
