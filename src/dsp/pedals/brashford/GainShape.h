#pragma once

#include "../../Float32x2.h"
#include "../../LinearRamp.h"

#include <atomic>

namespace plumo::BrashfordSpace {

// Inverting op-amp gain stage. The gain resistance Rg sits in the feedback
// path; the shape resistance Rs sets how much of the mid band the 940 nF leg
// lifts. The op-amp output saturates at the +-4.5 V rails.
class GainShape
{
public:
    GainShape();
    GainShape(const GainShape&) = delete;
    GainShape& operator=(const GainShape&) = delete;

    void SetGainResistance(float ohms) noexcept { mRg.store(ohms, std::memory_order_relaxed); }
    void SetShapeResistance(float ohms) noexcept { mRs.store(ohms, std::memory_order_relaxed); }

    void Prepare(float sampleRate) noexcept;
    void Clear() noexcept;
    void Snap();

    // Starts the ramps' block, then filters n frames in place.
    void Process(float32x2_k* io, unsigned n);

private:
    void UpdateCoefficients_(float rg, float rs) noexcept;

    float g1 = 6.6e-11f;
    float g2 = 9.4e-7f;
    float32x2_k s1{}, s2{};
    float cx = 0.0f, c1 = 0.0f, c2 = 0.0f, dy = 0.0f, d2 = 0.0f;
    CoefficientRamp<2> mRamp;
    std::atomic<float> mRg{ 50000.0f };
    std::atomic<float> mRs{ 5000.0f };
};

} // namespace plumo::BrashfordSpace
