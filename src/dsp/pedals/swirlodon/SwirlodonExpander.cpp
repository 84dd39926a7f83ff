/*
 * Derives the expander's coefficients from the sample rate and steps a Run over each block; the
 * level comes from the current high-passed input, without feedback.
 */
#include "SwirlodonExpander.h"

#include <cmath>

namespace plumo::SwirlodonSpace {

void Expander::Prepare(float sampleRate) noexcept
{
    mG = 4.4e-6f * sampleRate;
    // The 0.0001 matches the rectifier's weight in Step, so a steady level averages to itself.
    mK = 1.0f / (mG + 0.0001f);
    mL1 = mL2 = std::tan(62.831856f / sampleRate); // 10 Hz
}

void Expander::Clear()
{
    mH = mZ1 = mZ2 = float32x2_k{};
}

void Expander::Process(float32x2_k* buffer, std::size_t n)
{
    Run run(*this);
    for (std::size_t i = 0; i < n; ++i)
        run.Step(lanes::F2(buffer[i])).Store(buffer[i]);
    run.Save(*this);
}

} // namespace plumo::SwirlodonSpace
