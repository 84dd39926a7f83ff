#pragma once

#include "Float32x2.h"

#include <limits>

namespace plumo::SubtavoDlxSpace {

// Down filter of the square-wave mode: three one-pole stages with a positive
// feedback path but no resonant peak; gain about 1.26 at 0 Hz and -3 dB
// (relative to 0 Hz) at about 54, 137 and 222 Hz for D = 0, 0.5 and 1.
struct ModeFilter
{
    float gainMin = 0.0f; // tan(200 pi / fs)
    float gainMax = 0.0f; // tan(800 pi / fs)
    float32x2_k sa{}, sb{}, sc{}, sd{};

    void Prepare(float gMin, float gMax) noexcept
    {
        gainMin = gMin;
        gainMax = gMax;
        mD = std::numeric_limits<float>::quiet_NaN();
    }

    void Clear() noexcept { sa = sb = sc = sd = float32x2_k{}; }

    float32x2_k Process(const float32x2_k& o, float d) noexcept
    {
        if (!(d == mD))
        {
            // Kept while d rests.
            const float gR = gainMin + (gainMax - gainMin) * d;
            mCb = 1.0f / (gR + 1.0f);
            mG = gR * mCb;
            const float cd = 1.1f * mG;
            mAr = 1.0f / (cd * mG + 1.0f - cd);
            mCe = (1.1f - cd) * mCb;
            mD = d;
        }
        const float cb = mCb, g = mG, ar = mAr, ce = mCe;
        const float32x2_k w1 = (o - sd) * g;
        const float32x2_k l1 = sd + w1;
        sd = w1 + l1;
        const float32x2_k w2 = (l1 - sa) * g;
        const float32x2_k l2 = sa + w2;
        sa = w2 + l2;
        const float32x2_k u = sc * ce - sb * cb + l2;
        const float32x2_k w3 = (u * ar - sb) * g;
        const float32x2_k l = sb + w3;
        sb = w3 + l;
        sc = sc + (l * 1.1f - sc) * (2.0f * g);
        return l;
    }

private:
    float mD = std::numeric_limits<float>::quiet_NaN(); // the d of the terms below (NaN: none yet)
    float mCb = 0.0f, mG = 0.0f, mAr = 0.0f, mCe = 0.0f;
};

} // namespace plumo::SubtavoDlxSpace
