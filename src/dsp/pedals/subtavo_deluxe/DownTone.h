#pragma once

#include "Float32x2.h"

#include <emmintrin.h>
#include <limits>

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
        mD = std::numeric_limits<float>::quiet_NaN();
    }

    void Clear() noexcept { s1 = s2 = s3 = float32x2_k{}; }

    float32x2_k Process(const float32x2_k& o, float d) noexcept
    {
        // The pot's terms, kept while d rests.
        if (!(d == mD))
            Design_(d);
        const float kIn = 5e-5f;
        const float gd = mGd, b0 = mB0, b1 = mB1;
        const __m128 S1 = load(s1), S2 = load(s2), S3 = load(s3), O = load(o);
        const __m128 b3 = _mm_add_ps(_mm_mul_ps(S3, _mm_set1_ps(mGdC2)), _mm_mul_ps(S2, _mm_set1_ps(mGdC3)));
        const __m128 v1 = _mm_div_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(gd), b3),
                                                _mm_mul_ps(_mm_set1_ps(b1), _mm_add_ps(_mm_mul_ps(_mm_set1_ps(kIn), O), S1))),
                                     _mm_set1_ps(mDen));
        const __m128 c3v = _mm_set1_ps(c3);
        const __m128 v2 = _mm_div_ps(
            _mm_add_ps(_mm_mul_ps(_mm_sub_ps(_mm_mul_ps(c3v, v1), S3), _mm_set1_ps(gd)), _mm_mul_ps(c3v, S2)),
            _mm_set1_ps(b1));
        const __m128 v = _mm_sub_ps(_mm_div_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(b0), v1), b3), _mm_set1_ps(b1)), v2);
        store(s1, _mm_sub_ps(_mm_mul_ps(v1, _mm_set1_ps(2.0f * c1)), S1));
        store(s2, _mm_sub_ps(_mm_mul_ps(v2, _mm_set1_ps(2.0f * c2)), S2));
        store(s3, _mm_sub_ps(_mm_mul_ps(v, _mm_set1_ps(2.0f * c3)), S3));
        float32x2_k out;
        store(out, v);
        return out;
    }

private:
    static __m128 load(const float32x2_k& f) noexcept
    {
        return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(f.v)));
    }
    static void store(float32x2_k& f, __m128 v) noexcept { _mm_storel_pi(reinterpret_cast<__m64*>(f.v), v); }

    void Design_(float d) noexcept
    {
        const float kIn = 5e-5f;
        const float rho = 110000.0f - 100000.0f * d;
        mGd = 1.0f / rho;
        const float bz = (mGd + c2) * c3;
        mB0 = (mGd + c3) * mGd;
        mB1 = mB0 + bz;
        mDen = bz * mGd + (c1 + kIn) * mB1;
        mGdC2 = mGd + c2;
        mGdC3 = mGd + c3;
        mD = d;
    }

    float mD = std::numeric_limits<float>::quiet_NaN(); // the d of the terms below (NaN: none yet)
    float mGd = 0.0f, mB0 = 0.0f, mB1 = 0.0f, mDen = 0.0f, mGdC2 = 0.0f, mGdC3 = 0.0f;
};

} // namespace plumo::SubtavoDlxSpace
