#pragma once

#include "../../Float32x2.h"
#include "../../LinearRamp.h"

#include <atomic>

namespace plumo::BrashfordSpace {

// Output volume stage: an inverting stage whose 100 kOhm volume pot sets the
// gain, with 200 pF across the feedback leg.
class Master
{
public:
    Master();
    Master(const Master&) = delete;
    Master& operator=(const Master&) = delete;

    void SetTarget(float position) noexcept { mTarget.store(position, std::memory_order_relaxed); }

    void Prepare(float sampleRate) noexcept;
    void Clear() noexcept { s = float32x2_k{}; }
    void Snap();
    void Process(float32x2_k* io, unsigned n);

private:
    void UpdateCoefficients_(float m) noexcept;

    CoefficientRamp<1> mRamp;
    float gM = 2e-10f;
    std::atomic<float> mTarget{ 0.5f };
    float32x2_k s{};
    float m0 = 0.0f, m1 = 0.0f;
};

} // namespace plumo::BrashfordSpace
