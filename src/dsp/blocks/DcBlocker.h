/*
 * Removes DC from stereo frames: Design sets the coefficients from corner and rate, and Process
 * carries one state frame from call to call.
 */
#pragma once

#include "Float32x2.h"

#include <algorithm>
#include <cmath>

namespace plumo {

// Bilinear one-pole high-pass: y[n] = k (x[n] - x[n-1]) + p y[n-1].
struct DcBlocker
{
    float k = 0.5f;
    float negK = -0.5f;
    float p = 0.0f;
    float32x2_k s{};

    void Design(double cornerHz, double sampleRate) noexcept
    {
        const double pi = 3.14159265358979323846;
        const double w = 2.0 * pi * std::min(sampleRate * 0.5, cornerHz) / sampleRate;
        const double pole = std::cos(w) / (1.0 + std::sin(w));
        p = static_cast<float>(pole);
        // (1 + pole) / 2 gives unity gain at half the sample rate, where x[n] - x[n-1] is twice
        // the input.
        k = static_cast<float>(0.5 * pole + 0.5);
        negK = -k;
    }

    void Clear() noexcept { s = float32x2_k{}; }

    float32x2_k Process(const float32x2_k& x) noexcept
    {
        const float32x2_k y = x * k + s;
        s = y * p + x * negK;
        return y;
    }
};

} // namespace plumo
