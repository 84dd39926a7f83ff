/*
 * Models a clocked delay line whose tick rate is independent of the sample rate. mPhase counts
 * ticks: each whole tick moves one interpolated input into the ring and one old cell into the
 * output history, and the fraction left over places the output between those cells.
 */
#include "SwirlodonBbdDelay.h"

namespace plumo::SwirlodonSpace {

namespace {
// Third-order Lagrange weights for the newest (wm1) to the oldest (w2) of four
// equally spaced points, at a distance h behind the second newest.
struct Weights
{
    float wm1, w0, w1, w2;
};

// The weights sum to 1. At h = 0 only w0 is 1, at h = 1 only w1, and h = 0.5 gives -0.0625,
// 0.5625, 0.5625, -0.0625.
inline Weights lagrange(float h) noexcept
{
    const float h2 = h * h;
    const float h3 = h2 * h;
    return { -h3 / 6.0f + h2 / 2.0f - h / 3.0f, h3 / 2.0f - h2 - h / 2.0f + 1.0f, -h3 / 2.0f + h2 / 2.0f + h,
             h3 / 6.0f - h / 6.0f };
}
} // namespace

void BbdDelay::Clear() noexcept
{
    mCells.fill(float32x2_k{});
    mX1 = mX2 = mX3 = float32x2_k{};
    mO1 = mO2 = mO3 = mO4 = float32x2_k{};
    mIndex = 0;
    mPhase = 1.0f;
}

void BbdDelay::Process(float32x2_k* buffer, const float* clock, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i)
    {
        const float32x2_k x = buffer[i];
        mClock = clock[i];
        mRatio = mClock / mFs;
        // Needs a nonzero clock.
        mInverse = mFs / mClock;

        // One frame may hold no tick or several. With a clock of 2.5 times the sample rate and
        // mPhase at 3.0, three ticks run at h = 0.8, 0.4 and 0, oldest first.
        while (mPhase >= 1.0f)
        {
            const Weights w = lagrange((mPhase - 1.0f) * mInverse);
            const float32x2_k tick = x * w.wm1 + mX1 * w.w0 + mX2 * w.w1 + mX3 * w.w2;
            mO4 = mO3;
            mO3 = mO2;
            mO2 = mO1;
            // The old cell must be read before tick overwrites it, or the line would have no
            // delay.
            mO1 = mCells[mIndex];
            mCells[mIndex] = tick;
            mIndex = mIndex + 1 == kStages ? 0 : mIndex + 1;
            mPhase -= 1.0f;
        }

        const Weights w = lagrange(1.0f - mPhase);
        buffer[i] = mO1 * w.wm1 + mO2 * w.w0 + mO3 * w.w1 + mO4 * w.w2;

        mPhase += mRatio;
        mX3 = mX2;
        mX2 = mX1;
        mX1 = x;
    }
}

} // namespace plumo::SwirlodonSpace
