/*
 * Produces one clock frequency per frame from an oscillator loop: the integrator ramps until the
 * Schmitt trigger flips the square wave that drives it, and the resulting triangle is bent
 * exponentially, smoothed and scaled to hertz. The setters turn knob positions into atomics; a Run
 * copies these and the oscillator state, Step advances the copies and Save returns only the state.
 * Prepare also writes plain floats that Run reads, so the two must not overlap.
 */
#include "SwirlodonClockLfo.h"

#include <algorithm>
#include <cmath>

namespace plumo::SwirlodonSpace {

ClockLfo::ClockLfo() noexcept
{
    Prepare(mFs);
    SetSpeed(0.5f);
    SetWidth(0.5f);
    SetIntensity(0.5f);
    Clear();
}

void ClockLfo::Prepare(float sampleRate) noexcept
{
    mFs.store(sampleRate, std::memory_order_relaxed);
    mGR = 9.4e-6f * sampleRate;
    mGI = 2e-7f * sampleRate;
    UpdateSmoothing_();
}

void ClockLfo::Clear() noexcept
{
    mU = 0.0f;
    mI = 0.0f;
    mA = 0.0f;
    mB = 0.0f;
    // The square wave must start at one of its levels: with v and the other states all zero, the
    // integrator would stay at 0 and never reach a threshold.
    mV = kSquare;
    mVi = 0.0f;
}

void ClockLfo::SetSpeed(float x) noexcept
{
    // Speed 0 gives 100000 and 2750 ohms, speed 1 gives 0 and 102750. R2 stays above zero, so the
    // integrator still gets current at the slowest setting, about 1/38 of that at the fastest.
    mR1.store(100000.0f - 100000.0f * x, std::memory_order_relaxed);
    mR2.store(100000.0f * x + 2750.0f, std::memory_order_relaxed);
}

void ClockLfo::SetWidth(float x) noexcept
{
    mW.store(x, std::memory_order_relaxed);
    UpdateDepthAndCentre_();
}

void ClockLfo::SetIntensity(float x) noexcept
{
    const float d = x - 1.0f;
    mE.store(1.0f - d * d, std::memory_order_relaxed);
    UpdateSmoothing_();
    UpdateDepthAndCentre_();
}

void ClockLfo::UpdateSmoothing_() noexcept
{
    const float e = mE.load(std::memory_order_relaxed);
    mHS.store(std::tan((188.49556f - 94.24778f * e) / mFs.load(std::memory_order_relaxed)),
               std::memory_order_relaxed); // 60 Hz down to 30 Hz
}

void ClockLfo::UpdateDepthAndCentre_() noexcept
{
    const float w = mW.load(std::memory_order_relaxed);
    const float e = mE.load(std::memory_order_relaxed);
    const float p = std::exp2(5.321928f * w); // 40^w
    // At e = 1 the terms in p cancel and the centre is 200000 Hz for any width. At e = 0 the depth
    // is 0 and the clock rests at 190000 Hz for w = 0, down to 105000 Hz for w = 1.
    mDepth.store((-75000.0f * w - 45000.0f) * e, std::memory_order_relaxed);
    mCentre.store(192179.48f - 2179.4873f * p + (7820.5127f + 2179.4873f * p) * e, std::memory_order_relaxed);
}

ClockLfo::Run::Run(const ClockLfo& l) noexcept
    : qScale(1.0f / (l.mGR + 0.0003030303f)), gR(l.mGR), iScale(0.0f), invGI(1.0f / l.mGI),
      hS(l.mHS.load(std::memory_order_relaxed)), depth(l.mDepth.load(std::memory_order_relaxed)),
      centre(l.mCentre.load(std::memory_order_relaxed)), u(l.mU), i(l.mI), v(l.mV), a(l.mA), b(l.mB), vi(l.mVi)
{
    const float R1 = l.mR1.load(std::memory_order_relaxed);
    const float R2 = l.mR2.load(std::memory_order_relaxed);
    iScale = R2 / ((R2 + 221000.0f) * R1 + 221000.0f * R2);
}

float ClockLfo::Run::Step() noexcept
{
    constexpr float kInv3300 = 0.0003030303f;
    // RC node driven by the square wave, then the integrator.
    const float q = 2.0f * (v * kInv3300 + u) * qScale;
    u = gR * q - u;
    const float current = q * iScale;
    // The output counts half of this frame's current, so it is taken before i absorbs the whole.
    // The sign is inverted: a positive square wave drives the triangle down to the negative
    // threshold.
    vi = (-0.5f * current - i) * invGI;
    i += current;

    // Schmitt trigger; the new level acts from the next frame.
    if (vi > kThreshold)
        v = kSquare;
    else if (!(vi > -kThreshold))
        v = -kSquare;

    // Exponential converter and the two smoothing poles.
    const float f = std::exp2(0.88484913f * vi + 2.6987898f) * 0.03448276f - 0.03448276f;
    // Each pole's output moves by d and its state by 2d, the trapezoidal rule.
    const float d1 = (f - a) * hS;
    const float y1 = a + d1;
    const float d2 = (y1 - b) * hS;
    const float y2 = b + d2;
    a = y1 + d1;
    b = y2 + d2;

    // The delay line divides by this value and loops once per tick, so the floor keeps the
    // quotient finite and the ceiling bounds the loop.
    return std::min(std::max(depth * y2 + centre, 10.0f), 200000.0f);
}

void ClockLfo::Run::Save(ClockLfo& l) const noexcept
{
    l.mU = u;
    l.mI = i;
    l.mV = v;
    l.mA = a;
    l.mB = b;
    l.mVi = vi;
}

void ClockLfo::Process(float* clock, std::size_t n) noexcept
{
    Run run(*this);
    for (std::size_t k = 0; k < n; ++k)
        clock[k] = run.Step();
    run.Save(*this);
}

} // namespace plumo::SwirlodonSpace
