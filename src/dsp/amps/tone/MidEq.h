#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LinearRamp.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace plumo {

// Mid-band boost/cut section: a frequency pot p and a level pot q in an
// op-amp network with two capacitors, discretised with the trapezoidal rule.
// Components supplies the resistances RA and RB of the frequency branch (RA -
// RB p ohms) and the capacitor values C0, C1 (farads). The owner sets the
// capacitor terms (via SetSampleRate), the pot targets (0 to 1) and clears the
// states.
template <typename Frame, typename Components, bool LimitOutput>
class MidEq
{
public:
    using Pots = CoefficientRamp<2>;

    MidEq()
    {
        pots.onChange = [this](const Pots::Values& v) { UpdateCoefficients(v[0], v[1]); };
    }
    MidEq(const MidEq&) = delete;
    MidEq& operator=(const MidEq&) = delete;

    // Pot targets: p the frequency pot, q the level pot.
    std::atomic<float> freqTarget{ 0.5f };
    std::atomic<float> levelTarget{ 0.5f };
    float k0 = 0.0f;
    float k1 = 0.0f;
    Frame s1{}, s2{};
    float ax = -1.0f, a1 = 0.0f, a2 = 0.0f, bx = 0.0f, by = 0.0f, b2 = 0.0f;
    Pots pots;

    void SetSampleRate(float fs) noexcept
    {
        k0 = Components::C0 * fs;
        k1 = Components::C1 * fs;
    }

    void UpdateCoefficients(float p, float q) noexcept
    {
        const float Ga = 1.0f / (Components::RA - Components::RB * p);
        const float G1 = 1.0f / (99998.0f * q + 1.0f);
        const float Gb = 1.0f / (99999.0f - 99998.0f * q);
        const float S = G1 + Gb;
        const float common = k0 * k1 * S + (S + k1) * (Ga * Ga);
        const float D = Ga * (2.0f * k1 * G1 + k0 * (S + k1)) + common;
        const float N1 = Ga * (2.0f * k1 * Gb + k0 * (S + k1)) + common;
        const float N3 = 2.0f * (k1 * (S + Ga) + S * Ga);
        ax = -N1 / D;
        a1 = N3 / D;
        a2 = -2.0f * S * Ga / D;
        bx = (G1 - Gb) * Ga / N3;
        by = -bx;
        b2 = 2.0f * (S + Ga) / N3;
    }

    Pots::Values Targets() const noexcept
    {
        return { freqTarget.load(std::memory_order_relaxed), levelTarget.load(std::memory_order_relaxed) };
    }

    // Ramps at their targets, coefficients to match.
    void Snap() { pots.Snap(Targets()); }
    void ClearState() noexcept { s1 = s2 = Frame{}; }

    void Process(Frame* buffer, std::uint64_t n)
    {
        pots.StartBlock(Targets());
        const Frame lo(-15.0f), hi(15.0f);
        for (std::uint64_t i = 0; i < n; ++i)
        {
            pots.Tick();
            const Frame x = buffer[i];
            Frame u = x * ax + s1 * a1 + s2 * a2;
            if constexpr (LimitOutput)
                u = min(max(u, lo), hi);
            s1 = (u * 0.5f + x * 0.5f) * (2.0f * k0) - s1;
            s2 = (u * by + x * bx + s2 * b2) * (2.0f * k1) - s2;
            buffer[i] = u;
        }
    }
};

} // namespace plumo
