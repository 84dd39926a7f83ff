#pragma once

#include "LruMath.h"
#include "LruNetworkTables.h"

namespace plumo {

// The amplifier's recurrent network for one channel: six linear recurrent
// blocks (12 features, 32 states each), each followed by a two-layer
// perceptron on the residual stream. No conditioning.
class WN380LRUBlocks
{
public:
    static constexpr int kFeatures = 12;
    static constexpr int kStates = 32;
    static constexpr int kBlocks = LruNetworkTables::kBlocks;

    WN380LRUBlocks() noexcept; // the trained weight set WN380Model
    // isa: the instruction set to run on (the widest the processor has
    // unless a test asks for a narrower one; every one gives the same bits).
    explicit WN380LRUBlocks(const LruNetworkTables& weights, lru::Isa isa = lru::WidestIsa()) noexcept;

    // Zeroes the block states.
    void Clear() noexcept;

    // One frame (input and output scale 1).
    float Process(float x) noexcept;

    // n frames in place.
    void Process(float* values, unsigned n) noexcept;

private:
    static constexpr int F = kFeatures;
    static constexpr int N = kStates;
    static constexpr int L = lru::kLanes;
    static constexpr int T = lru::kRun;

    LRU_ISA_DECLARATIONS(WN380LRUBlocks, (const float* x, float* y, int n));

    const LruNetworkTables* mWeights;
    RunFn mRun; // RunBody for the widest instruction set
    lru::PaddedBlock<N, 2> mPadded[kBlocks];
    alignas(64) float mState[kBlocks][N];

    // Work space of one run.
    alignas(64) float mU[T * L];
    alignas(64) float mBu[T * N];
    alignas(64) float mStates[(T + 1) * N];
    alignas(64) float mCx[T * L];
    alignas(64) float mA[T * L];
    alignas(64) float mZ[T * L];
};

} // namespace plumo
