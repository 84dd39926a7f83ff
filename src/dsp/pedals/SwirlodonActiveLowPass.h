#pragma once

#include "../Float32x2.h"

#include <cstddef>

namespace plumo::SwirlodonSpace {

// Third-order active low-pass around the delay line: the anti-aliasing filter
// before it and the reconstruction filter after it. Three capacitors as
// trapezoidal companions; unity gain at 0 Hz.
class ActiveLowPass
{
public:
    void DesignAntiAlias(float sampleRate) noexcept;
    void DesignReconstruction(float sampleRate) noexcept;
    void Clear() noexcept { mS1 = mS2 = mS3 = float32x2_k{}; }
    void Process(float32x2_k* buffer, std::size_t n) noexcept; // in place

private:
    float mG1 = 0.0f, mG2 = 0.0f, mG3 = 0.0f;
    float mA[4] = {}, mB[4] = {}, mC[4] = {};
    float32x2_k mS1{}, mS2{}, mS3{};
};

} // namespace plumo::SwirlodonSpace
