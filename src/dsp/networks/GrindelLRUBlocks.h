#pragma once

#include "LruMath.h"
#include "LruNetworkTables.h"

namespace plumo {

// The fuzz's recurrent network for one channel: six linear recurrent blocks
// (12 features, 64 states each) with an anti-aliased activation and a
// half-sample-delayed residual path. The Fuzz conditioning enters through the
// per-block vectors G and H formed from the conditioning value.
class GrindelLRUBlocks
{
public:
    static constexpr int kFeatures = 12;
    static constexpr int kStates = 64;
    static constexpr int kBlocks = LruNetworkTables::kBlocks;

    GrindelLRUBlocks() noexcept; // the trained weight set GrindelModel
    // isa: the instruction set to run on (the widest the processor has
    // unless a test asks for a narrower one; every one gives the same bits).
    explicit GrindelLRUBlocks(const LruNetworkTables& weights, lru::Isa isa = lru::WidestIsa()) noexcept;

    // Zeroes the block states, the previous pre-activations and roots and the
    // previous block inputs. The conditioning vectors keep their values.
    void Clear() noexcept;

    // Sets the conditioning value s (the limited Fuzz position) of the next
    // frames: each block scales its output by G_k = s * gA_k + gB_k and shifts
    // it by H_k = s * bA_k + bB_k, formed per frame from s.
    void UpdateParameters(float s) noexcept;

    // One frame; x is the shaped input sample (input scale 1).
    float Process(float x) noexcept;

    // n frames, the conditioning value of frame i being conditioning[i] (as
    // if UpdateParameters(conditioning[i]) ran before it); y may be x. The
    // conditioning value is left as the last frame's.
    void Process(const float* x, const float* conditioning, float* y, int n) noexcept;

private:
    static constexpr int F = kFeatures;
    static constexpr int N = kStates;
    static constexpr int L = lru::kLanes;
    static constexpr int T = lru::kRun;

    LRU_ISA_DECLARATIONS(GrindelLRUBlocks, (const float* x, const float* conditioning, float* y, int n));

    const LruNetworkTables* mWeights;
    RunFn mRun; // RunBody for the widest instruction set
    lru::PaddedBlock<N, 1> mPadded[kBlocks];
    float mConditioning = 0.0f; // the value of the last UpdateParameters
    alignas(64) float mState[kBlocks][N];
    alignas(64) float mPrevV[kBlocks][L];
    alignas(64) float mPrevRoot[kBlocks][L];
    alignas(64) float mPrevInput[kBlocks][L];

    // Work space of one run.
    alignas(64) float mU[T * L];
    alignas(64) float mBu[T * N];
    alignas(64) float mStates[(T + 1) * N];
    alignas(64) float mCx[T * L];
    alignas(64) float mD[T * L];
    alignas(64) float mA[T * L];
    alignas(64) float mH[T * L];
};

} // namespace plumo
