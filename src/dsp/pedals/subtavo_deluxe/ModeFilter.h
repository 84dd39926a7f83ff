#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LanePair.h"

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

    // The filter over a run of frames with its state and terms in
    // registers; Finish() stores them back.
    class Run
    {
    public:
        explicit Run(ModeFilter& f) noexcept : mF(f), mSa(f.sa), mSb(f.sb), mSc(f.sc), mSd(f.sd) { Load_(); }

        lanes::F2 Step(lanes::F2 o, float d) noexcept
        {
            using lanes::F2;
            if (!(d == mD))
            {
                // Kept while d rests.
                mF.Design_(d);
                Load_();
            }
            const F2 w1 = (o - mSd) * mG;
            const F2 l1 = mSd + w1;
            mSd = w1 + l1;
            const F2 w2 = (l1 - mSa) * mG;
            const F2 l2 = mSa + w2;
            mSa = w2 + l2;
            const F2 u = mSc * mCe - mSb * mCb + l2;
            const F2 w3 = (u * mAr - mSb) * mG;
            const F2 l = mSb + w3;
            mSb = w3 + l;
            mSc = mSc + (l * F2(1.1f) - mSc) * mTwoG;
            return l;
        }

        void Finish() noexcept
        {
            mSa.Store(mF.sa);
            mSb.Store(mF.sb);
            mSc.Store(mF.sc);
            mSd.Store(mF.sd);
        }

    private:
        void Load_() noexcept
        {
            mD = mF.mD;
            mCb = lanes::F2(mF.mCb);
            mG = lanes::F2(mF.mG);
            mAr = lanes::F2(mF.mAr);
            mCe = lanes::F2(mF.mCe);
            mTwoG = lanes::F2(2.0f * mF.mG);
        }

        ModeFilter& mF;
        lanes::F2 mSa, mSb, mSc, mSd;
        float mD = 0.0f;
        lanes::F2 mCb, mG, mAr, mCe, mTwoG;
    };

    float32x2_k Process(const float32x2_k& o, float d) noexcept
    {
        Run run(*this);
        const lanes::F2 l = run.Step(lanes::F2(o), d);
        run.Finish();
        return l.Frame();
    }

private:
    void Design_(float d) noexcept
    {
        const float gR = gainMin + (gainMax - gainMin) * d;
        mCb = 1.0f / (gR + 1.0f);
        mG = gR * mCb;
        const float cd = 1.1f * mG;
        mAr = 1.0f / (cd * mG + 1.0f - cd);
        mCe = (1.1f - cd) * mCb;
        mD = d;
    }

    float mD = std::numeric_limits<float>::quiet_NaN(); // the d of the terms below (NaN: none yet)
    float mCb = 0.0f, mG = 0.0f, mAr = 0.0f, mCe = 0.0f;
};

} // namespace plumo::SubtavoDlxSpace
