/*
 * Turns the tone pot's resistance into one digital second-order section: each value the ramp
 * reports goes to Update_, which builds the analogue numerator and denominator and maps both to z.
 */
#include "CleanTone.h"

namespace plumo::SubtavoSpace {

namespace {

void quadratic(double r, double q[3]) noexcept
{
    q[0] = r + 49900.0;
    q[1] = 84.7801 + 0.0002 * r;
    q[2] = 0.0328791 - 2.39001e-7 * r;
}

} // namespace

CleanTone::CleanTone()
{
    mRamp.onChange = [this](const CoefficientRamp<1>::Values& v) { Update_(v[0]); };
}

void CleanTone::AnalogueCoefficients(double r, double num[3], double den[3]) noexcept
{
    // The numerator is the denominator's polynomial at the mirrored pot position. At r = 1 the
    // analogue gain is about -3.0 at 0 Hz and -0.27 towards high frequencies.
    quadratic(100000.0 - r, num);
    for (int i = 0; i < 3; ++i)
        num[i] = -num[i];
    quadratic(r, den);
}

// The coefficients keep their old values until the ramp next calls Update_.
void CleanTone::Prepare(float sampleRate) noexcept { mTwoFs = 2.0 * static_cast<double>(sampleRate); }

void CleanTone::Clear() noexcept
{
    mS1 = float32x2_k{};
    mS2 = float32x2_k{};
}

void CleanTone::Update_(float r) noexcept
{
    double num[3], den[3];
    AnalogueCoefficients(static_cast<double>(r), num, den);
    const double c = mTwoFs;
    const double c2 = c * c;
    // Bilinear substitution s = c (1 - z^-1) / (1 + z^-1).
    auto z0 = [&](const double* q) { return q[0] + q[1] * c + q[2] * c2; };
    auto z1 = [&](const double* q) { return 2.0 * (q[0] - q[2] * c2); };
    auto z2 = [&](const double* q) { return q[0] - q[1] * c + q[2] * c2; };
    const double a0 = z0(den);
    mB0 = static_cast<float>(z0(num) / a0);
    mB1 = static_cast<float>(z1(num) / a0);
    mB2 = static_cast<float>(z2(num) / a0);
    mA1 = static_cast<float>(z1(den) / a0);
    mA2 = static_cast<float>(z2(den) / a0);
}

} // namespace plumo::SubtavoSpace
