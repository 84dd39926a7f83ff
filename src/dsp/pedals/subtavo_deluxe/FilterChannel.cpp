#include "FilterChannel.h"

#include "PitchShiftConst.h"

#include <algorithm>
#include <cmath>

namespace plumo::SubtavoDlxSpace {

void FilterChannel::Init(const float* coefs, float k) noexcept
{
    coefficients = coefs;
    allpassCoef = k;
    phaseIncrement = 4294967296.0f; // one octave: (2^(12/12) - 1) * 2^32
    Clear();
}

void FilterChannel::Clear() noexcept
{
    phase = 0;
    wasPositive = false;
    lockCount = 0;
    sinceCrossing = 0;
    smoothedPeriod = 0.0f;
    activePeriod = 0.0f;
    for (float& s : sectionState)
        s = 0.0f;
    allpassIn = 0.0f;
    allpassOut = 0.0f;
}

void FilterChannel::OnRisingCrossing(std::uint32_t m, std::uint8_t& lockCount, float& smoothedPeriod,
                                     float& activePeriod) noexcept
{
    if (smoothedPeriod > 300.0f)
        lockCount = static_cast<std::uint8_t>(lockCount + 2);
    else if (smoothedPeriod > 5.0f)
        lockCount = static_cast<std::uint8_t>(lockCount + 1);
    const float measured = static_cast<float>(m);
    const float b = smoothedPeriod + 0.25f * (measured - smoothedPeriod);
    smoothedPeriod = b;
    if (std::fabs(measured - b) > 0.15625f * b)
    {
        // A jump: start counting again, the oscillator keeps its rate.
        smoothedPeriod = measured;
        lockCount = 0;
    }
    else
    {
        if (lockCount >= 3)
            activePeriod = b;
        lockCount = std::min<std::uint8_t>(lockCount, 3);
    }
}

float FilterChannel::ProcessSample(float x) noexcept
{
    const float* p = coefficients;

    // Upper pole pair with the low-pass numerator.
    const float u = p[0] * x;
    const float y = sectionState[0] + u;
    sectionState[0] = p[1] * y + 2.0f * u + sectionState[1];
    sectionState[1] = p[2] * y + u;

    // Lower pole pair with the high-pass numerator: the band signal.
    const float v = p[3] * y;
    const float c = sectionState[2] + v;
    sectionState[2] = p[4] * c - 2.0f * v + sectionState[3];
    sectionState[3] = p[5] * c + v;

    // Quadrature copy.
    const float e = (c - allpassOut) * allpassCoef + allpassIn;
    allpassIn = c;
    allpassOut = e;

    // Oscillator from the phase before this sample's advance.
    const float sq = PitchShiftConst::CosLookup(phase - 1073741823u);
    const float cq = PitchShiftConst::CosLookup(phase);

    // Period of the band from its rising zero crossings.
    const bool positive = c > 0.0f;
    const bool rising = positive && !wasPositive;
    wasPositive = positive;
    const std::uint32_t m = sinceCrossing + 1;
    if (!rising)
    {
        sinceCrossing = m;
    }
    else
    {
        sinceCrossing = 0;
        OnRisingCrossing(m, lockCount, smoothedPeriod, activePeriod);
    }

    if (activePeriod != 0.0f)
    {
        // activePeriod stays above 4 (no lock below a period of 5), so the
        // quotient is well inside 64 bits before it wraps to the phase width.
        const float inc = phaseIncrement / activePeriod;
        phase += static_cast<std::uint32_t>(static_cast<std::uint64_t>(inc));
    }

    return c * sq + e * cq;
}

} // namespace plumo::SubtavoDlxSpace
