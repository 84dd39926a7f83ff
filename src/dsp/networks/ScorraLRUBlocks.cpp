#include "ScorraLRUBlocks.h"

#include "data/ScorraSaturationModel.h"

#include <algorithm>
#include <cmath>

namespace plumo {

ScorraLRUBlocks::ScorraLRUBlocks() noexcept : ScorraLRUBlocks(ScorraSaturationModel::kTables) {}

ScorraLRUBlocks::ScorraLRUBlocks(const LruNetworkTables& weights, lru::Isa isa) noexcept : mWeights(&weights)
    , mRun(lru::PickForIsa(isa, &ScorraLRUBlocks::RunV4, &ScorraLRUBlocks::RunV3, &ScorraLRUBlocks::RunBaseline))
{
    for (int k = 0; k < kBlocks; ++k)
        lru::PadBlock<F, N, 1>(weights.blocks[k], { weights.blocks[k].tanh_to_output }, mPadded[k]);
    Clear();
}

void ScorraLRUBlocks::Clear() noexcept
{
    for (auto& block : mState)
        for (float& v : block)
            v = 0.0f;
}

float ScorraLRUBlocks::Process(float x, float saturation) noexcept
{
    float y;
    (this->*mRun)(&x, &saturation, &y, 1);
    return y;
}

void ScorraLRUBlocks::Process(const float* x, const float* saturation, float* y, int n) noexcept
{
    for (int done = 0; done < n; done += T)
    {
        const int frames = std::min(T, n - done);
        (this->*mRun)(x + done, saturation + done, y + done, frames);
    }
}

// Built for each instruction set below; every variant gives the same bits
// (see LruMath.h).
template <int W>
LRU_INLINE void ScorraLRUBlocks::RunBody(const float* x, const float* saturation, float* y, int n) noexcept
{
    const LruNetworkTables& w = *mWeights;
    for (int t = 0; t < n; ++t)
        mScaled[t] = x[t] * kInputScale;
    lru::InputFeatures<F>(w.w_in, mScaled, mU, n);

    for (int k = 0; k < kBlocks; ++k)
    {
        const lru::PaddedBlock<N, 1>& p = mPadded[k];
        // The read-out before and after each frame's update: states 0..n.
        // Half the padded width has features, so the products take the
        // unpadded tables and fill only those.
        lru::StatePass<W, F, N, F>(w.blocks[k], w.blocks[k].c_matrix, mState[k], mU, mBu, mStates, mCx, n, n + 1);

        // Only the network's features: the padded lanes of the activations
        // are never read, and those of the residual stream stay zero.
        lru::Direct(k, p.direct, mScaled, mU, mD, n);
        for (int t = 0; t < n; ++t)
            for (int j = 0; j < F; ++j)
            {
                const int i = t * L + j;
                const float vOld = mCx[i] + mD[i];
                const float vNew = mCx[i + L] + mD[i];
                mA[i] = vNew / std::sqrt(1.0f + vOld * vOld);
            }

        lru::Affine<W, F, F>(w.blocks[k].tanh_to_output, w.blocks[k].tanh_to_output + F * F, mA, mH, n);
        for (int t = 0; t < n; ++t)
        {
            const float s = saturation[t];
            float* u = mU + t * L;
            const float* h = mH + t * L;
            for (int j = 0; j < F; ++j)
            {
                const float g = s * p.gainScale[j] + p.gainOffset[j];
                const float o = s * p.biasScale[j] + p.biasOffset[j];
                u[j] = u[j] + g * h[j] + o;
            }
        }
    }
    lru::Readout<F>(w.w_out, kOutputScale, mU, y, n);
}

LRU_ISA_VARIANTS(ScorraLRUBlocks, (const float* x, const float* saturation, float* y, int n), (x, saturation, y, n))

} // namespace plumo
