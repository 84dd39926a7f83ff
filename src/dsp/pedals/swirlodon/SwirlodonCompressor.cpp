/*
 * Derives the compressor's coefficients from the sample rate and steps a Run over each block; the
 * level is averaged from the previous output frame, a feedback loop.
 */
#include "SwirlodonCompressor.h"

#include <cmath>

namespace plumo::SwirlodonSpace {

void Compressor::Prepare(float sampleRate) noexcept
{
    mFs = sampleRate;
    mG = 2e-6f * sampleRate;
    // Step weights the rectified signal by the same 0.0001, so a steady level L settles at v = L.
    mK = 1.0f / (mG + 0.0001f);
    mW = 3.14159265f / sampleRate;
}

void Compressor::Clear()
{
    mS = mYp = mZ = float32x2_k{};
}

void Compressor::Process(float32x2_k* buffer, std::size_t n)
{
    Run run(*this);
    for (std::size_t i = 0; i < n; ++i)
        run.Step(lanes::F2(buffer[i])).Store(buffer[i]);
    run.Save(*this);
}

} // namespace plumo::SwirlodonSpace
