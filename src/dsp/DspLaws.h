#pragma once

#include <algorithm>
#include <cmath>

namespace plumo {

// Keeps a knob position away from an open or shorted potentiometer.
inline float clampPot(float x) noexcept { return std::min(std::max(x, 0.0001f), 0.9999f); }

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
