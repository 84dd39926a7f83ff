/*
 * Solves a clipping op-amp stage directly, without iteration, one channel at a time.
 * UpdateCoefficients reduces the network to a few factors when a pot moves; Process then finds the
 * unclipped output, limits it and feeds the limited value back into both capacitor states.
 */
#include "OstrelPreFilterNL.h"

#include <algorithm>

namespace plumo::RZSpace {

OstrelPreFilterNL::OstrelPreFilterNL()
{
    pots.onChange = [this](const Pots::Values& v) { UpdateCoefficients(v[0], v[1]); };
}

void OstrelPreFilterNL::SetSampleRate(float fs) noexcept
{
    k0 = 6.6e-11f * fs;
    k1 = 9.4e-7f * fs;
}

void OstrelPreFilterNL::UpdateCoefficients(float p, float q) noexcept
{
    const float Ga = 1.0f / (100000.0f * q + 2000.0f);
    const float Gb = 1.0f / (99998.0f * p + 4991.0f);
    // Gain lowers Rf as it raises the resistance behind Ga: q = 0.5 gives 60000 and 52000.
    const float Rf = 110000.0f - 100000.0f * q;
    const float G0 = 2.00400809e-5f;

    const float T9 = Ga + G0 + Gb;
    const float T12 = (Ga + G0) * Gb + k1 * T9;
    const float T15 = T12 / Rf;
    const float T17 = Ga * Gb;
    const float T21 = G0 * (k1 * Ga + T17) + k0 * T12;
    const float T23 = k1 * Ga * Gb + T21 + T15;

    ax = T15 / T23;
    av = T21 / T23;
    a1 = T12 / T23;
    a2 = T17 / T23;
    bx = T17 / T12;
    bv = G0 * Gb / T12;
    b2 = T9 / T12;
    // Solves v = -kOpenLoop * (u + av * v) for v. With av = 0.01 the result is about -100 per unit
    // of u.
    vGain = -kOpenLoop / (1.0f + kOpenLoop * av);
}

OstrelPreFilterNL::Pots::Values OstrelPreFilterNL::Targets() const noexcept
{
    return { pTarget.load(std::memory_order_relaxed), qTarget.load(std::memory_order_relaxed) };
}

void OstrelPreFilterNL::Snap() { pots.Snap(Targets()); }

void OstrelPreFilterNL::ClearState() noexcept
{
    s1[0] = s1[1] = 0.0f;
    s2[0] = s2[1] = 0.0f;
}

void OstrelPreFilterNL::Process(float32x2_k* buffer, std::uint64_t n, unsigned channels)
{
    pots.StartBlock(Targets());
    const unsigned active = std::min(channels, 2u);
    for (std::uint64_t i = 0; i < n; ++i)
    {
        pots.Tick();
        for (unsigned c = 0; c < active; ++c)
        {
            const float x = buffer[i][c];
            const float u = ax * x + a1 * s1[c] + a2 * s2[c];
            const float v = std::clamp(vGain * u, -15.0f, 15.0f);
            // Uses the clamped v, so the capacitors charge from the output the rails really allow.
            s1[c] = 2.0f * k0 * (u - v + av * v) - s1[c];
            s2[c] = 2.0f * k1 * (bx * x + bv * v + b2 * s2[c]) - s2[c];
            buffer[i][c] = v;
        }
        // Silent lanes keep their states untouched.
        for (unsigned c = active; c < 2; ++c)
            buffer[i][c] = 0.0f;
    }
}

} // namespace plumo::RZSpace
