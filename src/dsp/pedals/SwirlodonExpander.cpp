/*
 * Raises the gain with the averaged level of its own high-passed input, separately for each lane.
 * Unlike the compressor it measures the current frame, so no previous output is needed.
 */
#include "SwirlodonExpander.h"

#include <cmath>

namespace plumo::SwirlodonSpace {

void Expander::Prepare(float sampleRate) noexcept
{
    mG = 4.4e-6f * sampleRate;
    mK = 1.0f / (mG + 0.0001f);
    mL1 = mL2 = std::tan(62.831856f / sampleRate); // 10 Hz
}

void Expander::Clear()
{
    mH = mZ1 = mZ2 = float32x2_k{};
}

void Expander::Process(float32x2_k* buffer, std::size_t n)
{
    const float twoG = 2.0f * mG;
    for (std::size_t i = 0; i < n; ++i)
    {
        for (int lane = 0; lane < 2; ++lane)
        {
            const float x = buffer[i][lane];
            const float d1 = mL1 * (x - mZ1[lane]);
            const float e1 = mZ1[lane] + d1;
            mZ1[lane] = d1 + e1;
            // The level is taken after this high-pass, so a constant offset does not raise the
            // gain.
            const float l = x - e1;
            const float v = mK * (0.0001f * std::fabs(l) + mH[lane]);
            mH[lane] = twoG * v - mH[lane];
            // Equals (v + 3.06) / 0.7, the reciprocal of the compressor's gain at the same v: v =
            // 1 gives 5.8 here and 0.172 there. The averaging capacitors differ, so the two cancel
            // only for steady levels.
            const float o = (1.4285715f * v + 4.3714285f) * l;
            const float d2 = mL2 * (o - mZ2[lane]);
            const float e2 = mZ2[lane] + d2;
            mZ2[lane] = d2 + e2;
            buffer[i][lane] = o - e2;
        }
    }
}

} // namespace plumo::SwirlodonSpace
