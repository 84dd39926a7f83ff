#pragma once

#include "blocks/Float32x2.h"

#include <atomic>

namespace plumo {

// Gate after the amplifier, keyed from the block's scaled input. The two lanes
// are gated independently.
class NoiseGate
{
public:
    // Program parameter 466; any thread.
    void SetIntensity(float v) noexcept;
    void Prepare(float sampleRate) noexcept;
    void Clear() noexcept;

    // Multiplies io in place by the gain the detector signal gives.
    void Process(const float32x2_k* detector, float32x2_k* io, unsigned n) noexcept;

    float GetFloor() const noexcept { return mFloor.load(std::memory_order_relaxed); }
    float GetSensitivity() const noexcept { return mSensitivity.load(std::memory_order_relaxed); }
    float GetGain(unsigned lane) const noexcept { return mGains[lane]; }

private:
    std::atomic<float> mIntensity{ 0.0f };
    std::atomic<float> mSensitivity{ 0.875f };
    float mSpeed = 1.0f;
    std::atomic<float> mFloor{ 1.0f };
    float mEnvelopes[4] = { 0, 0, 0, 0 }; // opening L, R; speed L, R
    float mDecays[2] = { 0, 0 };
    float mGains[2] = { 0, 0 };
};

} // namespace plumo
