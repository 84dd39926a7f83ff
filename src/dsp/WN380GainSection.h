#pragma once

#include "Float32x2.h"
#include "LinearRamp.h"

#include <array>

namespace plumo {

// The amplifier's gain pot with its bright switch: 820 kOhm from the input to
// the top of a 1 MOhm pot, bright capacitor (330 pF behind the switch) across
// it, and 85.6 kOhm + 169 pF loading the wiper, which is the output. Solved in
// closed form with trapezoidal capacitor companions.
class WN380GainSection
{
public:
    struct Coefficients
    {
        float m1, m2, m3, m4, m5, m6, m7, m8, a0, a1, a2;
    };

    WN380GainSection();

    WN380GainSection(const WN380GainSection&) = delete;
    WN380GainSection& operator=(const WN380GainSection&) = delete;

    // Rate and capacitor terms; the coefficients follow at the next Clear.
    void SetSampleRate(float sampleRate) noexcept;

    void SetGainTarget(float p) noexcept { mGainTarget = p; }
    void SetBrightTarget(float b) noexcept { mBrightTarget = b; }

    // Snaps both ramps to their targets, recomputes the coefficients and
    // zeroes the states.
    void Clear();

    // Starts the ramps' block, then runs n frames in place.
    void Process(float32x2_k* io, unsigned long n);

    const Coefficients& GetCoefficients() const noexcept { return mCoef; }

private:
    void Compute(float gain, float bright) noexcept;

    float mFs = 96000.0f;
    float mC1 = 0.0f;
    float mC2 = 0.0f;
    float32x2_k mS1{}, mS2{};
    Coefficients mCoef{};
    CoefficientRamp<2> mRamp;
    float mGainTarget;
    float mBrightTarget;
};

} // namespace plumo
