/*
 * Turns the Low and High values into normalised digital coefficients, which both processing paths
 * of the class then read. Prepare has to come before SetKnobs: it sets the 2 fs factor but leaves
 * coefficients already in place unchanged.
 */
#include "HVNCompressorDeluxeToneNetwork.h"

namespace plumo::HVNCompressorDeluxeSpace {

void ToneNetwork::Prepare(float sampleRate) noexcept { mTwoFs = 2.0 * static_cast<double>(sampleRate); }

void ToneNetwork::Clear() noexcept
{
    for (auto& s : mS)
        s[0] = s[1] = 0.0;
}

void ToneNetwork::SetKnobs(float low, float high) noexcept
{
    const double h = low;
    const double o = high;
    // Analog polynomials in s, lowest power first.
    const double num[4] = { 0.0, 12.476895 + 226.4972 * h + 0.4972 * o,
                            0.00082772613 + 0.09723928 * h + 0.0074550168 * o,
                            5.2929426e-6 * h + 4.7671536e-5 * h * o };
    const double den[4] = { 76300.0, 2312.9769 + 1529.3572 * h, 0.12766310 + 14.891713 * h, 0.00081634908 * h };

    // s^k (1 + 1/z)^3 = K^k (1 - 1/z)^k (1 + 1/z)^(3 - k), as polynomials in 1/z.
    static constexpr double kBasis[4][4] = {
        { 1.0, 3.0, 3.0, 1.0 },
        { 1.0, 1.0, -1.0, -1.0 },
        { 1.0, -1.0, -1.0, 1.0 },
        { 1.0, -3.0, 3.0, -1.0 },
    };
    double b[4] = { 0.0, 0.0, 0.0, 0.0 };
    double a[4] = { 0.0, 0.0, 0.0, 0.0 };
    double kPow = 1.0;
    for (int k = 0; k < 4; ++k)
    {
        for (int j = 0; j < 4; ++j)
        {
            b[j] += num[k] * kPow * kBasis[k][j];
            a[j] += den[k] * kPow * kBasis[k][j];
        }
        // kPow holds K^k with K = 2 fs, so at 48 kHz it steps through 1, 96000 and 96000^2.
        kPow *= mTwoFs;
    }
    // Dividing by a[0] makes mA[0] equal to 1, which is why the recursions start at mA[1].
    const double inv = 1.0 / a[0];
    for (int j = 0; j < 4; ++j)
    {
        mB[j] = b[j] * inv;
        mA[j] = a[j] * inv;
    }
}

} // namespace plumo::HVNCompressorDeluxeSpace
