/*
 * Filters stereo frames in place with a two-capacitor network whose response follows one pot.
 * SetSampleRate sets the capacitor terms, a pot change turns them into the c, P and R
 * coefficients, and Process applies these per frame. The states s1 and s2 last between blocks
 * until ClearState.
 */
#include "OstrelPostFilter.h"

namespace plumo::RZSpace {

OstrelPostFilter::OstrelPostFilter()
{
    // The callback holds this object's address, which a copied or moved filter would carry along
    // wrongly.
    pots.onChange = [this](const Pots::Values& v) { UpdateCoefficients(v[0]); };
}

// Leaves c, P and R as they were; they take up the new rate at the next UpdateCoefficients.
void OstrelPostFilter::SetSampleRate(float fs) noexcept
{
    kA = 9.4e-9f * fs;
    kB = 2e-9f * fs;
}

void OstrelPostFilter::UpdateCoefficients(float p) noexcept
{
    // The added 1 keeps the divisor above zero at p = 0, where G is 1; at p = 1 it is about 1e-5.
    const float G = 1.0f / (99998.0f * p + 1.0f);
    const float g = 5e-5f;
    const float S = g + G + kB;
    const float T = 2.0f * g + kA;
    const float g2 = g * g, g3 = g2 * g, g4 = g3 * g;
    const float kA2 = kA * kA;

    // A sum of positive terms for p in 0..1 and a positive rate, so the divisions below stay
    // finite.
    const float Da = g3 + g2 * G + 3.0f * g2 * kB + 2.0f * g * G * kB + g * kA * kB + kA * kB * G;
    const float TDa = T * Da;
    const float SDa = S * Da;

    c0 = (g3 + g2 * G + 3.0f * g2 * kB + g * kA * kB) / Da;
    c1 = g * S / Da;
    c2 = (g + G) * T / Da;

    P0 = -(g4 + g3 * G + 3.0f * g3 * kB - 2.0f * g2 * G * kB + g3 * kA + g2 * kA * G + 4.0f * g2 * kA * kB
           - g * kA * kB * G + g * kA2 * kB)
        / TDa;
    P1 = (g4 + g3 * G + 3.0f * g3 * kB + 2.0f * g2 * G * kB + g3 * kA + g2 * kA * G + 4.0f * g2 * kA * kB
          + 3.0f * g * kA * kB * G + g * kA2 * kB + kA2 * kB * G)
        / TDa;
    P2 = (-g3 - g2 * G + g2 * kB + 2.0f * g * G * kB - g2 * kA - g * kA * G + kA * kB * G) / TDa;
    P3 = -(g + G) * T / Da;

    R0 = (g3 * G + g2 * G * G + g3 * kB + 2.0f * g2 * G * kB + 3.0f * g2 * kB * kB + g * kA * kB * kB) / SDa;
    R1 = -kB / S;
    R2 = g * S / Da;
    R3 = (3.0f * g3 + 5.0f * g2 * G + 2.0f * g * G * G + 5.0f * g2 * kB + 4.0f * g * G * kB + g2 * kA
          + 2.0f * g * kA * G + kA * G * G + 2.0f * g * kA * kB + 2.0f * kA * kB * G)
        / SDa;
}

void OstrelPostFilter::Snap() { pots.Snap({ pTarget.load(std::memory_order_relaxed) }); }

void OstrelPostFilter::ClearState() noexcept { s1 = s2 = float32x2_k{}; }

void OstrelPostFilter::Process(float32x2_k* buffer, std::uint64_t n)
{
    pots.StartBlock({ pTarget.load(std::memory_order_relaxed) });
    for (std::uint64_t i = 0; i < n; ++i)
    {
        // Must precede the output, so that a moving pot's coefficients apply to this frame.
        pots.Tick();
        const float32x2_k x = buffer[i];
        const float32x2_k y = x * c0 + s1 * c1 + s2 * c2;
        // Both capacitor voltages come from this frame's input and the
        // previous frame's states.
        const float32x2_k vA = x * P0 + y * P1 + s1 * P2 + s2 * P3;
        const float32x2_k vB = x * R0 + y * R1 + s1 * R2 + s2 * R3;
        s1 = vA * (2.0f * kA) - s1;
        s2 = vB * (2.0f * kB) - s2;
        buffer[i] = y;
    }
}

} // namespace plumo::RZSpace
