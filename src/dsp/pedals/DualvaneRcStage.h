#pragma once

#include "../Float32x2.h"

namespace plumo::DualvaneSpace {

// Trapezoidal RC low-pass: resistance R in series, capacitor to ground.
struct RcStage
{
    float c = 0.0f; // capacitance times the rate
    float32x2_k s{};

    void Prepare(float sampleRate, float capacitance) noexcept { c = sampleRate * capacitance; }
    void Clear() noexcept { s = float32x2_k{}; }

    float32x2_k Process(const float32x2_k& u, float r) noexcept
    {
        const float den = c * r + 1.0f;
        float32x2_k v;
        for (int i = 0; i < 2; ++i)
        {
            v[i] = (r * s[i] + u[i]) / den;
            s[i] = 2.0f * c * v[i] - s[i];
        }
        return v;
    }
};

} // namespace plumo::DualvaneSpace
