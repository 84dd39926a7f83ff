#pragma once

#include "../Float32x2.h"

#include <array>
#include <cstddef>

namespace plumo::SwirlodonSpace {

// Bucket-brigade delay line of 511 cells. Each clock tick stores the input,
// interpolated at the tick's instant, into the next cell and takes the oldest
// cell out; the output is interpolated between the last four cells taken out.
// A sample spends 511 ticks in the line.
class BbdDelay
{
public:
    static constexpr unsigned kStages = 511;

    void Prepare(float sampleRate) noexcept { mFs = sampleRate; }
    void Clear() noexcept;

    // clock: one clock frequency in hertz per frame (10 Hz to 200 kHz).
    void Process(float32x2_k* buffer, const float* clock, std::size_t n) noexcept; // in place

private:
    float mClock = 0.0f;
    float mFs = 96000.0f;
    unsigned mIndex = 0;
    float mPhase = 1.0f;
    float mRatio = 0.0f;
    float mInverse = 0.0f;
    float32x2_k mX1{}, mX2{}, mX3{};
    float32x2_k mO1{}, mO2{}, mO3{}, mO4{};
    std::array<float32x2_k, 512> mCells{};
};

} // namespace plumo::SwirlodonSpace
