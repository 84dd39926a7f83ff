#include "SubtavoDeluxe.h"

#include <algorithm>
#include <cmath>
#include <emmintrin.h>
#include <limits>

namespace plumo::juce_plugin_template {
const std::vector<ParamDescription> SubtavoDeluxeParamDescriptor = {
    knobParam("Clean Level", "SubtavoDlx_CleanLevel", 0.5f),
    knobParam("Clean Filter", "SubtavoDlx_CleanFilter", 0.5f),
    switchParam("Down On", "SubtavoDlx_DownOn", 1.0f),
    knobParam("Down Level", "SubtavoDlx_DownLevel", 0.5f),
    knobParam("Down Filter", "SubtavoDlx_DownFilter", 0.5f),
    switchParam("Down Mode", "SubtavoDlx_DownMode", 0.0f),
    switchParam("Up On", "SubtavoDlx_UpOn", 1.0f),
    knobParam("Up Level", "SubtavoDlx_UpLevel", 0.5f),
    knobParam("Up Filter", "SubtavoDlx_UpFilter", 0.5f),
};
}

namespace plumo {

namespace {

// One-pole low-pass with the prewarped gain g used as is.
inline float32x2_k onePole(const float32x2_k& u, float32x2_k& s, float g) noexcept
{
    const float32x2_k w = (u - s) * g;
    const float32x2_k y = s + w;
    s = y + w;
    return y;
}

inline __m128 load2(const float32x2_k& f) noexcept
{
    return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(f.v)));
}

inline float32x2_k store2(__m128 v) noexcept
{
    float32x2_k f;
    _mm_storel_pi(reinterpret_cast<__m64*>(f.v), v);
    return f;
}

// Level of the mode filter relative to the RC down filter.
constexpr float kModeFilterTrim = 0.5158222f;

} // namespace

[[gnu::always_inline]] inline void SubtavoDeluxe::CrossoverStage_(SvfStage& st, const float32x2_k& u, float32x2_k& high, float32x2_k& low) noexcept
{
    high = (u - st.s1 * st.d - st.s2) * st.inv;
    const float32x2_k gh = high * st.g;
    const float32x2_k band = gh + st.s1;
    st.s1 = gh + band;
    const float32x2_k gb = band * st.g;
    low = gb + st.s2;
    st.s2 = gb + low;
}

SubtavoDeluxe::SubtavoDeluxe(float* param) : StompBoxBase(param)
{
    mUpShifter[0].MemoryClear();
    mUpShifter[1].MemoryClear();
}

void SubtavoDeluxe::SetParameter(unsigned index, float value)
{
    if (index < GetParamEnd() - GetParamBegin())
        StoreValue(mParam + index, value);
    switch (index)
    {
    case 0: mCleanLevelTarget.store(2.0f * value, std::memory_order_relaxed); break;
    case 1: mCleanFilterTarget.store(value, std::memory_order_relaxed); break;
    case 2: mDownOn.store(value, std::memory_order_relaxed); break;
    case 3: mDownLevelTarget.store(8.0f * value, std::memory_order_relaxed); break;
    case 4: mDownFilterTarget.store(value, std::memory_order_relaxed); break;
    case 5: mDownModeTarget.store(value, std::memory_order_relaxed); break;
    default: break;
    }
    mUpShifter[0].SetParameter(index, value);
    mUpShifter[1].SetParameter(index, value);
}

void SubtavoDeluxe::PrepareToPlay(float fs, unsigned maxBlock)
{
    mWork.resize(maxBlock);
    mUpBuffer[0].resize(maxBlock);
    mUpBuffer[1].resize(maxBlock);

    const float r = 1.0f / fs;
    const double f = fs;
    // Clean filter pairs a + b cf of the bilinear tilt filter.
    auto pair = [](double a, double b) { return CoefficientPair{ static_cast<float>(a), static_cast<float>(b) }; };
    mCleanN0 = pair(149900.0 + 29.98 * f, 79.8 * f - 100000.0);
    mCleanN1 = pair(149900.0 - 29.98 * f, -(100000.0 + 79.8 * f));
    mCleanD0 = pair(49900.0 + 109.78 * f, 100000.0 - 79.8 * f);
    mCleanD1 = pair(49900.0 - 109.78 * f, 100000.0 + 79.8 * f);

    mDownTone.Prepare(fs);
    mInHpGain = mOutHpGain = std::tan(21.99115f * r);
    mReleaseHigh = std::pow(10.0f, -37.5f * r);
    mBandPeakDecay = mReleaseSmooth = std::pow(10.0f, -300.0f * r);
    mModeGainMax = std::tan(2513.2742f * r);
    mTrackGain = std::tan(1884.9557f * r);
    mModeGainMin = std::tan(628.31854f * r);
    mModeFilter.Prepare(mModeGainMin, mModeGainMax);
    mPeakAttack = std::pow(10.0f, -750.0f * r);
    mReleaseLow = std::pow(10.0f, -11.152416f * r);
    for (auto& stage : mCrossover)
    {
        stage.g = std::tan(175.9292f * r);
        stage.r = 0.70710677f;
        stage.d = 2.0f * stage.r + stage.g;
        stage.inv = 1.0f / (1.0f + stage.d * stage.g);
    }
    mCleanCf = std::numeric_limits<float>::quiet_NaN();
    for (auto& up : mUpShifter)
        up.SetRateSettings(static_cast<double>(fs), std::tan(62.831856f * r), 2.5f, 0.008f, 0.0005f);
}

void SubtavoDeluxe::MemoryClear()
{
    // The voices fade in from 0 after every clear.
    for (LinearRamp* ramp : { &mDownLevelRamp, &mDownFilterRamp, &mCleanLevelRamp, &mCleanFilterRamp, &mModeRamp })
        ramp->Snap(0.0f);
    mInHpState = mOutHpState = float32x2_k{};
    for (auto& s : mTrackState)
        s = float32x2_k{};
    for (auto& s : mAllpassState)
        s = float32x2_k{};
    mPosPeak = mNegPeak = float32x2_k{};
    mLatch[0] = mLatch[1] = false;
    mPrevPos = mPrevNeg = float32x2_k{};
    mRelease = float32x2_k{};
    for (float& p : mBandPeak)
        p = 0.0f;
    for (auto& stage : mCrossover)
        stage.s1 = stage.s2 = float32x2_k{};
    mCleanPrevIn = mCleanPrevOut = float32x2_k{};
    mDownTone.Clear();
    mModeFilter.Clear();
    for (auto& ff : mFlipFlop)
        ff = FlipFlop{};
    mUpShifter[0].MemoryClear();
    mUpShifter[1].MemoryClear();
}

void SubtavoDeluxe::Process(const float32x2_k* in, const float32x2_k*, float32x2_k* out, unsigned n, unsigned)
{
    mDownLevelRamp.StartBlock(mDownOn.load(std::memory_order_relaxed) * mDownLevelTarget.load(std::memory_order_relaxed),
                              kRampFactor384);
    mCleanLevelRamp.StartBlock(mCleanLevelTarget.load(std::memory_order_relaxed), kRampFactor384);
    mDownFilterRamp.StartBlock(mDownFilterTarget.load(std::memory_order_relaxed), kRampFactor384);
    mCleanFilterRamp.StartBlock(mCleanFilterTarget.load(std::memory_order_relaxed), kRampFactor384);
    mModeRamp.StartBlock(mDownModeTarget.load(std::memory_order_relaxed), kRampFactor384);

    float32x2_k* work = mWork.data();
    for (unsigned i = 0; i < n; ++i)
        work[i] = in[i] - onePole(in[i], mInHpState, mInHpGain);

    const float g = mTrackGain;
    for (unsigned i = 0; i < n; ++i)
    {
        const float32x2_k x = work[i];
        const float fRamp = mCleanFilterRamp.Next();
        const float h = mDownLevelRamp.Next();
        const float lc = mCleanLevelRamp.Next();
        const float cf = std::min(std::max(fRamp, 1e-9f), 1.0f);

        // Fundamental tracking.
        float32x2_k t = x;
        for (auto& s : mTrackState)
            t = onePole(t, s, g);

        // Linkwitz-Riley split of the tracked signal at 56 Hz.
        float32x2_k hp1, lp1, hp2, lowBand, highBand, lp3;
        CrossoverStage_(mCrossover[0], t, hp1, lp1);
        CrossoverStage_(mCrossover[1], lp1, hp2, lowBand);
        CrossoverStage_(mCrossover[2], hp1, highBand, lp3);

        // Release between 80 ms (treble) and 269 ms (bass), both lanes at once.
        float32x2_k release;
        {
            const __m128 decay = _mm_set1_ps(mBandPeakDecay);
            const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
            // Operands ordered as std::max and std::min pick them (NaN included).
            const __m128 pl = _mm_max_ps(_mm_and_ps(load2(lowBand), absMask),
                                         _mm_mul_ps(decay, _mm_setr_ps(mBandPeak[0], mBandPeak[2], 0.0f, 0.0f)));
            const __m128 ph = _mm_max_ps(_mm_and_ps(load2(highBand), absMask),
                                         _mm_mul_ps(decay, _mm_setr_ps(mBandPeak[1], mBandPeak[3], 0.0f, 0.0f)));
            const __m128 weight = _mm_set1_ps(mReleaseWeight);
            const __m128 low = _mm_set1_ps(mReleaseLow), high = _mm_set1_ps(mReleaseHigh);
            const __m128 wpl = _mm_mul_ps(weight, pl);
            const __m128 d = _mm_add_ps(wpl, ph);
            // Lanes with d below 1e-7 keep the treble release; the others'
            // quotient is at least positive (no zero denominators reach it).
            const __m128 useQuotient = _mm_cmpge_ps(d, _mm_set1_ps(1e-7f));
            const __m128 safeD = _mm_or_ps(_mm_and_ps(useQuotient, d), _mm_andnot_ps(useQuotient, _mm_set1_ps(1.0f)));
            const __m128 q = _mm_min_ps(low, _mm_div_ps(_mm_add_ps(_mm_mul_ps(wpl, low), _mm_mul_ps(ph, high)), safeD));
            const __m128 c = _mm_or_ps(_mm_and_ps(useQuotient, q), _mm_andnot_ps(useQuotient, high));
            const __m128 smooth = _mm_set1_ps(mReleaseSmooth);
            const __m128 rel = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(1.0f - mReleaseSmooth), c),
                                          _mm_mul_ps(smooth, load2(mRelease)));
            mRelease = release = store2(rel);
            alignas(16) float plv[4], phv[4];
            _mm_store_ps(plv, pl);
            _mm_store_ps(phv, ph);
            mBandPeak[0] = plv[0];
            mBandPeak[1] = phv[0];
            mBandPeak[2] = plv[1];
            mBandPeak[3] = phv[1];
        }

        float32x2_k gate, flip;
        for (unsigned lane = 0; lane < 2; ++lane)
        {
            const float rel = release[lane];

            const float tl = t[lane];
            const float sp = mPosPeak[lane];
            mPosPeak[lane] = tl < sp ? rel * sp : tl + mPeakAttack * (sp - tl);
            const float sn = mNegPeak[lane];
            mNegPeak[lane] = sn < tl ? rel * sn : tl + mPeakAttack * (sn - tl);

            const float pos = tl >= mPosPeak[lane] ? 1.0f : 0.0f;
            const float neg = tl <= mNegPeak[lane] ? 1.0f : 0.0f;
            if (mPrevPos[lane] == 0.0f && pos == 1.0f)
                mLatch[lane] = true;
            else if (mPrevNeg[lane] == 0.0f && neg == 1.0f)
                mLatch[lane] = false;
            mPrevPos[lane] = pos;
            mPrevNeg[lane] = neg;

            FlipFlop& ff = mFlipFlop[lane];
            const bool cl = mLatch[lane];
            if (cl != ff.clock && cl)
            {
                ff.q = !ff.q;
                ff.qBar = !ff.q;
            }
            ff.clock = cl;
            gate[lane] = ff.q ? 1.0f : 0.0f;
            flip[lane] = ff.q ? 1.0f : -1.0f;
        }

        // Two first-order all-passes at the tracking corner.
        const float32x2_k a1 = 2.0f * onePole(x, mAllpassState[0], g) - x;
        const float32x2_k a2 = 2.0f * onePole(a1, mAllpassState[1], g) - a1;

        const float mode = mModeRamp.Next();
        const float m = mModeDepth * mode;
        const float32x2_k o = (1.0f - m) * (a2 * gate) + m * (a2 * flip);

        const float dPot = mDownFilterRamp.Next();

        const float32x2_k v = mDownTone.Process(o, dPot);
        const float32x2_k lm = mModeFilter.Process(o, dPot);

        const float32x2_k dv = lm * (mode * kModeFilterTrim) + v * (1.0f - mode);

        // Clean tilt filter.
        if (!(cf == mCleanCf))
        {
            // Kept while the ramp rests.
            mCleanN0At = mCleanN0.At(cf);
            mCleanN1At = mCleanN1.At(cf);
            mCleanD0At = mCleanD0.At(cf);
            mCleanD1At = mCleanD1.At(cf);
            mCleanCf = cf;
        }
        const float32x2_k y = store2(_mm_div_ps(
            _mm_sub_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(mCleanN0At), load2(x)),
                                  _mm_mul_ps(_mm_set1_ps(mCleanN1At), load2(mCleanPrevIn))),
                       _mm_mul_ps(_mm_set1_ps(mCleanD1At), load2(mCleanPrevOut))),
            _mm_set1_ps(mCleanD0At)));
        mCleanPrevIn = x;
        mCleanPrevOut = y;

        work[i] = dv * h + y * lc;
    }

    for (unsigned i = 0; i < n; ++i)
        work[i] = work[i] - onePole(work[i], mOutHpState, mOutHpGain);

    float* up0 = mUpBuffer[0].data();
    float* up1 = mUpBuffer[1].data();
    for (unsigned i = 0; i < n; ++i)
    {
        up0[i] = in[i][0];
        up1[i] = in[i][1];
    }
    SubtavoDlxSpace::PitchShifter::ProcessPair(mUpShifter[0], mUpShifter[1], up0, up1, up0, up1, n);

    for (unsigned i = 0; i < n; ++i)
        out[i] = float32x2_k(up0[i], up1[i]) + work[i];
}

} // namespace plumo
