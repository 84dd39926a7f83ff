#pragma once

#include "LruNetworkTables.h"

namespace plumo {

// The fuzz's recurrent network for one channel: six linear recurrent blocks
// (12 features, 64 states each) with an anti-aliased activation and a
// half-sample-delayed residual path. The Fuzz conditioning enters through the
// per-block vectors G and H set by UpdateParameters.
class GrindelLRUBlocks
{
public:
    static constexpr int kFeatures = 12;
    static constexpr int kStates = 64;
    static constexpr int kBlocks = LruNetworkTables::kBlocks;

    GrindelLRUBlocks() noexcept; // the trained weight set GrindelModel
    explicit GrindelLRUBlocks(const LruNetworkTables& weights) noexcept;

    // Zeroes the block states, the previous pre-activations and roots and the
    // previous block inputs. The conditioning vectors keep their values.
    void Clear() noexcept;

    // G_k = s * gA_k + gB_k and H_k = s * bA_k + bB_k for all six blocks,
    // s being the conditioning value (the limited Fuzz position).
    void UpdateParameters(float s) noexcept;

    // One frame; x is the shaped input sample (input scale 1).
    float Process(float x) noexcept;

    // n frames, the conditioning value of frame i being conditioning[i] (as
    // if UpdateParameters(conditioning[i]) ran before it); y may be x. The
    // vectors are left as the last frame's.
    void Process(const float* x, const float* conditioning, float* y, int n) noexcept;

private:
    static constexpr int F = kFeatures;
    static constexpr int N = kStates;

    const LruNetworkTables* mWeights;
    alignas(16) float mState[kBlocks][N];
    alignas(16) float mPrevV[kBlocks][F];
    alignas(16) float mPrevRoot[kBlocks][F];
    alignas(16) float mPrevInput[kBlocks][F];
    alignas(16) float mGain[kBlocks][F];
    alignas(16) float mBias[kBlocks][F];
};

} // namespace plumo
