/*
 * Runs audio one sample at a time through a stack of recurrent blocks. Process scales the sample
 * and projects it onto a feature vector u; each block updates its state from u, then adds to u an
 * activation scaled and shifted according to the saturation value. mState is all that is kept
 * between samples, so Clear resets the whole network.
 */
#include "ScorraLRUBlocks.h"

#include "LruMath.h"
#include "data/ScorraSaturationModel.h"

#include <cmath>

namespace plumo {

ScorraLRUBlocks::ScorraLRUBlocks() noexcept : ScorraLRUBlocks(ScorraSaturationModel::kTables) {}

// Keeps the address of the tables, which must outlive this object.
ScorraLRUBlocks::ScorraLRUBlocks(const LruNetworkTables& weights) noexcept : mWeights(&weights)
{
    Clear();
}

void ScorraLRUBlocks::Clear() noexcept
{
    for (auto& block : mState)
        for (float& v : block)
            v = 0.0f;
}

// Built for the widest vectors the processor offers. Each output row keeps its
// own summation order and no multiply-add is fused, so every variant gives the
// same bits.
__attribute__((target_clones("avx512f", "avx2", "default")))
float ScorraLRUBlocks::Process(float x, float saturation) noexcept
{
    constexpr int F = kFeatures;
    constexpr int N = kStates;
    const LruNetworkTables& w = *mWeights;

    const float xs = x * kInputScale;
    alignas(16) float u[F];
    for (int j = 0; j < F; ++j)
        u[j] = xs * w.w_in[j];

    for (int k = 0; k < kBlocks; ++k)
    {
        const LruNetworkTables::Block& b = w.blocks[k];
        float* state = mState[k];

        // Taken while u still holds the block's input; the first block weights the scaled sample
        // itself.
        alignas(16) float direct[F];
        if (k == 0)
            for (int j = 0; j < F; ++j)
                direct[j] = xs * b.direct[j];
        else
            for (int j = 0; j < F; ++j)
                direct[j] = b.direct[j] * u[j];

        alignas(16) float before[F];
        lru::MatVec<F, N>(b.c_matrix, state, before);
        // Has to stay between the two products, which read the same state before and after this
        // update.
        lru::UpdateState<N, F>(b.decay, b.input_gain, b.b_matrix, u, state);
        alignas(16) float after[F];
        lru::MatVec<F, N>(b.c_matrix, state, after);

        alignas(16) float a[F];
        for (int j = 0; j < F; ++j)
        {
            const float vOld = before[j] + direct[j];
            const float vNew = after[j] + direct[j];
            // The root comes from the old state and the numerator from the new one: 1 and 1 give
            // 0.7071, while vOld = 0 and vNew = 2 give 2, so the result is not bounded by 1.
            a[j] = vNew / std::sqrt(1.0f + vOld * vOld);
        }

        alignas(16) float h[F];
        lru::Affine<F, F>(b.tanh_to_output, a, h);
        for (int j = 0; j < F; ++j)
        {
            const float g = saturation * b.gain_scale[j] + b.gain_offset[j];
            const float o = saturation * b.bias_scale[j] + b.bias_offset[j];
            u[j] = u[j] + g * h[j] + o;
        }
    }
    return kOutputScale * lru::Dot<F>(w.w_out, u);
}

void ScorraLRUBlocks::Process(const float* x, const float* saturation, float* y, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        y[i] = Process(x[i], saturation[i]);
}

} // namespace plumo
