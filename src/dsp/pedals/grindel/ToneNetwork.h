#pragma once

#include "blocks/DspLaws.h"
#include "blocks/Float32x2.h"
#include "blocks/LanePair.h"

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

        // The state updates with y substituted, their coefficients formed in
        // double from the ones above: each new state is three products of x,
        // s1 and s2 instead of a chain of eight operations behind y. Agrees
        // with the updates through y within rounding.
        const double G1 = 2.0 * double(g1), G2 = 2.0 * double(g2);
        const double C0 = c0, C2 = c2, C3 = c3;
        a0 = float(G1 * (1.0 - double(d0) - double(d1) * C0));
        a1 = float(-G1 * (double(d1) * C2 + double(ep)) - 1.0);
        a2 = float(-G1 * double(d1) * C3);
        b0 = float(G2 * (double(f0) + double(f1) * C0));
        b1 = float(G2 * double(f1) * C2);
        b2 = float(G2 * (double(f1) * C3 + double(f3)) - 1.0);
    }

    void Clear() noexcept
    {
        s1 = float32x2_k{};
        s2 = float32x2_k{};
    }

    float32x2_k Process(const float32x2_k& x) noexcept
    {
        const float32x2_k y = x * c0 + s1 * c2 + s2 * c3;
        const float32x2_k n1 = x * a0 + s1 * a1 + s2 * a2;
        s2 = x * b0 + s1 * b1 + s2 * b2;
        s1 = n1;
        return y;
    }

    float Position() const noexcept { return position; }

    // The network in registers for a run of frames, both lanes in one
    // register; the same operations as Process. Save puts the state back.
    struct Run
    {
        explicit Run(const ToneNetwork& t) noexcept
            : c0(t.c0), c2(t.c2), c3(t.c3), a0(t.a0), a1(t.a1), a2(t.a2), b0(t.b0), b1(t.b1), b2(t.b2), s1(t.s1),
              s2(t.s2)
        {
        }
        lanes::F2 Step(lanes::F2 x) noexcept
        {
            const lanes::F2 y = x * c0 + s1 * c2 + s2 * c3;
            const lanes::F2 n1 = x * a0 + s1 * a1 + s2 * a2;
            s2 = x * b0 + s1 * b1 + s2 * b2;
            s1 = n1;
            return y;
        }
        void Save(ToneNetwork& t) const noexcept
        {
            s1.Store(t.s1);
            s2.Store(t.s2);
        }
        lanes::F2 c0, c2, c3, a0, a1, a2, b0, b1, b2, s1, s2;
    };

private:
    float position = 0.5f;
    float g1 = 9.4e-9f;
    float g2 = 9.4e-9f;
    float c0 = 0.0f, c2 = 0.0f, c3 = 0.0f, d0 = 0.0f, d1 = 0.0f, ep = 0.0f, f0 = 0.0f, f1 = 0.0f, f3 = 0.0f;
    float a0 = 0.0f, a1 = 0.0f, a2 = 0.0f, b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
    float32x2_k s1{}, s2{};
};

} // namespace plumo::GrindelSpace
