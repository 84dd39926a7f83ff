#pragma once

#include <cstdint>

namespace plumo::SubtavoDlxSpace {

// One band of the octave-up filter bank, run at the bank rate. A band-pass of
// two sections isolates the band; a first-order all-pass gives the quadrature
// copy; the band's period is measured from its rising zero crossings, and an
// oscillator at the measured frequency moves the band up by single-sideband
// modulation.
struct FilterChannel
{
    std::uint32_t phase = 0;
    bool wasPositive = false;
    std::uint8_t lockCount = 0;
    std::uint32_t sinceCrossing = 0;
    float smoothedPeriod = 0.0f;
    float activePeriod = 0.0f;
    float allpassCoef = 0.0f;
    float phaseIncrement = 4294967296.0f;
    float sectionState[4] = { 0.0f, 0.0f, 0.0f, 0.0f }; // A: s1, s2; B: s1, s2
    const float* coefficients = nullptr;                 // p0..p5
    float allpassIn = 0.0f;
    float allpassOut = 0.0f;

    void Init(const float* coefs, float k) noexcept;
    void Clear() noexcept;
    float ProcessSample(float x) noexcept;

    // The period update at a rising crossing, m samples after the last one.
    static void OnRisingCrossing(std::uint32_t m, std::uint8_t& lockCount, float& smoothedPeriod,
                                 float& activePeriod) noexcept;
};

} // namespace plumo::SubtavoDlxSpace
