#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LanePair.h"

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

    // Process(io[i] * gain) over a block with fixed coefficients, both lanes
    // side by side and the states in registers; post(y) gives the value
    // stored, with the output as float.
    template <class Post>
    void ProcessBlock(float32x2_k* io, unsigned n, float gain, Post&& post) noexcept
    {
        const lanes::F2 k(gain);
        const lanes::D2 b0(mB[0]), b1(mB[1]), b2(mB[2]), b3(mB[3]);
        const lanes::D2 a1(mA[1]), a2(mA[2]), a3(mA[3]);
        lanes::D2 s0(_mm_set_pd(mS[0][1], mS[0][0]));
        lanes::D2 s1(_mm_set_pd(mS[1][1], mS[1][0]));
        lanes::D2 s2(_mm_set_pd(mS[2][1], mS[2][0]));
        for (unsigned i = 0; i < n; ++i)
        {
            const lanes::D2 in(lanes::F2(io[i]) * k);
            const lanes::D2 out = b0 * in + s0;
            s0 = b1 * in - a1 * out + s1;
            s1 = b2 * in - a2 * out + s2;
            s2 = b3 * in - a3 * out;
            post(out.ToFloat()).Store(io[i]);
        }
        _mm_storel_pd(&mS[0][0], s0.v);
        _mm_storeh_pd(&mS[0][1], s0.v);
        _mm_storel_pd(&mS[1][0], s1.v);
        _mm_storeh_pd(&mS[1][1], s1.v);
        _mm_storel_pd(&mS[2][0], s2.v);
        _mm_storeh_pd(&mS[2][1], s2.v);
    }

private:
    double mTwoFs = 192000.0;
    double mB[4] = { 0.0, 0.0, 0.0, 0.0 };
    double mA[4] = { 1.0, 0.0, 0.0, 0.0 };
    double mS[3][2] = { { 0.0, 0.0 }, { 0.0, 0.0 }, { 0.0, 0.0 } };
};

} // namespace plumo::HVNCompressorDeluxeSpace
