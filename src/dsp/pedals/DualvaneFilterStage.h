#pragma once

#include "../Float32x2.h"

namespace plumo::DualvaneSpace {

// One resonant low-pass of the envelope filter: three capacitors as
// trapezoidal companion terms around a variable conductance g. The input is
// a current; the output a voltage with unity gain to the input voltage in
// the bass.
struct FilterStage
{
    float c1 = 0.0f; // capacitances times the rate
    float c2 = 0.0f;
    float c3 = 0.0f;
    float32x2_k m{};
    float32x2_k l{};
    float32x2_k k{};

    void Prepare(float sampleRate) noexcept
    {
        c1 = sampleRate * 4.4e-8f;
        c2 = sampleRate * 9.4e-8f;
        c3 = sampleRate * 3e-11f;
    }

    void Clear() noexcept { m = l = k = float32x2_k{}; }

    float32x2_k Process(const float32x2_k& xs, const float32x2_k& g) noexcept
    {
        float32x2_k out;
        const float u = c3 + 5e-6f;
        for (int c = 0; c < 2; ++c)
        {
            const float rs = c2 + c1 + g[c];
            const float s = -((k[c] + xs[c]) * rs + (g[c] + c2) * m[c] + c1 * l[c]) /
                            (u * c2 + (u + c2) * c1 + u * g[c]);
            const float x = (l[c] - m[c] + c2 * s) / rs;
            m[c] = -2.0f * c1 * x - m[c];
            l[c] = 2.0f * c2 * (x - s) - l[c];
            k[c] = -2.0f * c3 * s - k[c];
            out[c] = s;
        }
        return out;
    }
};

} // namespace plumo::DualvaneSpace
