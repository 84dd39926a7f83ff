/*
 * Converts rate position and sample rate into the phase step and smoothing poles, published as
 * targets that Latch takes over.
 */
#include "OrbiselLfo.h"

#include <cmath>

namespace plumo::OrbiselSpace {

void Lfo::Prepare(float sampleRate) noexcept
{
    const float T = 1.0f / sampleRate;
    mT.store(T, std::memory_order_relaxed);
    mC1 = std::exp(-314.15927f * T);
    SetRate(mPosition.load(std::memory_order_relaxed));
    Latch();
}

void Lfo::SetRate(float position) noexcept
{
    mPosition.store(position, std::memory_order_relaxed);
    const float T = mT.load(std::memory_order_relaxed);
    const float q = std::exp2(3.7004397f * position); // 13^r
    // hr runs from 0 to 1: position 0 gives q = 1 and hr = 0, position 1 gives q = 13 and hr = 1.
    const float hr = std::exp2(0.30837f * q - 0.30837f) * 0.083333336f - 0.083333336f;
    mIncrementTarget.store((14.537f * hr + 0.163f) * T, std::memory_order_relaxed);
    mC2Target.store(std::exp((-87.022118f * hr - 0.94247788f) * T), std::memory_order_relaxed);
}

} // namespace plumo::OrbiselSpace
