#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LinearRamp.h"

#include <atomic>
#include <cstdint>

namespace plumo {

// Bass and treble tone stack: a treble pot p and a bass pot q around an
// inverting stage with three capacitors, discretised with the trapezoidal
// rule. Components names the capacitor values C0, C1, C2 (farads); the network
// itself is the same for every set. The owner sets the capacitor terms (via
// SetSampleRate), the pot targets (0 to 1) and clears the states.
template <typename Frame, typename Components>
class Baxandall
{
public:
    using Pots = CoefficientRamp<2>;

    Baxandall()
    {
        pots.onChange = [this](const Pots::Values& v) { UpdateCoefficients(v[0], v[1]); };
    }
    Baxandall(const Baxandall&) = delete;
    Baxandall& operator=(const Baxandall&) = delete;

    std::atomic<float> trebleTarget{ 0.5f };
    std::atomic<float> bassTarget{ 0.5f };
    float k0 = 0.0f, k1 = 0.0f, k2 = 0.0f;
    Frame s1{}, s2{}, s3{};
    float c0 = 0.0f, c1 = 0.0f, c2 = 0.0f, c3 = 0.0f;
    float e = 0.0f, d0 = 0.0f, d1 = 0.0f, d2 = 0.0f, d3 = 0.0f;
    float f1 = 0.0f, f2 = 0.0f, f3 = 0.0f;
    Pots pots;

    void SetSampleRate(float fs) noexcept
    {
        k0 = Components::C0 * fs;
        k1 = Components::C1 * fs;
        k2 = Components::C2 * fs;
    }

    void UpdateCoefficients(float p, float q) noexcept
    {
        // The pots use 98.5 % of their travel.
        const float P = 0.985f * p;
        const float Q = 0.985f * q;
        const float u = P * (1.0f - P);
        const float v = Q * (1.0f - Q);

        const float A = 110000.0f - 100000.0f * Q;
        const float H = A + 1e9f * k0;
        const float B = 2e9f + 1e10f * v + 1e9f * Q;
        const float C = 3.5e9f + 1e10f * v;
        const float E = 5e13f + 2e14f * v;
        const float G = C + E * k0;

        const float D2 = 1.0f + 1e5f * u * k1;
        const float W = k2 * D2 + (1.0f - P) * k1;
        const float D0 = -(H * D2 + G * W);

        c0 = ((10000.0f + 100000.0f * Q + 1e9f * k0) * D2 + P * k1 * G) / D0;
        c1 = -1e9f * (1.0f - 2.0f * Q) * D2 / D0;
        c2 = -G / D0;
        c3 = G * D2 / D0;

        const float HD2 = H * D2;
        e = B * W / HD2;
        d0 = (1e5f * D2 + P * k1 * B) / HD2;
        d1 = 1e9f / H;
        d2 = -B / HD2;
        d3 = B / H;

        f1 = (1.0f - P) / D2;
        f2 = P / D2;
        f3 = 1e5f * u / D2;
    }

    Pots::Values Targets() const noexcept
    {
        return { trebleTarget.load(std::memory_order_relaxed), bassTarget.load(std::memory_order_relaxed) };
    }

    void Snap() { pots.Snap(Targets()); }
    void ClearState() noexcept { s1 = s2 = s3 = Frame{}; }

    void Process(Frame* buffer, std::uint64_t n)
    {
        pots.StartBlock(Targets());
        for (std::uint64_t i = 0; i < n; ++i)
        {
            pots.Tick();
            const Frame x = buffer[i];
            const Frame y = x * c0 + s1 * c1 + s2 * c2 + s3 * c3;
            s1 = (y * e + x * d0 + s1 * d1 + s2 * d2 + s3 * d3) * (2.0f * k0) - s1;
            s2 = (y * f1 + x * f2 + s2 * f3) * (2.0f * k1) - s2;
            s3 = y * (-2.0f * k2) - s3;
            buffer[i] = y;
        }
    }
};

} // namespace plumo
