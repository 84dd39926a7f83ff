/*
 * Maps the rate knob to per-sample oscillator coefficients; Prepare sets the sample period before
 * SetRate, which scales by it.
 */
#include "OrbiselLfo.h"

#include <cmath>

namespace plumo::OrbiselSpace {

void Lfo::Prepare(float sampleRate) noexcept
{
    mT = 1.0f / sampleRate;
    mC1 = std::exp(-314.15927f * mT);
    SetRate(mPosition);
}

void Lfo::SetRate(float position) noexcept
{
    mPosition = position;
    const float q = std::exp2(3.7004397f * position); // 13^r
    // hr goes from 0 at position 0 to 1 at position 1, where q is 13, so the increment runs from
    // 0.163 to 14.7 per second.
    const float hr = std::exp2(0.30837f * q - 0.30837f) * 0.083333336f - 0.083333336f;
    mIncrement = (14.537f * hr + 0.163f) * mT;
    mC2 = std::exp((-87.022118f * hr - 0.94247788f) * mT);
}

} // namespace plumo::OrbiselSpace
