/*
 * Derives the coefficients from the sample period and then clears the state, so a redesign starts
 * from silence; b2 = -b0 blocks 0 Hz.
 */
#include "OrbiselBandPass.h"

namespace plumo::OrbiselSpace {

void BandPass::Design(float sampleRate) noexcept
{
    const float T = 1.0f / sampleRate;
    const float A = 1.0f / ((200206.59f + 10010000.0f * T) * T + 0.132f);
    b0 = 200000.0f * T * A;
    b1 = 0.0f;
    b2 = -200000.0f * T * A;
    a1 = A * (20020000.0f * T * T - 0.264f);
    a2 = A * (T * (10010000.0f * T - 200206.59f) + 0.132f);
    Clear();
}

} // namespace plumo::OrbiselSpace
