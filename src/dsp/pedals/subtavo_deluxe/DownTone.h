#pragma once

#include "blocks/Float32x2.h"
#include "blocks/LanePair.h"

#include <limits>

namespace plumo::SubtavoDlxSpace {

// Third-order RC low-pass of the down voice, single precision, coefficients
// computed every frame from the ramped Down Filter value D. With the pot
// resistance rho = 110000 - 100000 D:
// H(s) = 1 / (1 + (0.00114 + 2e-8 rho) s + (2.82e-11 rho + 4.7e-16 rho^2) s^2 + 4.418e-19 rho^2 s^3),
// about 76 Hz (D = 0) to 150 Hz (D = 1) at -3 dB.
struct DownTone
{
    float c1 = 0.0f; // capacitor admittances fs * 94 nF, fs * 94 nF, fs * 20 nF
    float c2 = 0.0f;
    float c3 = 0.0f;
    float32x2_k s1{}, s2{}, s3{};

    void Prepare(float sampleRate) noexcept
    {
        c1 = c2 = sampleRate * 9.4e-8f;
        c3 = sampleRate * 2e-8f;
        mD = std::numeric_limits<float>::quiet_NaN();
    }

    void Clear() noexcept { s1 = s2 = s3 = float32x2_k{}; }

    // The network over a run of frames with its state and terms in
    // registers; Finish() stores them back.
    class Run
    {
    public:
        explicit Run(DownTone& t) noexcept : mT(t), mS1(t.s1), mS2(t.s2), mS3(t.s3) { Load_(); }

        lanes::F2 Step(lanes::F2 o, float d) noexcept
        {
            using lanes::F2;
            // The pot's terms, kept while d rests.
            if (!(d == mD))
            {
                mT.Design_(d);
                Load_();
            }
            const F2 b3 = mS3 * mGdC2 + mS2 * mGdC3;
            const F2 v1 = (mGd * b3 + mB1 * (F2(5e-5f) * o + mS1)) / mDen;
            const F2 v2 = ((mC3 * v1 - mS3) * mGd + mC3 * mS2) / mB1;
            const F2 v = (mB0 * v1 + b3) / mB1 - v2;
            mS1 = v1 * mTwoC1 - mS1;
            mS2 = v2 * mTwoC2 - mS2;
            mS3 = v * mTwoC3 - mS3;
            return v;
        }

        void Finish() noexcept
        {
            mS1.Store(mT.s1);
            mS2.Store(mT.s2);
            mS3.Store(mT.s3);
        }

    private:
        void Load_() noexcept
        {
            mD = mT.mD;
            mGd = lanes::F2(mT.mGd);
            mB0 = lanes::F2(mT.mB0);
            mB1 = lanes::F2(mT.mB1);
            mDen = lanes::F2(mT.mDen);
            mGdC2 = lanes::F2(mT.mGdC2);
            mGdC3 = lanes::F2(mT.mGdC3);
            mC3 = lanes::F2(mT.c3);
            mTwoC1 = lanes::F2(2.0f * mT.c1);
            mTwoC2 = lanes::F2(2.0f * mT.c2);
            mTwoC3 = lanes::F2(2.0f * mT.c3);
        }

        DownTone& mT;
        lanes::F2 mS1, mS2, mS3;
        float mD = 0.0f;
        lanes::F2 mGd, mB0, mB1, mDen, mGdC2, mGdC3, mC3, mTwoC1, mTwoC2, mTwoC3;
    };

    float32x2_k Process(const float32x2_k& o, float d) noexcept
    {
        Run run(*this);
        const lanes::F2 v = run.Step(lanes::F2(o), d);
        run.Finish();
        return v.Frame();
    }

private:
    void Design_(float d) noexcept
    {
        const float kIn = 5e-5f;
        const float rho = 110000.0f - 100000.0f * d;
        mGd = 1.0f / rho;
        const float bz = (mGd + c2) * c3;
        mB0 = (mGd + c3) * mGd;
        mB1 = mB0 + bz;
        mDen = bz * mGd + (c1 + kIn) * mB1;
        mGdC2 = mGd + c2;
        mGdC3 = mGd + c3;
        mD = d;
    }

    float mD = std::numeric_limits<float>::quiet_NaN(); // the d of the terms below (NaN: none yet)
    float mGd = 0.0f, mB0 = 0.0f, mB1 = 0.0f, mDen = 0.0f, mGdC2 = 0.0f, mGdC3 = 0.0f;
};

} // namespace plumo::SubtavoDlxSpace
