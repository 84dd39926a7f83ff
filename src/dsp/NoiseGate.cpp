/*
 * Scales each stereo channel by a gain that follows the level of a separate detector signal.
 * SetIntensity turns one control into a gain floor and a sensitivity, handed to Process through
 * atomics. Prepare derives the envelope decays from the sample rate.
 */
#include "NoiseGate.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace plumo {

void NoiseGate::SetIntensity(float v) noexcept
{
    mIntensity.store(v, std::memory_order_relaxed);
    // At v = 0 the floor is about 1, so the signal passes whole; at 0.2 it is 0.25, and from 0.4
    // up it is 0.
    const float floor = v >= 0.4f ? 0.0f : std::max(0.0f, (v - 0.4f) * (v - 0.4f) * 6.2499995f);
    const float sensitivity =
        v >= 1.0f ? 0.041656494f : std::max(0.0f, (v - 1.0f) * (v - 1.0f) * 0.8333435f + 0.041656494f);
    mFloor.store(floor, std::memory_order_relaxed);
    mSensitivity.store(sensitivity, std::memory_order_relaxed);
}

void NoiseGate::Prepare(float sampleRate) noexcept
{
    const float inv = 1.0f / sampleRate;
    // Factors per sample: the first lets an envelope fall by about 590 dB in a second, the second
    // by about 215 dB.
    mDecays[0] = std::pow(10.0f, -29.5203247f * inv);
    mDecays[1] = std::pow(10.0f, -10.7597399f * inv);
}

void NoiseGate::Clear() noexcept
{
    std::fill(std::begin(mEnvelopes), std::end(mEnvelopes), 0.0f);
    mGains[0] = mGains[1] = 0.0f;
}

void NoiseGate::Process(const float32x2_k* detector, float32x2_k* io, unsigned n) noexcept
{
    for (unsigned j = 0; j < n; ++j)
    {
        const float sensitivity = mSensitivity.load(std::memory_order_relaxed) * 4096.0f;
        const float floor = mFloor.load(std::memory_order_relaxed);
        const float speed = mSpeed * 2.0f;
        for (unsigned c = 0; c < 2; ++c)
        {
            const float x = std::fabs(detector[j][c]);
            float& open = mEnvelopes[c];
            float& fast = mEnvelopes[2 + c];
            open = std::max(open * mDecays[0], x);
            fast = std::max(fast * mDecays[1], x);
            const float t = std::min(1.0f, sensitivity * open);
            // The lower bound keeps the gain moving when the detector is silent; the upper one
            // prevents overshoot.
            const float k = std::min(1.0f, std::max(9.1549009e-7f, speed * fast));
            mGains[c] = (t - mGains[c]) * k + mGains[c];
            io[j][c] = io[j][c] * std::min(1.0f, floor + mGains[c]);
        }
    }
}

} // namespace plumo
