/*
 * Lowers the gain as the averaged output level rises, separately for each lane. Process derives
 * the level from the previous output, sets the gain from it, then high-passes the result and keeps
 * that for the next frame.
 */
#include "SwirlodonCompressor.h"

#include <cmath>

namespace plumo::SwirlodonSpace {

void Compressor::Prepare(float sampleRate) noexcept
{
    mFs = sampleRate;
    mG = 2e-6f * sampleRate;
    mK = 1.0f / (mG + 0.0001f);
    mW = 3.14159265f / sampleRate;
}

void Compressor::Clear()
{
    mS = mYp = mZ = float32x2_k{};
}

void Compressor::Process(float32x2_k* buffer, std::size_t n)
{
    const float twoG = 2.0f * mG;
    for (std::size_t i = 0; i < n; ++i)
    {
        for (int lane = 0; lane < 2; ++lane)
        {
            const float x = buffer[i][lane];
            // Using the last output avoids solving for y within its own gain. For a steady level v
            // settles at |y|; silence gives a gain of 0.7 / 3.06 = 0.229.
            const float v = mK * (0.0001f * std::fabs(mYp[lane]) + mS[lane]);
            mS[lane] = twoG * v - mS[lane];
            const float gain = 0.7f / (v + 3.06f);
            const float m = gain * x;
            // The corner is 10 Hz plus 4 Hz per unit of gain, about 10.9 Hz at rest.
            const float G = mW * (4.0f * gain + 10.0f);
            const float d = (m - mZ[lane]) * G / (G + 1.0f);
            const float l = mZ[lane] + d;
            mZ[lane] = d + l;
            const float y = m - l;
            mYp[lane] = y;
            buffer[i][lane] = y;
        }
    }
}

} // namespace plumo::SwirlodonSpace
