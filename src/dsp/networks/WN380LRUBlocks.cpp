/*
 * Runs one channel through six residual blocks, at most 64 frames at a time. Each block sums its
 * state read-out and direct path, passes the sum through two affine layers and adds the result to
 * mU, which the next block reads. Of the signal buffers, only mState carries over from run to run.
 */
#include "WN380LRUBlocks.h"

#include "data/WN380Model.h"

#include <algorithm>
#include <cmath>

namespace plumo {

WN380LRUBlocks::WN380LRUBlocks() noexcept : WN380LRUBlocks(WN380Model::kTables) {}

// PadBlock copies some tables, but RunBody still reads w_in, w_out, b_matrix, decay and input_gain
// through mWeights, so the weights must outlive this object.
WN380LRUBlocks::WN380LRUBlocks(const LruNetworkTables& weights, lru::Isa isa) noexcept : mWeights(&weights)
    , mRun(lru::PickForIsa(isa, &WN380LRUBlocks::RunV4, &WN380LRUBlocks::RunV3, &WN380LRUBlocks::RunBaseline))
{
    for (int k = 0; k < kBlocks; ++k)
        lru::PadBlock<F, N, 2>(weights.blocks[k], { weights.blocks[k].mlp_0, weights.blocks[k].mlp_1 }, mPadded[k]);
    Clear();
}

void WN380LRUBlocks::Clear() noexcept
{
    for (auto& block : mState)
        for (float& v : block)
            v = 0.0f;
}

float WN380LRUBlocks::Process(float x) noexcept
{
    (this->*mRun)(&x, &x, 1);
    return x;
}

void WN380LRUBlocks::Process(float* values, unsigned n) noexcept
{
    // 100 values make runs of 64 and 36.
    for (unsigned done = 0; done < n; done += T)
    {
        const int frames = static_cast<int>(std::min<unsigned>(T, n - done));
        (this->*mRun)(values + done, values + done, frames);
    }
}

// Built for each instruction set below; every variant gives the same bits
// (see LruMath.h).
template <int W>
LRU_INLINE void WN380LRUBlocks::RunBody(const float* x, float* y, int n) noexcept
{
    const LruNetworkTables& w = *mWeights;
    lru::InputFeatures<F>(w.w_in, x, mU, n);

    for (int k = 0; k < kBlocks; ++k)
    {
        const lru::PaddedBlock<N, 2>& p = mPadded[k];
        // The read-out of the states before each frame's update.
        lru::StatePass<W, F, N>(w.blocks[k], p.c, mState[k], mU, mBu, mStates, mCx, n, n);
        lru::Direct(k, p.direct, x, mU, mA, n);
        for (int i = 0; i < n * L; ++i)
            mCx[i] += mA[i];

        // Two-layer perceptron with the activation h / sqrt(1 + h^2).
        lru::Affine<W, F>(p.mix[0], p.bias[0], mCx, mA, n);
        // The four padded lanes stay zero, as 0 / sqrt(1) is 0.
        for (int i = 0; i < n * L; ++i)
            mA[i] = mA[i] / std::sqrt(1.0f + mA[i] * mA[i]);
        lru::Affine<W, F>(p.mix[1], p.bias[1], mA, mZ, n);
        for (int i = 0; i < n * L; ++i)
            mU[i] += mZ[i];
    }
    // The first write to y comes after the last read of x, so both may be the same buffer.
    lru::Readout<F>(w.w_out, 1.0f, mU, y, n);
}

LRU_ISA_VARIANTS(WN380LRUBlocks, (const float* x, float* y, int n), (x, y, n))

} // namespace plumo
