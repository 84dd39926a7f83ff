#pragma once

#include "../../Float32x2.h"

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

    void Process(float32x2_k* io, unsigned n) noexcept
    {
        for (unsigned i = 0; i < n; ++i)
        {
            const float32x2_k z = io[i] * d;
            float32x2_k y;
            for (int c = 0; c < 2; ++c)
            {
                const float f = std::sqrt(1.0f + z[c] * z[c]);
                y[c] = e * (z[c] + zp[c]) / (f + fp[c]);
                fp[c] = f;
            }
            zp = z;
            io[i] = y;
        }
    }

private:
    float d = 7.182667f;
    float e = 0.13922405f;
    float32x2_k zp{}, fp{};
};

} // namespace plumo::BrashfordSpace
