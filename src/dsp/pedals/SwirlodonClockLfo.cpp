/*
 * Generates the delay's clock frequency, one value per frame. A square wave charges an RC node,
 * whose voltage feeds an inverting integrator; the integrator's output flips the square wave at
 * two thresholds, which closes the oscillator loop. The resulting triangle is bent by an
 * exponential, smoothed by two poles and scaled by mDepth around mCentre.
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
    // Recomputes smoothing, depth and centre, so the values left by the earlier calls do not
    // matter.
    SetIntensity(0.5f);
    Clear();
}

void ClockLfo::Prepare(float sampleRate) noexcept
{
    mFs = sampleRate;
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
    // Starts at a full level because with all states at zero nothing would move the integrator.
    mV = kSquare;
    mVi = 0.0f;
}

// mR1 + mR2 stays at 102750 ohms. From x = 0 to 1 the integrator current scale in Process grows
// about 38 times, which speeds up the sweep.
void ClockLfo::SetSpeed(float x) noexcept
{
    mR1 = 100000.0f - 100000.0f * x;
    mR2 = 100000.0f * x + 2750.0f;
}

void ClockLfo::SetWidth(float x) noexcept
{
    mW = x;
    UpdateDepthAndCentre_();
}

void ClockLfo::SetIntensity(float x) noexcept
{
    const float d = x - 1.0f;
    // Rises quickly at first: x = 0.5 already gives 0.75.
    mE = 1.0f - d * d;
    UpdateSmoothing_();
    UpdateDepthAndCentre_();
}

void ClockLfo::UpdateSmoothing_() noexcept
{
    mHS = std::tan((188.49556f - 94.24778f * mE) / mFs); // 60 Hz down to 30 Hz
}

// At mE = 0 the depth is 0 and the clock rests between 190 kHz (width 0) and 105 kHz (width 1). At
// mE = 1 the p terms cancel and the centre is 200 kHz for any width.
void ClockLfo::UpdateDepthAndCentre_() noexcept
{
    const float p = std::exp2(5.321928f * mW); // 40^w
    mDepth = (-75000.0f * mW - 45000.0f) * mE;
    mCentre = 192179.48f - 2179.4873f * p + (7820.5127f + 2179.4873f * p) * mE;
}

void ClockLfo::Process(float* clock, std::size_t n) noexcept
{
    constexpr float kInv3300 = 0.0003030303f;
    const float qScale = 1.0f / (mGR + kInv3300);
    const float iDen = (mR2 + 221000.0f) * mR1 + 221000.0f * mR2;
    const float iScale = mR2 / iDen;
    const float invGI = 1.0f / mGI;
    for (std::size_t k = 0; k < n; ++k)
    {
        // RC node driven by the square wave, then the integrator.
        const float q = 2.0f * (mV * kInv3300 + mU) * qScale;
        mU = mGR * q - mU;
        const float i = q * iScale;
        const float vi = (-0.5f * i - mI) * invGI;
        mI += i;
        mVi = vi;

        // Schmitt trigger; the new level acts from the next frame.
        if (vi > kThreshold)
            mV = kSquare;
        else if (!(vi > -kThreshold))
            mV = -kSquare;

        // Exponential converter and the two smoothing poles.
        const float f = std::exp2(0.88484913f * vi + 2.6987898f) * 0.03448276f - 0.03448276f;
        const float d1 = (f - mA) * mHS;
        const float y1 = mA + d1;
        const float d2 = (y1 - mB) * mHS;
        const float y2 = mB + d2;
        mA = y1 + d1;
        mB = y2 + d2;

        // The lower limit keeps the delay's division by the clock finite; the upper one bounds its
        // ticks per frame.
        clock[k] = std::min(std::max(mDepth * y2 + mCentre, 10.0f), 200000.0f);
    }
}

} // namespace plumo::SwirlodonSpace
