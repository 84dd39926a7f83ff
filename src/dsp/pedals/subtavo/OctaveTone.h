#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LinearRamp.h"

namespace plumo::SubtavoSpace {

// Third-order RC low-pass of the octave path, in double precision. With the
// Filter pot P and r = 110000 - P:
// H(s) = 1 / (1 + (0.00114 + 2e-8 r) s + (2.82e-11 r + 4.7e-16 r^2) s^2 + 4.418e-19 r^2 s^3),
// discretised by trapezoidal companion models of its three capacitors.
class OctaveTone
{
public:
    OctaveTone();
    OctaveTone(const OctaveTone&) = delete;
    OctaveTone& operator=(const OctaveTone&) = delete;

    void Prepare(float sampleRate) noexcept;
    void Clear() noexcept;

    void StartBlock(float targetP) noexcept { mRamp.StartBlock({ targetP }); }
    void Tick() { mRamp.Tick(); }
    void Snap(float targetP) { mRamp.Snap({ targetP }); }

    float64x2_k Process(const float64x2_k& u) noexcept
    {
        const float64x2_k common = u * mCu + mS1 * mC1 + mS2 * mC2;
        const float64x2_k v = common + mS3 * mC3;
        const float64x2_k x = v * mXv + mS2 * mXs2 + mS3 * mXs3;
        const float64x2_k y = v * mYv - common + mS3 * mYs3;
        mS1 = x * mTwoA - mS1;
        mS2 = y * mTwoA - mS2;
        mS3 = v * mTwoB - mS3;
        return v;
    }

private:
    void Update_(float p) noexcept;

    float64x2_k mS1{}, mS2{}, mS3{};
    double mA = 0.0; // capacitor admittances, fs * 94 nF and fs * 20 nF
    double mB = 0.0;
    double mTwoA = 0.0, mTwoB = 0.0;
    double mCu = 0.0, mC1 = 0.0, mC2 = 0.0, mC3 = 0.0;
    double mXv = 0.0, mXs2 = 0.0, mXs3 = 0.0;
    double mYv = 0.0, mYs3 = 0.0;
    CoefficientRamp<1> mRamp;
};

} // namespace plumo::SubtavoSpace
