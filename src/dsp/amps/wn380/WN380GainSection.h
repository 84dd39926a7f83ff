#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LanePair.h"
#include "blocks/LinearRamp.h"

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

    // The section in registers for one block, a frame at a time, so that a
    // block loop can run it beside other stages. The constructor starts the
    // ramps' block; while they rest the coefficients stay in registers.
    // Save puts the state back.
    struct Run
    {
        explicit Run(WN380GainSection& g);
        lanes::F2 Step(lanes::F2 x)
        {
            if (moving)
                Tick_();
            const lanes::F2 y = x * a0 + s1 * a1 + s2 * a2;
            const lanes::F2 w = s1 * m3 + x * m5 + s2 * m4m8 + y * m6m7;
            s1 = w * twoC1 - s1;
            const lanes::F2 v = y - (y * m1 + s2 * m2);
            s2 = v * twoC2 - s2;
            return y;
        }
        void Save() const noexcept
        {
            s1.Store(section.mS1);
            s2.Store(section.mS2);
        }

        WN380GainSection& section;
        bool moving;
        lanes::F2 twoC1, twoC2, a0, a1, a2, m1, m2, m3, m5, m4m8, m6m7, s1, s2;

    private:
        void Load_() noexcept;
        void Tick_();
    };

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
