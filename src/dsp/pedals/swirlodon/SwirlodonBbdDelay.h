#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LanePair.h"

#include <array>
#include <cstddef>

namespace plumo::SwirlodonSpace {

namespace bbd {
// Third-order Lagrange weights for the newest (wm1) to the oldest (w2) of four
// equally spaced points, at a distance h behind the second newest.
struct Weights
{
    float wm1, w0, w1, w2;
};

inline Weights lagrange(float h) noexcept
{
    const float h2 = h * h;
    const float h3 = h2 * h;
    return { -h3 / 6.0f + h2 / 2.0f - h / 3.0f, h3 / 2.0f - h2 - h / 2.0f + 1.0f, -h3 / 2.0f + h2 / 2.0f + h,
             h3 / 6.0f - h / 6.0f };
}
} // namespace bbd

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

    // The line's registers for one block, a frame at a time, so that a block
    // loop can run it beside other sections; Save puts the state back.
    struct Run
    {
        explicit Run(BbdDelay& d) noexcept;
        lanes::F2 Step(lanes::F2 x, float clock) noexcept;
        void Save(BbdDelay& d) const noexcept;

        float32x2_k* cells;
        float fs, phase, clock;
        unsigned index;
        lanes::F2 x1, x2, x3, o1, o2, o3, o4;
    };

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

inline lanes::F2 BbdDelay::Run::Step(lanes::F2 x, float frameClock) noexcept
{
    using lanes::F2;
    clock = frameClock;
    const float ratio = clock / fs;

    if (phase >= 1.0f)
    {
        const float inverse = fs / clock;
        do
        {
            const bbd::Weights w = bbd::lagrange((phase - 1.0f) * inverse);
            const F2 tick = x * F2(w.wm1) + x1 * F2(w.w0) + x2 * F2(w.w1) + x3 * F2(w.w2);
            o4 = o3;
            o3 = o2;
            o2 = o1;
            o1 = F2(cells[index]);
            tick.Store(cells[index]);
            index = index + 1 == kStages ? 0 : index + 1;
            phase -= 1.0f;
        } while (phase >= 1.0f);
    }

    const bbd::Weights w = bbd::lagrange(1.0f - phase);
    const F2 y = o1 * F2(w.wm1) + o2 * F2(w.w0) + o3 * F2(w.w1) + o4 * F2(w.w2);

    phase += ratio;
    x3 = x2;
    x2 = x1;
    x1 = x;
    return y;
}

} // namespace plumo::SwirlodonSpace
