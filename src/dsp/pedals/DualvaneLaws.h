#pragma once

#include <cmath>

namespace plumo::DualvaneSpace {

// Gain of the envelope detector for the Threshold knob t: an inverting stage
// of 200k + 100k t over the rest of a 100k pot plus 10k (-1.818 at 0, -30 at 1).
inline float detectorGain(float t) noexcept
{
    const double td = t;
    return static_cast<float>(-(200000.0 + 100000.0 * td) / ((100000.0 - 100000.0 * td) + 10000.0));
}

// Series resistance of a Velocity lag (4 uF): 110k at 0 (440 ms), 10k at 1 (40 ms).
inline float velocityResistance(float velocity) noexcept { return 110000.0f - 100000.0f * velocity; }

// Resistance of the up filter for the lagged envelope v: 4888 ohm at 0 to 15 ohm at 1.
inline float upResistance(float v) noexcept
{
    const float y = std::exp2(9.965784f * (1.0f - v));
    return 1000000.0f * y / (5.0f * y + 200000.0f) + 10.0f;
}

// Resistance of the down filter for the lagged envelope v: 15 ohm at 0 to 843 ohm at 1.
inline float downResistance(float v) noexcept
{
    const float x = std::exp2(9.965784f * v);
    return 5000.0f * x / (5.0f * x + 1000.0f) + 10.0f;
}

} // namespace plumo::DualvaneSpace
