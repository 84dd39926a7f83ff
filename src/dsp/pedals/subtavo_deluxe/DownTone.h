#pragma once

#include "Float32x2.h"

namespace plumo::SubtavoDlxSpace {

// Third-order RC low-pass of the down voice, single precision, coefficients
// computed every frame from the ramped Down Filter value D. With the pot
// resistance rho = 110000 - 100000 D:
// H(s) = 1 / (1 + (0.00114 + 2e-8 rho) s + (2.82e-11 rho + 4.7e-16 rho^2) s^2 + 4.418e-19 rho^2 s^3),
// about 76 Hz (D = 0) to 150 Hz (D = 1) at -3 dB.
struct DownTone
{
    float c1 = 0.0f; // capacitor admittances fs * 94 nF, fs * 94 nF, fs * 20 nF
    float c2 = 0.0f;
    float c3 = 0.0f;
    float32x2_k s1{}, s2{}, s3{};

    void Prepare(float sampleRate) noexcept
    {
        c1 = c2 = sampleRate * 9.4e-8f;
        c3 = sampleRate * 2e-8f;
    }

    void Clear() noexcept { s1 = s2 = s3 = float32x2_k{}; }

    float32x2_k Process(const float32x2_k& o, float d) noexcept
    {
        const float kIn = 5e-5f;
        const float rho = 110000.0f - 100000.0f * d;
        const float gd = 1.0f / rho;
        const float bz = (gd + c2) * c3;
        const float b0 = (gd + c3) * gd;
        const float b1 = b0 + bz;
        const float den = bz * gd + (c1 + kIn) * b1;
        const float32x2_k b3 = s3 * (gd + c2) + s2 * (gd + c3);
        float32x2_k v1, v2, v;
        for (unsigned lane = 0; lane < 2; ++lane)
        {
            v1[lane] = (gd * b3[lane] + b1 * (kIn * o[lane] + s1[lane])) / den;
            v2[lane] = ((c3 * v1[lane] - s3[lane]) * gd + c3 * s2[lane]) / b1;
            v[lane] = (b0 * v1[lane] + b3[lane]) / b1 - v2[lane];
        }
        s1 = v1 * (2.0f * c1) - s1;
        s2 = v2 * (2.0f * c2) - s2;
        s3 = v * (2.0f * c3) - s3;
        return v;
    }
};

} // namespace plumo::SubtavoDlxSpace
