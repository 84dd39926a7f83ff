/*
 * Runs a signal one sample at a time through a residual stack. The input is spread over the
 * feature vector u, each block adds its perceptron's output to u, and w_out reduces u to the
 * output sample. The block states carry over between calls, so frames must arrive in order and one
 * object serves one signal.
 */
#include "WN380LRUBlocks.h"

#include "LruMath.h"
#include "data/WN380Model.h"

#include <cmath>

namespace plumo {

WN380LRUBlocks::WN380LRUBlocks() noexcept : WN380LRUBlocks(WN380Model::kTables) {}

// Keeps the address of the tables, so they must outlive this object.
WN380LRUBlocks::WN380LRUBlocks(const LruNetworkTables& weights) noexcept : mWeights(&weights)
{
    Clear();
}

void WN380LRUBlocks::Clear() noexcept
{
    for (auto& block : mState)
        for (float& v : block)
            v = 0.0f;
}

// Built for the widest vectors the processor offers. Each output row keeps its
// own summation order and no multiply-add is fused, so every variant gives the
// same bits.
__attribute__((target_clones("avx512f", "avx2", "default")))
float WN380LRUBlocks::Process(float x) noexcept
{
    const LruNetworkTables& w = *mWeights;

    alignas(16) float u[F];
    for (int j = 0; j < F; ++j)
        u[j] = x * w.w_in[j];

    for (int k = 0; k < kBlocks; ++k)
    {
        const LruNetworkTables::Block& b = w.blocks[k];
        float* state = mState[k];

        // The block output reads the state before UpdateState advances it; the current input
        // reaches v through the direct term alone.
        alignas(16) float v[F];
        lru::MatVec<F, N>(b.c_matrix, state, v);
        if (k == 0)
            for (int j = 0; j < F; ++j)
                v[j] += x * b.direct[j];
        else
            for (int j = 0; j < F; ++j)
                v[j] += b.direct[j] * u[j];
        lru::UpdateState<N, F>(b.decay, b.input_gain, b.b_matrix, u, state);

        alignas(16) float h[F];
        lru::Affine<F, F>(b.mlp_0, v, h);
        // Squashes h into -1..1 without a branch: 0.75 becomes 0.75 / 1.25 = 0.6.
        for (int j = 0; j < F; ++j)
            h[j] = h[j] / std::sqrt(1.0f + h[j] * h[j]);
        alignas(16) float z[F];
        lru::Affine<F, F>(b.mlp_1, h, z);
        for (int j = 0; j < F; ++j)
            u[j] += z[j];
    }
    return lru::Dot<F>(w.w_out, u);
}

void WN380LRUBlocks::Process(float* values, unsigned n) noexcept
{
    for (unsigned i = 0; i < n; ++i)
        values[i] = Process(values[i]);
}

} // namespace plumo
