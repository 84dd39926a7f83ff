#include "GrindelLRUBlocks.h"

#include "data/GrindelModel.h"

#include <algorithm>
#include <cmath>

namespace plumo {

GrindelLRUBlocks::GrindelLRUBlocks() noexcept : GrindelLRUBlocks(GrindelModel::kTables) {}

GrindelLRUBlocks::GrindelLRUBlocks(const LruNetworkTables& weights, lru::Isa isa) noexcept : mWeights(&weights)
    , mRun(lru::PickForIsa(isa, &GrindelLRUBlocks::RunV4, &GrindelLRUBlocks::RunV3, &GrindelLRUBlocks::RunBaseline))
{
    for (int k = 0; k < kBlocks; ++k)
        lru::PadBlock<F, N, 1>(weights.blocks[k], { weights.blocks[k].tanh_to_output }, mPadded[k]);
    Clear();
}

void GrindelLRUBlocks::Clear() noexcept
{
    for (int k = 0; k < kBlocks; ++k)
    {
        for (int r = 0; r < N; ++r)
            mState[k][r] = 0.0f;
        for (int j = 0; j < L; ++j)
            mPrevV[k][j] = mPrevRoot[k][j] = mPrevInput[k][j] = 0.0f;
    }
}

void GrindelLRUBlocks::UpdateParameters(float s) noexcept
{
    mConditioning = s;
}

float GrindelLRUBlocks::Process(float x) noexcept
{
    float y;
    (this->*mRun)(&x, &mConditioning, &y, 1);
    return y;
}

void GrindelLRUBlocks::Process(const float* x, const float* conditioning, float* y, int n) noexcept
{
    for (int done = 0; done < n; done += T)
    {
        const int frames = std::min(T, n - done);
        (this->*mRun)(x + done, conditioning + done, y + done, frames);
    }
    if (n > 0)
        mConditioning = conditioning[n - 1];
}

namespace {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
// One frame of the residual path: the block input averaged with the previous
// frame's, plus the conditioned block output.
template <int W, typename Padded>
__attribute__((always_inline)) inline void Residual(const Padded& p, float s, const float* __restrict u,
                                                    const float* __restrict before, const float* __restrict h,
                                                    float* __restrict next) noexcept
{
    using lru::Load;
    for (int j = 0; j < lru::kLanes; j += W)
    {
        const auto gain = s * Load<W>(p.gainScale + j) + Load<W>(p.gainOffset + j);
        const auto bias = s * Load<W>(p.biasScale + j) + Load<W>(p.biasOffset + j);
        lru::Store<W>(next + j, 0.5f * (Load<W>(u + j) + Load<W>(before + j)) + gain * Load<W>(h + j) + bias);
    }
}
#pragma GCC diagnostic pop

} // namespace

// Built for each instruction set below; every variant gives the same bits
// (see LruMath.h).
template <int W>
LRU_INLINE void GrindelLRUBlocks::RunBody(const float* x, const float* conditioning, float* y, int n) noexcept
{
    const LruNetworkTables& w = *mWeights;
    lru::InputFeatures<F>(w.w_in, x, mU, n);

    for (int k = 0; k < kBlocks; ++k)
    {
        const lru::PaddedBlock<N, 1>& p = mPadded[k];
        // The read-out of the states before each frame's update.
        lru::StatePass<W, F, N>(w.blocks[k], p.c, mState[k], mU, mBu, mStates, mCx, n, n);

        // Divided difference of the antiderivative sqrt(1 + v^2) between the
        // previous and the present pre-activation, in a form that stays finite
        // when both are equal.
        lru::Direct(k, p.direct, x, mU, mD, n);
        alignas(64) float prevV[L], prevRoot[L], prevInput[L];
        for (int j = 0; j < L; ++j)
        {
            prevV[j] = mPrevV[k][j];
            prevRoot[j] = mPrevRoot[k][j];
            prevInput[j] = mPrevInput[k][j];
        }
        // The pre-activations and their roots of every frame first (into mD
        // and mH, free until the product and the residual path), then the
        // quotients, each frame's from its own and the previous frame's: no
        // frame waits on another, so the square roots and divisions run on
        // whole vectors.
        for (int i = 0; i < n * L; ++i)
        {
            const float v = mCx[i] + mD[i];
            mD[i] = v;
            mH[i] = std::sqrt(1.0f + v * v);
        }
        for (int j = 0; j < L; ++j)
            mA[j] = (mD[j] + prevV[j]) / (mH[j] + prevRoot[j]);
        for (int i = L; i < n * L; ++i)
            mA[i] = (mD[i] + mD[i - L]) / (mH[i] + mH[i - L]);
        for (int j = 0; j < L; ++j)
        {
            prevV[j] = mD[(n - 1) * L + j];
            prevRoot[j] = mH[(n - 1) * L + j];
        }

        lru::Affine<W, F>(p.mix[0], p.bias[0], mA, mH, n);

        // The residual path averaged with the previous frame's block input
        // (written aside, then copied back, so that frames do not wait on
        // one another).
        for (int t = 0; t < n; ++t)
            Residual<W>(p, conditioning[t], mU + t * L, t == 0 ? prevInput : mU + (t - 1) * L, mH + t * L, mD + t * L);
        for (int j = 0; j < L; ++j)
            prevInput[j] = mU[(n - 1) * L + j];
        std::copy(mD, mD + n * L, mU);
        for (int j = 0; j < L; ++j)
        {
            mPrevV[k][j] = prevV[j];
            mPrevRoot[k][j] = prevRoot[j];
            mPrevInput[k][j] = prevInput[j];
        }
    }
    lru::Readout<F>(w.w_out, 1.0f, mU, y, n);
}

LRU_ISA_VARIANTS(GrindelLRUBlocks, (const float* x, const float* conditioning, float* y, int n), (x, conditioning, y, n))

} // namespace plumo
