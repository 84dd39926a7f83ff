#pragma once

#include <cmath>

namespace plumo::lru {

// y = M x for an R x C column-major matrix, summed column by column so that
// the inner loop runs over contiguous rows (four-wide when R is a multiple of 4).
template <int R, int C>
inline void MatVec(const float* __restrict m, const float* __restrict x, float* __restrict y) noexcept
{
    for (int r = 0; r < R; ++r)
        y[r] = 0.0f;
    for (int c = 0; c < C; ++c)
    {
        const float xc = x[c];
        const float* col = m + c * R;
        for (int r = 0; r < R; ++r)
            y[r] += col[r] * xc;
    }
}

// y = M x + b where the bias b follows the R x C matrix in the same table.
template <int R, int C>
inline void Affine(const float* __restrict table, const float* __restrict x, float* __restrict y) noexcept
{
    MatVec<R, C>(table, x, y);
    const float* b = table + R * C;
    for (int r = 0; r < R; ++r)
        y[r] += b[r];
}

// x = lambda * x + gamma * (B u): the diagonal state update of one block.
template <int N, int F>
inline void UpdateState(const float* __restrict lambda, const float* __restrict gamma, const float* __restrict bm,
                        const float* __restrict u, float* __restrict x) noexcept
{
    alignas(16) float bu[N];
    MatVec<N, F>(bm, u, bu);
    for (int r = 0; r < N; ++r)
        x[r] = lambda[r] * x[r] + gamma[r] * bu[r];
}

template <int F>
inline float Dot(const float* __restrict a, const float* __restrict b) noexcept
{
    float s = 0.0f;
    for (int j = 0; j < F; ++j)
        s += a[j] * b[j];
    return s;
}

} // namespace plumo::lru
