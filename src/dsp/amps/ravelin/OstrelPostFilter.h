#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LinearRamp.h"

#include <atomic>
#include <cstdint>

namespace plumo::RZSpace {

// Drive-dependent filter after the soft limiter: one pot (1 - drive) in a
// two-capacitor network, discretised with the trapezoidal rule.
class OstrelPostFilter
{
public:
    using Pots = CoefficientRamp<1>;

    OstrelPostFilter();
    OstrelPostFilter(const OstrelPostFilter&) = delete;
    OstrelPostFilter& operator=(const OstrelPostFilter&) = delete;

    std::atomic<float> pTarget{ 1.0f };
    float kA = 0.0f, kB = 0.0f;
    float c0 = 0.0f, c1 = 0.0f, c2 = 0.0f;
    float P0 = 0.0f, P1 = 0.0f, P2 = 0.0f, P3 = 0.0f;
    float R0 = 0.0f, R1 = 0.0f, R2 = 0.0f, R3 = 0.0f;
    float32x2_k s1{}, s2{};
    Pots pots;

    void SetSampleRate(float fs) noexcept;
    void UpdateCoefficients(float p) noexcept;
    void Snap();
    void ClearState() noexcept;
    void Process(float32x2_k* buffer, std::uint64_t n);
};

} // namespace plumo::RZSpace
