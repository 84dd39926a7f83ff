#pragma once

#include <algorithm>
#include <cmath>

namespace plumo {

// Keeps a knob position away from an open or shorted potentiometer.
inline float clampPot(float x) noexcept { return std::min(std::max(x, 0.0001f), 0.9999f); }

// A centred tone knob (-1 to 1) as a pot position (0 to 1).
inline float toneKnobToPot(float value) noexcept { return std::clamp(0.5f * value + 0.5f, 0.0f, 1.0f); }

// A switch value as 0 or 1 (rounded to the nearest integer, ties to even).
inline float switchOn(float value) noexcept { return std::nearbyint(value) != 0.0f ? 1.0f : 0.0f; }

// Per-frame decay factor that takes a level down by 60 dB in timeMs.
inline float decayFactorForTime(float timeMs, float sampleRate) noexcept
{
    return std::pow(10.0f, -3000.0f / (timeMs * sampleRate));
}

// Per-frame decay factor written as 10^(-K / fs).
inline float decayFactorForConstant(float k, float sampleRate) noexcept
{
    return std::pow(10.0f, -k / sampleRate);
}

// Prewarped integrator gain tan(pi f / fs), given K = pi f.
inline float integratorGain(float k, float sampleRate) noexcept { return std::tan(k / sampleRate); }

} // namespace plumo
