#pragma once

#include "blocks/Float32x2.h"

#include <cmath>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace plumo::GrindelSpace {

// Soft input shaper v / sqrt(1 + v^2) (v = 0.16 x) with first-order
// antiderivative anti-aliasing in its averaged form, scaled so that small
// signals pass with a gain of about 3.66.
class InputShaper
{
public:
    void Clear() noexcept
    {
        p = float32x2_k{};
        q = float32x2_k{};
    }

    float32x2_k Process(const float32x2_k& x) noexcept
    {
        float32x2_k s;
        for (int c = 0; c < 2; ++c)
        {
            const float v = 0.16f * x[c];
            const float f = std::sqrt(1.0f + v * v);
            s[c] = 22.888638f * (v + p[c]) / (f + q[c]);
            p[c] = v;
            q[c] = f;
        }
        return s;
    }

    // n frames: lane c of Process(x[i]) * gain[i] goes to laneN[i]. Only the
    // previous frame enters a frame's result, so four frames (two stereo pairs)
    // are shaped side by side with the very operations of Process.
    void Process(const float32x2_k* x, const float* gain, float* lane0, float* lane1, int n) noexcept
    {
        int i = 0;
#if defined(__SSE2__)
        if (n >= 4)
        {
            const __m128 k016 = _mm_set1_ps(0.16f);
            const __m128 one = _mm_set1_ps(1.0f);
            const __m128 scale = _mm_set1_ps(22.888638f);
            // The previous frame sits in the upper half.
            __m128 pv = _mm_setr_ps(0.0f, 0.0f, p[0], p[1]);
            __m128 pf = _mm_setr_ps(0.0f, 0.0f, q[0], q[1]);
            for (; i + 4 <= n; i += 4)
            {
                const __m128 va = _mm_mul_ps(k016, _mm_loadu_ps(x[i].v));
                const __m128 vb = _mm_mul_ps(k016, _mm_loadu_ps(x[i + 2].v));
                const __m128 fa = _mm_sqrt_ps(_mm_add_ps(one, _mm_mul_ps(va, va)));
                const __m128 fb = _mm_sqrt_ps(_mm_add_ps(one, _mm_mul_ps(vb, vb)));
                const __m128 pa = _mm_shuffle_ps(pv, va, _MM_SHUFFLE(1, 0, 3, 2));
                const __m128 qa = _mm_shuffle_ps(pf, fa, _MM_SHUFFLE(1, 0, 3, 2));
                const __m128 pb = _mm_shuffle_ps(va, vb, _MM_SHUFFLE(1, 0, 3, 2));
                const __m128 qb = _mm_shuffle_ps(fa, fb, _MM_SHUFFLE(1, 0, 3, 2));
                const __m128 g = _mm_loadu_ps(gain + i);
                const __m128 sa = _mm_mul_ps(
                    _mm_div_ps(_mm_mul_ps(scale, _mm_add_ps(va, pa)), _mm_add_ps(fa, qa)), _mm_unpacklo_ps(g, g));
                const __m128 sb = _mm_mul_ps(
                    _mm_div_ps(_mm_mul_ps(scale, _mm_add_ps(vb, pb)), _mm_add_ps(fb, qb)), _mm_unpackhi_ps(g, g));
                _mm_storeu_ps(lane0 + i, _mm_shuffle_ps(sa, sb, _MM_SHUFFLE(2, 0, 2, 0)));
                _mm_storeu_ps(lane1 + i, _mm_shuffle_ps(sa, sb, _MM_SHUFFLE(3, 1, 3, 1)));
                pv = vb;
                pf = fb;
            }
            alignas(16) float t[4];
            _mm_store_ps(t, pv);
            p = float32x2_k(t[2], t[3]);
            _mm_store_ps(t, pf);
            q = float32x2_k(t[2], t[3]);
        }
#endif
        for (; i < n; ++i)
        {
            const float32x2_k s = Process(x[i]) * gain[i];
            lane0[i] = s[0];
            lane1[i] = s[1];
        }
    }

private:
    float32x2_k p{}, q{};
};

} // namespace plumo::GrindelSpace
