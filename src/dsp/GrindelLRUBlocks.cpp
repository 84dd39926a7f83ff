/*
 * Runs audio one sample at a time through a stack of recurrent blocks with weights from an
 * LruNetworkTables. Process projects the sample onto a feature vector u, lets each block read its
 * state, update it and rewrite u, and ends with a dot product. UpdateParameters turns the
 * conditioning value into per-block gains and biases; they start at zero, so the activation adds
 * nothing until it has run.
 */
#include "GrindelLRUBlocks.h"

#include "LruMath.h"
#include "data/GrindelModel.h"

#include <cmath>

namespace plumo {

GrindelLRUBlocks::GrindelLRUBlocks() noexcept : GrindelLRUBlocks(GrindelModel::kTables) {}

// Keeps the address of the tables, which must outlive this object.
GrindelLRUBlocks::GrindelLRUBlocks(const LruNetworkTables& weights) noexcept : mWeights(&weights)
{
    for (int k = 0; k < kBlocks; ++k)
        for (int j = 0; j < F; ++j)
            mGain[k][j] = mBias[k][j] = 0.0f;
    Clear();
}

void GrindelLRUBlocks::Clear() noexcept
{
    for (int k = 0; k < kBlocks; ++k)
    {
        for (int r = 0; r < N; ++r)
            mState[k][r] = 0.0f;
        for (int j = 0; j < F; ++j)
            mPrevV[k][j] = mPrevRoot[k][j] = mPrevInput[k][j] = 0.0f;
    }
}

void GrindelLRUBlocks::UpdateParameters(float s) noexcept
{
    for (int k = 0; k < kBlocks; ++k)
    {
        const LruNetworkTables::Block& b = mWeights->blocks[k];
        for (int j = 0; j < F; ++j)
        {
            mGain[k][j] = s * b.gain_scale[j] + b.gain_offset[j];
            mBias[k][j] = s * b.bias_scale[j] + b.bias_offset[j];
        }
    }
}

// Built for the widest vectors the processor offers. Each output row keeps its
// own summation order and no multiply-add is fused, so every variant gives the
// same bits.
__attribute__((target_clones("avx512f", "avx2", "default")))
float GrindelLRUBlocks::Process(float x) noexcept
{
    const LruNetworkTables& w = *mWeights;

    alignas(16) float u[F];
    for (int j = 0; j < F; ++j)
        u[j] = x * w.w_in[j];

    for (int k = 0; k < kBlocks; ++k)
    {
        const LruNetworkTables::Block& b = w.blocks[k];
        float* state = mState[k];

        alignas(16) float v[F];
        // Read before the update below, so past inputs reach v through the state and the present
        // one through the direct weights.
        lru::MatVec<F, N>(b.c_matrix, state, v);
        if (k == 0)
            for (int j = 0; j < F; ++j)
                v[j] += x * b.direct[j];
        else
            for (int j = 0; j < F; ++j)
                v[j] += b.direct[j] * u[j];
        // Needs u as the block received it, so it must come before the loop that overwrites u.
        lru::UpdateState<N, F>(b.decay, b.input_gain, b.b_matrix, u, state);

        // Divided difference of the antiderivative sqrt(1 + v^2) between the
        // previous and the present pre-activation, in a form that stays finite
        // when both are equal.
        alignas(16) float a[F];
        float* p = mPrevV[k];
        float* q = mPrevRoot[k];
        for (int j = 0; j < F; ++j)
        {
            const float f = std::sqrt(1.0f + v[j] * v[j]);
            // With p = 0, q = 1 and v = 1 this gives 1 / 2.4142 = 0.4142, which is sqrt(2) - 1.
            // The root f is at least 1, so the denominator cannot be zero, even when Clear has set
            // q to 0.
            a[j] = (v[j] + p[j]) / (f + q[j]);
            p[j] = v[j];
            q[j] = f;
        }

        alignas(16) float h[F];
        lru::Affine<F, F>(b.tanh_to_output, a, h);
        float* r = mPrevInput[k];
        for (int j = 0; j < F; ++j)
        {
            // Averaging two successive inputs delays the residual by half a sample, in step with
            // the activation above.
            const float next = 0.5f * (u[j] + r[j]) + mGain[k][j] * h[j] + mBias[k][j];
            r[j] = u[j];
            u[j] = next;
        }
    }
    return lru::Dot<F>(w.w_out, u);
}

void GrindelLRUBlocks::Process(const float* x, const float* conditioning, float* y, int n) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        UpdateParameters(conditioning[i]);
        y[i] = Process(x[i]);
    }
}

} // namespace plumo
