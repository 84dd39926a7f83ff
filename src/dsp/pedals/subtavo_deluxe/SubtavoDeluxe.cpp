#include "SubtavoDeluxe.h"

#include "blocks/LanePair.h"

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

// Level of the mode filter relative to the RC down filter.
constexpr float kModeFilterTrim = 0.5158222f;
// Tracked fundamental below which a lane counts as quiet (-100 dB), and for
// how long it must stay there before the divider is put back at rest.
constexpr float kQuietLevel = 1.0e-5f;
constexpr float kQuietSeconds = 0.1f;

} // namespace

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
    mGate.resize(maxBlock);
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
    mQuietHold = std::max(1.0f, std::floor(kQuietSeconds * fs));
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
    mQuietFrames = float32x2_k{};
    mUpShifter[0].MemoryClear();
    mUpShifter[1].MemoryClear();
}

void SubtavoDeluxe::Process(const float32x2_k* in, const float32x2_k*, float32x2_k* out, unsigned n,
                            unsigned channels)
{
    using lanes::F2;

    mDownLevelRamp.StartBlock(mDownOn.load(std::memory_order_relaxed) * mDownLevelTarget.load(std::memory_order_relaxed),
                              kRampFactor384);
    mCleanLevelRamp.StartBlock(mCleanLevelTarget.load(std::memory_order_relaxed), kRampFactor384);
    mDownFilterRamp.StartBlock(mDownFilterTarget.load(std::memory_order_relaxed), kRampFactor384);
    mCleanFilterRamp.StartBlock(mCleanFilterTarget.load(std::memory_order_relaxed), kRampFactor384);
    mModeRamp.StartBlock(mDownModeTarget.load(std::memory_order_relaxed), kRampFactor384);

    float32x2_k* work = mWork.data();
    float32x2_k* gates = mGate.data();
    const F2 g(mTrackGain);
    const F2 one(1.0f);

    // Divider pass: input high-pass, tracking, crossover, adaptive release,
    // followers, latch and flip-flop, with the state in registers. Two
    // stereo values share a register where the same steps run on both: the
    // second and third crossover stages, the low and high band peaks, the
    // positive and negative followers and their comparators.
    {
        const F2 inHpGain(mInHpGain);
        F2 inHp(mInHpState);
        F2 track[4] = { F2(mTrackState[0]), F2(mTrackState[1]), F2(mTrackState[2]), F2(mTrackState[3]) };
        const SvfStage& c0 = mCrossover[0];
        const SvfStage& c1 = mCrossover[1];
        const SvfStage& c2 = mCrossover[2];
        const F2 d0(c0.d), g0(c0.g), inv0(c0.inv);
        F2 s10(c0.s1), s20(c0.s2);
        const F2 d12 = lanes::fromQuad(c1.d, c1.d, c2.d, c2.d);
        const F2 g12 = lanes::fromQuad(c1.g, c1.g, c2.g, c2.g);
        const F2 inv12 = lanes::fromQuad(c1.inv, c1.inv, c2.inv, c2.inv);
        F2 s112 = lanes::pack(F2(c1.s1), F2(c2.s1));
        F2 s212 = lanes::pack(F2(c1.s2), F2(c2.s2));
        // Low band peaks of both lanes, then high band peaks.
        F2 peaks = lanes::fromQuad(mBandPeak[0], mBandPeak[2], mBandPeak[1], mBandPeak[3]);
        F2 release(mRelease);
        // Positive followers of both lanes, then negative followers.
        F2 followers = lanes::pack(F2(mPosPeak), F2(mNegPeak));
        // The comparators' previous outputs in the same order, the latch,
        // the flip-flop clock and q, as lane masks.
        auto mask = [](bool a, bool b) { return _mm_castsi128_ps(_mm_setr_epi32(a ? -1 : 0, b ? -1 : 0, 0, 0)); };
        __m128 prev = _mm_cmpneq_ps(lanes::pack(F2(mPrevPos), F2(mPrevNeg)).v, _mm_setzero_ps());
        __m128 latch = mask(mLatch[0], mLatch[1]);
        __m128 clock = mask(mFlipFlop[0].clock, mFlipFlop[1].clock);
        __m128 q = mask(mFlipFlop[0].q, mFlipFlop[1].q);

        const F2 decay(mBandPeakDecay), weight(mReleaseWeight), relLow(mReleaseLow), relHigh(mReleaseHigh);
        const F2 smooth(mReleaseSmooth), smoothRest(1.0f - mReleaseSmooth), attack(mPeakAttack);
        const __m128 minD = _mm_set1_ps(1e-7f);
        const __m128 quietLevel = _mm_set1_ps(kQuietLevel);
        const F2 hold(mQuietHold);
        F2 quiet(mQuietFrames);

        for (unsigned i = 0; i < n; ++i)
        {
            const F2 u(in[i]);
            const F2 hw = (u - inHp) * inHpGain;
            const F2 hl = inHp + hw;
            inHp = hl + hw;
            const F2 x = u - hl;
            x.Store(work[i]);

            // Fundamental tracking.
            F2 t = x;
            for (auto& s : track)
            {
                const F2 w = (t - s) * g;
                t = s + w;
                s = t + w;
            }

            // Linkwitz-Riley split of the tracked signal at 56 Hz: the first
            // stage, then the second (on its low-pass) and the third (on its
            // high-pass) side by side.
            const F2 hp1 = (t - s10 * d0 - s20) * inv0;
            const F2 gh0 = hp1 * g0;
            const F2 band0 = gh0 + s10;
            s10 = gh0 + band0;
            const F2 gb0 = band0 * g0;
            const F2 lp1 = gb0 + s20;
            s20 = gb0 + lp1;
            const F2 hp = (lanes::pack(lp1, hp1) - s112 * d12 - s212) * inv12;
            const F2 gh = hp * g12;
            const F2 band = gh + s112;
            s112 = gh + band;
            const F2 gb = band * g12;
            const F2 lp = gb + s212;
            s212 = gb + lp;
            // The second stage's low-pass (low band), the third's high-pass (high band).
            const F2 bands(_mm_shuffle_ps(lp.v, hp.v, _MM_SHUFFLE(3, 2, 1, 0)));

            // Release between 80 ms (treble) and 269 ms (bass).
            peaks = lanes::max(decay * peaks, lanes::abs(bands));
            const F2 wpl = weight * peaks;
            const F2 ph(_mm_movehl_ps(peaks.v, peaks.v));
            const F2 d = wpl + ph;
            // Lanes with d below 1e-7 keep the treble release; the others'
            // quotient is at least positive (no zero denominators reach it).
            const __m128 useQuotient = _mm_cmpge_ps(d.v, minD);
            const F2 safeD = lanes::select(useQuotient, d, one);
            const F2 c =
                lanes::select(useQuotient, lanes::min((wpl * relLow + ph * relHigh) / safeD, relLow), relHigh);
            release = smoothRest * c + smooth * release;

            // Peak followers: the positive one falls when t is below it, the
            // negative one rises when t is above it; otherwise each moves
            // towards t at the attack rate.
            const F2 tt(_mm_movelh_ps(t.v, t.v));
            const F2 below(_mm_shuffle_ps(tt.v, followers.v, _MM_SHUFFLE(3, 2, 1, 0)));
            const F2 above(_mm_shuffle_ps(followers.v, tt.v, _MM_SHUFFLE(1, 0, 1, 0)));
            followers = lanes::select(_mm_cmplt_ps(below.v, above.v), F2(_mm_movelh_ps(release.v, release.v)) * followers,
                                      tt + attack * (followers - tt));
            // Comparators: t at or above the positive follower, at or below the negative one.
            const __m128 cmp = _mm_cmpge_ps(_mm_shuffle_ps(tt.v, followers.v, _MM_SHUFFLE(3, 2, 1, 0)),
                                            _mm_shuffle_ps(followers.v, tt.v, _MM_SHUFFLE(1, 0, 1, 0)));

            // A rising positive comparator sets the latch, else a rising
            // negative one resets it; the flip-flop toggles as the latch is set.
            const __m128 rise = _mm_andnot_ps(prev, cmp);
            prev = cmp;
            latch = _mm_or_ps(rise, _mm_andnot_ps(_mm_movehl_ps(rise, rise), latch));
            q = _mm_xor_ps(q, _mm_andnot_ps(clock, latch));
            clock = latch;
            // A lane quiet for the hold rests as right after a clear.
            quiet = lanes::select(_mm_cmplt_ps(lanes::abs(t).v, quietLevel), lanes::min(quiet + one, hold), F2());
            const __m128 rest = _mm_cmpeq_ps(quiet.v, hold.v);
            const __m128 rest4 = _mm_movelh_ps(rest, rest);
            followers = F2(_mm_andnot_ps(rest4, followers.v));
            prev = _mm_andnot_ps(rest4, prev);
            latch = _mm_andnot_ps(rest, latch);
            q = _mm_andnot_ps(rest, q);
            clock = _mm_or_ps(rest, clock);
            F2(_mm_and_ps(q, one.v)).Store(gates[i]);
        }

        inHp.Store(mInHpState);
        for (unsigned k = 0; k < 4; ++k)
            track[k].Store(mTrackState[k]);
        s10.Store(mCrossover[0].s1);
        s20.Store(mCrossover[0].s2);
        lanes::lowPair(s112).Store(mCrossover[1].s1);
        lanes::highPair(s112).Store(mCrossover[2].s1);
        lanes::lowPair(s212).Store(mCrossover[1].s2);
        lanes::highPair(s212).Store(mCrossover[2].s2);
        alignas(16) float pk[4];
        _mm_store_ps(pk, peaks.v);
        mBandPeak[0] = pk[0];
        mBandPeak[1] = pk[2];
        mBandPeak[2] = pk[1];
        mBandPeak[3] = pk[3];
        release.Store(mRelease);
        lanes::lowPair(quiet).Store(mQuietFrames);
        lanes::lowPair(followers).Store(mPosPeak);
        lanes::highPair(followers).Store(mNegPeak);
        const int prevBits = _mm_movemask_ps(prev), latchBits = _mm_movemask_ps(latch),
                  clockBits = _mm_movemask_ps(clock), qBits = _mm_movemask_ps(q);
        for (unsigned lane = 0; lane < 2; ++lane)
        {
            mPrevPos[lane] = (prevBits >> lane) & 1 ? 1.0f : 0.0f;
            mPrevNeg[lane] = (prevBits >> (lane + 2)) & 1 ? 1.0f : 0.0f;
            mLatch[lane] = (latchBits >> lane) & 1;
            mFlipFlop[lane].clock = (clockBits >> lane) & 1;
            mFlipFlop[lane].q = (qBits >> lane) & 1;
            mFlipFlop[lane].qBar = !mFlipFlop[lane].q;
        }
    }

    // The octave-up voices up to their output filters, on the block input.
    float* up0 = mUpBuffer[0].data();
    float* up1 = mUpBuffer[1].data();
    for (unsigned i = 0; i < n; ++i)
    {
        up0[i] = in[i][0];
        up1[i] = in[i][1];
    }
    // With one lane in use the second voice's bank rests.
    SubtavoDlxSpace::PitchShifter::BankPair(mUpShifter[0], mUpShifter[1], up0, up1, up0, up1, n, channels != 1);

    // Filter pass: the all-passes, the octave signal, the down tone network,
    // the mode filter, the clean tilt filter, the levels, the output
    // high-pass and the up voices' output filters, then the sum. The down
    // network's two divisions per frame are its longest chain; the other
    // sections overlap it.
    {
        SubtavoDlxSpace::PitchShifter::OutputPair upOutput(mUpShifter[0], mUpShifter[1]);
        SubtavoDlxSpace::DownTone::Run downTone(mDownTone);
        SubtavoDlxSpace::ModeFilter::Run modeFilter(mModeFilter);
        LinearRamp downLevelRamp = mDownLevelRamp, cleanLevelRamp = mCleanLevelRamp;
        LinearRamp cleanFilterRamp = mCleanFilterRamp, downFilterRamp = mDownFilterRamp, modeRamp = mModeRamp;
        F2 allpass0(mAllpassState[0]), allpass1(mAllpassState[1]);
        const F2 two(2.0f), modeDepth(mModeDepth);
        float cleanCf = mCleanCf;
        F2 n0(mCleanN0At), n1(mCleanN1At), d0(mCleanD0At), d1(mCleanD1At);
        F2 prevIn(mCleanPrevIn), prevOut(mCleanPrevOut);
        const F2 outHpGain(mOutHpGain);
        F2 outHp(mOutHpState);

        for (unsigned i = 0; i < n; ++i)
        {
            const F2 x(work[i]);
            const float fRamp = cleanFilterRamp.Next();
            const F2 h(downLevelRamp.Next());
            const F2 lc(cleanLevelRamp.Next());
            const float cf = std::min(std::max(fRamp, 1e-9f), 1.0f);

            // Two first-order all-passes at the tracking corner.
            const F2 w0 = (x - allpass0) * g;
            const F2 l0 = allpass0 + w0;
            allpass0 = l0 + w0;
            const F2 a1 = two * l0 - x;
            const F2 w1 = (a1 - allpass1) * g;
            const F2 l1 = allpass1 + w1;
            allpass1 = l1 + w1;
            const F2 a2 = two * l1 - a1;

            // The divider's output gates a2 (0 or 1) or flips its sign (-1 or 1).
            const float mode = modeRamp.Next();
            const F2 m = modeDepth * F2(mode);
            const F2 gate(gates[i]);
            const F2 flip = gate * two - one;
            const F2 o = (one - m) * (a2 * gate) + m * (a2 * flip);

            const float dPot = downFilterRamp.Next();
            const F2 v = downTone.Step(o, dPot);
            const F2 lm = modeFilter.Step(o, dPot);
            const F2 dv = lm * F2(mode * kModeFilterTrim) + v * F2(1.0f - mode);

            // Clean tilt filter.
            if (!(cf == cleanCf))
            {
                // Kept while the ramp rests.
                n0 = F2(mCleanN0.At(cf));
                n1 = F2(mCleanN1.At(cf));
                d0 = F2(mCleanD0.At(cf));
                d1 = F2(mCleanD1.At(cf));
                cleanCf = cf;
            }
            const F2 y = (n0 * x + n1 * prevIn - d1 * prevOut) / d0;
            prevIn = x;
            prevOut = y;

            const F2 mix = dv * h + y * lc;
            const F2 w = (mix - outHp) * outHpGain;
            const F2 l = outHp + w;
            outHp = l + w;
            const F2 up = upOutput.Step(lanes::fromLanes(up0[i], up1[i]));
            (up + (mix - l)).Store(out[i]);
        }

        downTone.Finish();
        modeFilter.Finish();
        upOutput.Finish();
        mDownLevelRamp = downLevelRamp;
        mCleanLevelRamp = cleanLevelRamp;
        mCleanFilterRamp = cleanFilterRamp;
        mDownFilterRamp = downFilterRamp;
        mModeRamp = modeRamp;
        allpass0.Store(mAllpassState[0]);
        allpass1.Store(mAllpassState[1]);
        mCleanCf = cleanCf;
        mCleanN0At = n0.Lane0();
        mCleanN1At = n1.Lane0();
        mCleanD0At = d0.Lane0();
        mCleanD1At = d1.Lane0();
        prevIn.Store(mCleanPrevIn);
        prevOut.Store(mCleanPrevOut);
        outHp.Store(mOutHpState);
    }

}

} // namespace plumo
