#pragma once

#include "../../DspLaws.h"
#include "../../Float32x2.h"

namespace plumo::GrindelSpace {

// Two-capacitor tone network (9.4 nF each) around a 100 kOhm tone pot and a
// 33.2 kOhm resistor. Flat at half the input at the middle position; lower
// positions cut treble, higher ones cut bass.
class ToneNetwork
{
public:
    void Prepare(float sampleRate) noexcept
    {
        g1 = 9.4e-9f * sampleRate;
        g2 = 9.4e-9f * sampleRate;
        Update(position);
    }

    void Update(float tone) noexcept
    {
        position = clampPot(tone);
        const float g = g1;
        const float r = 100000.0f * position;
        const float e = 100000.0f - r;
        const float h = g + 3.0120482e-05f;
        const float den = 100000.0f * h + 2.0f;
        c0 = (g * r + 1.0f + e / 33200.0f) / den;
        c2 = -(1.0f + h * r) / (den * h);
        c3 = (1.0f + h * e) / (den * h);
        const float he = 1.0f + h * e;
        d0 = g * e / he;
        d1 = 1.0f / he;
        ep = -e / he;
        const float hr = 1.0f + h * r;
        f0 = 3.0120482f * position / hr;
        f1 = 1.0f / hr;
        f3 = r / hr;
    }

    void Clear() noexcept
    {
        s1 = float32x2_k{};
        s2 = float32x2_k{};
    }

    float32x2_k Process(const float32x2_k& x) noexcept
    {
        const float32x2_k y = x * c0 + s1 * c2 + s2 * c3;
        s1 = (x - (x * d0 + y * d1 + s1 * ep)) * (2.0f * g1) - s1;
        s2 = (x * f0 + y * f1 + s2 * f3) * (2.0f * g2) - s2;
        return y;
    }

    float Position() const noexcept { return position; }

private:
    float position = 0.5f;
    float g1 = 9.4e-9f;
    float g2 = 9.4e-9f;
    float c0 = 0.0f, c2 = 0.0f, c3 = 0.0f, d0 = 0.0f, d1 = 0.0f, ep = 0.0f, f0 = 0.0f, f1 = 0.0f, f3 = 0.0f;
    float32x2_k s1{}, s2{};
};

} // namespace plumo::GrindelSpace
