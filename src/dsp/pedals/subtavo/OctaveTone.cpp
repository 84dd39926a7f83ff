/*
 * Solves the octave path's three-capacitor network in advance, so that a frame costs only
 * multiplications and additions: Prepare sets the rate-dependent terms, and the ramp's callback
 * runs Update_ with each pot value it reports.
 */
#include "OctaveTone.h"

namespace plumo::SubtavoSpace {

OctaveTone::OctaveTone()
{
    mRamp.onChange = [this](const CoefficientRamp<1>::Values& v) { Update_(v[0]); };
}

void OctaveTone::Prepare(float sampleRate) noexcept
{
    mA = static_cast<double>(sampleRate * 9.4e-8f);
    mB = static_cast<double>(sampleRate * 2e-8f);
    mTwoA = 2.0 * mA;
    mTwoB = 2.0 * mB;
}

void OctaveTone::Clear() noexcept
{
    mS1 = float64x2_k{};
    mS2 = float64x2_k{};
    mS3 = float64x2_k{};
}

void OctaveTone::Update_(float pot) noexcept
{
    const double k1 = static_cast<double>(5e-5f);
    const double k2 = static_cast<double>(1e-4f);
    const double k3 = static_cast<double>(1.5e-4f);
    const double a = mA;
    const double b = mB;
    const float r = 110000.0f - pot;
    const double g = 1.0 / static_cast<double>(r);
    const double g2 = g * g;
    const double p = a + k1;
    const double l0 = g2 + p * a + g * (k2 + 3.0 * a);
    const double l1 = g2 + b * (a + 2.0 * g);
    const double m = p * g2 + l0 * b;

    mCu = k1 * g2 / m;
    mC1 = g2 / m;
    mC2 = g * (g + p) / m;
    mC3 = l0 / m;
    mXv = l1 / g2;
    mXs2 = -1.0 / g;
    mXs3 = -(a + 2.0 * g) / g2;
    mYv = (b + g) / g;
    // Process subtracts common, which is v without its mS3 part, so this term carries both -1/g
    // and -mC3; y is then (v (b + g) - mS3) / g - v.
    mYs3 = (((-4.0 * a - k3 - g) * g - p * a) * g - l0 * b) / (m * g);
}

} // namespace plumo::SubtavoSpace
