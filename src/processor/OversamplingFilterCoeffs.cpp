/*
 * Computes the taps of a Kaiser-windowed sinc low-pass one at a time. The setters cache the terms
 * for window shape, cutoff and rate, and GetFilterCoeff combines them on each call. The setters
 * can run in any order, because each one derives its terms again from the stored values.
 */
#include "processor/OversamplingFilterCoeffs.h"

#include <algorithm>
#include <cmath>

namespace plumo::juce_plugin_template {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

double CKaiserWindowCoeffs::BesselI0(double x)
{
    double sum = 1.0;
    double power = 1.0;
    double factorial = 1.0;
    for (int k = 1; k <= 15; ++k)
    {
        power *= x * 0.5;
        factorial *= k;
        const double term = power / factorial;
        sum += term * term;
    }
    return sum;
}

void CKaiserWindowCoeffs::SetFilterLength(unsigned length)
{
    mLength = length;
    mCentre = (static_cast<double>(length) - 1.0) * 0.5;
    // With a length of 1 the division would be by zero; 0 instead puts the single tap at the
    // window's peak.
    mInvLengthMinusOne = length > 1 ? 1.0 / (static_cast<double>(length) - 1.0) : 0.0;
}

void CKaiserWindowCoeffs::SetSideLobeAttenuation(double a)
{
    mAttenuation = a;
    // Beta 0 gives a rectangular window. 100 dB takes the second branch: 0.1102 * 91.3 is about
    // 10.06.
    if (a <= 21.0)
        mBeta = 0.0;
    else if (a >= 50.0)
        mBeta = 0.1102 * (a - 8.7);
    else
        mBeta = 0.5842 * std::pow(a - 21.0, 0.4) + 0.07886 * (a - 21.0);
    mInvI0Beta = 1.0 / BesselI0(mBeta);
}

double CKaiserWindowCoeffs::Window(int n) const
{
    if (n < 0 || static_cast<unsigned>(n) >= mLength)
        return 0.0;
    // u runs from -1 at the first tap to 1 at the last: for 48 taps, 2 * -23.5 / 47 = -1. The max
    // below keeps a rounding error from making the root NaN.
    const double u = 2.0 * (n - mCentre) * mInvLengthMinusOne;
    return BesselI0(mBeta * std::sqrt(std::max(0.0, 1.0 - u * u))) * mInvI0Beta;
}

void CFirLpfCoeffs::UpdateRate_(int fs)
{
    mFs = fs;
    mInvFs = 1.0 / fs;
    mTwoFcOverFs = 2.0 * mCutoff * mInvFs;
    mOmega = 2.0 * kPi * mCutoff * mInvFs;
}

void CFirLpfCoeffs::SetCutoff(int cutoffHz)
{
    mCutoff = cutoffHz;
    UpdateRate_(mFs);
}

void CFirLpfCoeffs::SetGainDb(double gainDb) { mGain = std::pow(10.0, gainDb * 0.05); }

COversamplingFilterCoeffs::COversamplingFilterCoeffs()
{
    SetFilterLength(48);
    // Beta and the cutoff terms start at 0 in the fields; this call and the next derive them.
    SetSideLobeAttenuation(100.0);
    SetSampleRate(44100);
}

void COversamplingFilterCoeffs::SetFilterLength(unsigned length) { CKaiserWindowCoeffs::SetFilterLength(length); }

void COversamplingFilterCoeffs::SetSampleRate(int baseRate)
{
    mBaseRate = baseRate;
    UpdateRate_(static_cast<int>(baseRate * mOversampling));
}

void COversamplingFilterCoeffs::SetOversamplingRate(int factor)
{
    mOversampling = factor;
    UpdateRate_(static_cast<int>(mBaseRate * mOversampling));
}

double COversamplingFilterCoeffs::GetFilterCoeff(int n) const
{
    if (n < 0 || static_cast<unsigned>(n) >= mLength)
        return 0.0;
    const double d = n - mCentre;
    const double base = mOversampling * mGain * mTwoFcOverFs;
    // Reached only with an odd length: 48 taps centre on 23.5, between two taps. sin(x)/x would be
    // 0/0 here, and its limit and the window are both 1.
    if (d == 0.0)
        return base;
    const double x = mOmega * d;
    return base * std::sin(x) / x * Window(n);
}

unsigned COversamplingFilterCoeffs::GetDelayOffsetInputSamples() const
{
    // Half the length in input samples, rounded down: 48 taps at factor 4 give 24 / 4 = 6.
    return static_cast<unsigned>((mLength / 2) / mOversampling);
}

} // namespace plumo::juce_plugin_template
