#pragma once

#include "LruMath.h"
#include "LruNetworkTables.h"

namespace plumo {

// The overdrive's recurrent network for one channel: six linear recurrent
// blocks (8 features, 16 states each) whose outputs are scaled and shifted by
// the Saturation value of the frame.
class ScorraLRUBlocks
{
public:
    static constexpr int kFeatures = 8;
    static constexpr int kStates = 16;
    static constexpr int kBlocks = LruNetworkTables::kBlocks;
    static constexpr float kInputScale = 36.948715f;
    static constexpr float kOutputScale = 0.060663737f;

    ScorraLRUBlocks() noexcept; // the trained weight set ScorraSaturationModel
    // isa: the instruction set to run on (the widest the processor has
    // unless a test asks for a narrower one; every one gives the same bits).
    explicit ScorraLRUBlocks(const LruNetworkTables& weights, lru::Isa isa = lru::WidestIsa()) noexcept;

    // Zeroes the block states.
    void Clear() noexcept;

    // One frame: x is the low-passed input sample, saturation the ramped knob
    // position (not clamped).
    float Process(float x, float saturation) noexcept;

    // n frames: x[i] and saturation[i] as above, y[i] the output; y may be x.
    void Process(const float* x, const float* saturation, float* y, int n) noexcept;

private:
    static constexpr int F = kFeatures;
    static constexpr int N = kStates;
    static constexpr int L = lru::kLanes;
    static constexpr int T = lru::kRun;

    LRU_ISA_DECLARATIONS(ScorraLRUBlocks, (const float* x, const float* saturation, float* y, int n));

    const LruNetworkTables* mWeights;
    RunFn mRun; // RunBody for the widest instruction set
    lru::PaddedBlock<N, 1> mPadded[kBlocks];
    alignas(64) float mState[kBlocks][N];

    // Work space of one run.
    alignas(64) float mScaled[T];
    alignas(64) float mU[T * L];
    alignas(64) float mBu[T * N];
    alignas(64) float mStates[(T + 1) * N];
    alignas(64) float mCx[(T + 1) * L];
    alignas(64) float mD[T * L];
    alignas(64) float mA[T * L];
    alignas(64) float mH[T * L];
};

} // namespace plumo
