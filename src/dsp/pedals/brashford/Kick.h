#pragma once

#include "../../Float32x2.h"
#include "../../LinearRamp.h"

#include <atomic>

namespace plumo::BrashfordSpace {

// Post-clipper filter stage. The Kick switch glides a 100 kOhm leg into the
// network and raises the stage's output gain by about 1.5 dB.
class Kick
{
public:
    Kick();
    Kick(const Kick&) = delete;
    Kick& operator=(const Kick&) = delete;

    void SetTarget(float k) noexcept { mTarget.store(k, std::memory_order_relaxed); }

    void Prepare(float sampleRate) noexcept;
    void Clear() noexcept;
    void Snap();
    void Process(float32x2_k* io, unsigned n);

    float OutputGain() const noexcept { return mOutGain; }

private:
    void UpdateCoefficients_(float k) noexcept;

    std::atomic<float> mTarget{ 0.0f };
    float gA = 2e-9f;
    float gB = 2e-9f;
    float32x2_k s1{}, s2{};
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f, a4 = 0.0f, a5 = 0.0f, a6 = 0.0f, a7 = 0.0f, a8 = 0.0f, a9 = 0.0f;
    float mOutGain = 1.0f;
    CoefficientRamp<1> mRamp;
};

} // namespace plumo::BrashfordSpace
