#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LinearRamp.h"

namespace plumo::SubtavoSpace {

// Tilt tone control of the clean path: an inverting second-order section
// whose 100 kOhm pot R moves the tilt, H(s) = -Q(s; 100000 - R) / Q(s; R) with
// Q(s; r) = (r + 49900) + (84.7801 + 0.0002 r) s + (0.0328791 - 2.39001e-7 r) s^2.
// Trapezoidal discretisation (bilinear, no prewarping), transposed direct
// form II with two states per lane. At R = 50000 it is exactly -1.
class CleanTone
{
public:
    CleanTone();
    CleanTone(const CleanTone&) = delete;
    CleanTone& operator=(const CleanTone&) = delete;

    void Prepare(float sampleRate) noexcept;
    void Clear() noexcept;

    void StartBlock(float targetR) noexcept { mRamp.StartBlock({ targetR }); }
    void Tick() { mRamp.Tick(); }
    void Snap(float targetR) { mRamp.Snap({ targetR }); }

    float32x2_k Process(const float32x2_k& x) noexcept
    {
        const float32x2_k y = x * mB0 + mS1;
        mS1 = x * mB1 - y * mA1 + mS2;
        mS2 = x * mB2 - y * mA2;
        return y;
    }

    // Response of the analogue prototype at R, for checks.
    static void AnalogueCoefficients(double r, double num[3], double den[3]) noexcept;

private:
    void Update_(float r) noexcept;

    float32x2_k mS1{};
    float32x2_k mS2{};
    double mTwoFs = 96000.0;
    float mB0 = -1.0f, mB1 = 0.0f, mB2 = 0.0f, mA1 = 0.0f, mA2 = 0.0f;
    CoefficientRamp<1> mRamp;
};

} // namespace plumo::SubtavoSpace
