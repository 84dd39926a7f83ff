#pragma once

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
    explicit WN380LRUBlocks(const LruNetworkTables& weights) noexcept;

    // Zeroes the block states.
    void Clear() noexcept;

    // One frame (input and output scale 1).
    float Process(float x) noexcept;

    // n frames in place.
    void Process(float* values, unsigned n) noexcept;

private:
    static constexpr int F = kFeatures;
    static constexpr int N = kStates;

    const LruNetworkTables* mWeights;
    alignas(16) float mState[kBlocks][N];
};

} // namespace plumo
