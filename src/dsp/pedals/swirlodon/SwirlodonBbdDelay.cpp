/*
 * Moves the delay line's state between the object and a Run, which advances it frame by frame with
 * one clock value each.
 */
#include "SwirlodonBbdDelay.h"

namespace plumo::SwirlodonSpace {

void BbdDelay::Clear() noexcept
{
    mCells.fill(float32x2_k{});
    mX1 = mX2 = mX3 = float32x2_k{};
    mO1 = mO2 = mO3 = mO4 = float32x2_k{};
    mIndex = 0;
    mPhase = 1.0f;
}

BbdDelay::Run::Run(BbdDelay& d) noexcept
    : cells(d.mCells.data()), fs(d.mFs), phase(d.mPhase), clock(d.mClock), index(d.mIndex), x1(d.mX1), x2(d.mX2),
      x3(d.mX3), o1(d.mO1), o2(d.mO2), o3(d.mO3), o4(d.mO4)
{
}

void BbdDelay::Run::Save(BbdDelay& d) const noexcept
{
    // Both ratios follow the last clock, which must be nonzero: 24000 at 48000 gives 0.5 and 2.
    // The cells need no copy, as Run points into mCells.
    d.mClock = clock;
    d.mRatio = clock / fs;
    d.mInverse = fs / clock;
    d.mIndex = index;
    d.mPhase = phase;
    x1.Store(d.mX1);
    x2.Store(d.mX2);
    x3.Store(d.mX3);
    o1.Store(d.mO1);
    o2.Store(d.mO2);
    o3.Store(d.mO3);
    o4.Store(d.mO4);
}

void BbdDelay::Process(float32x2_k* buffer, const float* clock, std::size_t n) noexcept
{
    if (n == 0)
        return;
    Run run(*this);
    for (std::size_t i = 0; i < n; ++i)
        run.Step(lanes::F2(buffer[i]), clock[i]).Store(buffer[i]);
    run.Save(*this);
}

} // namespace plumo::SwirlodonSpace
