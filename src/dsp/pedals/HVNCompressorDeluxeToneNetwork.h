#pragma once

#include "../Float32x2.h"

namespace plumo::HVNCompressorDeluxeSpace {

// The Low/High boost network after the mix, a third-order analog response
//   H(s) = (a s + b s^2 + c s^3) / (76300 + d s + e s^2 + f s^3)
// whose coefficients follow the Low (h) and High (o) values, discretised by
// the bilinear substitution s = 2 fs (1 - 1/z) / (1 + 1/z) without
// prewarping. The poles follow Low only; High moves the numerator. Runs in
// double, transposed direct form II, one state set per lane.
class ToneNetwork
{
public:
    void Prepare(float sampleRate) noexcept;
    void Clear() noexcept;

    // Recomputes the coefficients for Low h and High o.
    void SetKnobs(float low, float high) noexcept;

    float32x2_k Process(const float32x2_k& x) noexcept
    {
        float32x2_k y;
        for (int c = 0; c < 2; ++c)
        {
            const double in = x[c];
            const double out = mB[0] * in + mS[0][c];
            mS[0][c] = mB[1] * in - mA[1] * out + mS[1][c];
            mS[1][c] = mB[2] * in - mA[2] * out + mS[2][c];
            mS[2][c] = mB[3] * in - mA[3] * out;
            y[c] = static_cast<float>(out);
        }
        return y;
    }

private:
    double mTwoFs = 192000.0;
    double mB[4] = { 0.0, 0.0, 0.0, 0.0 };
    double mA[4] = { 1.0, 0.0, 0.0, 0.0 };
    double mS[3][2] = { { 0.0, 0.0 }, { 0.0, 0.0 }, { 0.0, 0.0 } };
};

} // namespace plumo::HVNCompressorDeluxeSpace
