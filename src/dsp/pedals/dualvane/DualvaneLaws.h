#pragma once

#include "blocks/LanePair.h"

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

// The two laws above on four lanes at once, up in lanes 0-1 and down in lanes
// 2-3, bit for bit, with the exponentials taken apart so that a block can
// run them in a pass of their own: the exponents 9.965784 (1 - v) and
// 9.965784 v, and from their powers of two the conductances 1 / R.
inline lanes::F2 resistanceExponents(lanes::F2 v) noexcept
{
    const __m128 upLanes = _mm_castsi128_ps(_mm_set_epi32(0, 0, -1, -1));
    return lanes::F2(9.965784f) * lanes::select(upLanes, lanes::F2(1.0f) - v, v);
}

inline lanes::F2 conductancesFromPowers(lanes::F2 y) noexcept
{
    const lanes::F2 k1 = lanes::fromQuad(1000000.0f, 1000000.0f, 5000.0f, 5000.0f);
    const lanes::F2 k2 = lanes::fromQuad(200000.0f, 200000.0f, 1000.0f, 1000.0f);
    return lanes::F2(1.0f) / (k1 * y / (lanes::F2(5.0f) * y + k2) + lanes::F2(10.0f));
}

} // namespace plumo::DualvaneSpace
