#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LinearRamp.h"

#include <atomic>
#include <cstdint>

namespace plumo::RZSpace {

// Driven op-amp gain stage: gain pot q and drive pot p set the feedback and
// input networks around an op-amp with an open-loop gain of 1e6 and rails at
// +-15 V; two capacitors, discretised with the trapezoidal rule. Runs each
// channel as scalar code; lanes at or beyond the channel count are silenced.
class OstrelPreFilterNL
{
public:
    using Pots = CoefficientRamp<2>;

    OstrelPreFilterNL();
    OstrelPreFilterNL(const OstrelPreFilterNL&) = delete;
    OstrelPreFilterNL& operator=(const OstrelPreFilterNL&) = delete;

    // p = 1 - drive, q = gain.
    std::atomic<float> pTarget{ 1.0f };
    std::atomic<float> qTarget{ 0.5f };
    float k0 = 0.0f, k1 = 0.0f;
    static constexpr float kOpenLoop = 1e6f;

    float ax = 0.0f, av = 0.0f, a1 = 0.0f, a2 = 0.0f, bx = 0.0f, bv = 0.0f, b2 = 0.0f;
    float vGain = 0.0f; // op-amp output per unit of u, before the rails
    float s1[2] = { 0.0f, 0.0f };
    float s2[2] = { 0.0f, 0.0f };
    Pots pots;

    void SetSampleRate(float fs) noexcept;
    void UpdateCoefficients(float p, float q) noexcept;
    Pots::Values Targets() const noexcept;
    void Snap();
    void ClearState() noexcept;
    void Process(float32x2_k* buffer, std::uint64_t n, unsigned channels);
};

} // namespace plumo::RZSpace
