/*
 * Mixes a filtered clean signal, an octave-down voice and a pitch-shifted voice. The down voice
 * comes from a divider: peak followers on a tracking filter drive a latch and a flip-flop, which
 * gates or inverts the phase-shifted input. Process runs a divider pass that fills mWork and
 * mOctave, a filter pass that mixes them into mWork, and then the shifters on the raw input.
 * PrepareToPlay must come first, as it sizes the buffers and sets the rate-dependent coefficients,
 * and a block may not exceed its maxBlock.
 */
#include "SubtavoDeluxe.h"

#include "../LanePair.h"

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

} // namespace

SubtavoDeluxe::SubtavoDeluxe(float* param) : StompBoxBase(param)
{
    mUpShifter[0].MemoryClear();
    mUpShifter[1].MemoryClear();
}

void SubtavoDeluxe::SetParameter(unsigned index, float value)
{
    // The bound keeps the write inside this pedal's share of the parameter array. Indices 6 to 8
    // have no case below; they take effect through the shifters, which receive every index.
    if (index < GetParamEnd() - GetParamBegin())
        StoreValue(mParam + index, value);
    switch (index)
    {
    // The level knobs are scaled here: 0.5 gives a clean gain of 1 and, in case 3, a down gain of
    // 4.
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
    // Resizing can move the storage, so this must not overlap Process, which holds raw pointers
    // into these buffers.
    mWork.resize(maxBlock);
    mOctave.resize(maxBlock);
    mUpBuffer[0].resize(maxBlock);
    mUpBuffer[1].resize(maxBlock);

    const float r = 1.0f / fs;
    const double f = fs;
    // Clean filter pairs a + b cf of the bilinear tilt filter.
    auto pair = [](double a, double b) { return CoefficientPair{ static_cast<float>(a), static_cast<float>(b) }; };
    // At cf 0.5 numerator and denominator are equal and the filter is flat. At cf 0 the bass gain
    // is 299800 / 99800, about 3, and at cf 1 it is about 1/3, while the treble tilts the other
    // way.
    mCleanN0 = pair(149900.0 + 29.98 * f, 79.8 * f - 100000.0);
    mCleanN1 = pair(149900.0 - 29.98 * f, -(100000.0 + 79.8 * f));
    mCleanD0 = pair(49900.0 + 109.78 * f, 100000.0 - 79.8 * f);
    mCleanD1 = pair(49900.0 - 109.78 * f, 100000.0 + 79.8 * f);

    mDownTone.Prepare(fs);
    mInHpGain = mOutHpGain = std::tan(21.99115f * r);
    // pow(10, -k * r) per sample falls by 60 dB in 3 / k seconds: 37.5 gives 80 ms, 300 gives 10
    // ms, 750 gives 4 ms and 11.152416 gives 269 ms.
    mReleaseHigh = std::pow(10.0f, -37.5f * r);
    mBandPeakDecay = mReleaseSmooth = std::pow(10.0f, -300.0f * r);
    mModeGainMax = std::tan(2513.2742f * r);
    mTrackGain = std::tan(1884.9557f * r);
    mModeGainMin = std::tan(628.31854f * r);
    // The mode filter takes both gain limits, so they have to be computed before this call.
    mModeFilter.Prepare(mModeGainMin, mModeGainMax);
    mPeakAttack = std::pow(10.0f, -750.0f * r);
    mReleaseLow = std::pow(10.0f, -11.152416f * r);
    for (auto& stage : mCrossover)
    {
        // inv solves the filter's loop without a delay. With 2r equal to the square root of 2 each
        // section is a Butterworth filter, and two in a row make a Linkwitz-Riley slope.
        stage.g = std::tan(175.9292f * r);
        stage.r = 0.70710677f;
        stage.d = 2.0f * stage.r + stage.g;
        stage.inv = 1.0f / (1.0f + stage.d * stage.g);
    }
    // NaN equals nothing, so the next frame recomputes the clean coefficients from the new pairs
    // even if the knob has not moved.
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
    // The clean filter's coefficients stay, since they depend on rate and knob and not on past
    // audio.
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
    using lanes::F2;

    // The switch multiplies the level, so turning the voice off is a ramp to 0. The divider and
    // its filters keep running meanwhile, which keeps their state current for the next fade-in.
    mDownLevelRamp.StartBlock(mDownOn.load(std::memory_order_relaxed) * mDownLevelTarget.load(std::memory_order_relaxed),
                              kRampFactor384);
    mCleanLevelRamp.StartBlock(mCleanLevelTarget.load(std::memory_order_relaxed), kRampFactor384);
    mDownFilterRamp.StartBlock(mDownFilterTarget.load(std::memory_order_relaxed), kRampFactor384);
    mCleanFilterRamp.StartBlock(mCleanFilterTarget.load(std::memory_order_relaxed), kRampFactor384);
    mModeRamp.StartBlock(mDownModeTarget.load(std::memory_order_relaxed), kRampFactor384);

    float32x2_k* work = mWork.data();
    float32x2_k* octave = mOctave.data();
    const F2 g(mTrackGain);
    const F2 one(1.0f), two(2.0f);

    // Divider pass: input high-pass, tracking, crossover, adaptive release,
    // followers, latch and flip-flop, all-passes and the octave signal, both
    // lanes per instruction with the state in registers. The mode ramp runs
    // on a copy here; the filter pass advances the ramp itself.
    {
        const F2 inHpGain(mInHpGain);
        F2 inHp(mInHpState);
        F2 track[4] = { F2(mTrackState[0]), F2(mTrackState[1]), F2(mTrackState[2]), F2(mTrackState[3]) };
        F2 xs1[3], xs2[3], xd[3], xg[3], xinv[3];
        for (unsigned k = 0; k < 3; ++k)
        {
            xs1[k] = F2(mCrossover[k].s1);
            xs2[k] = F2(mCrossover[k].s2);
            xd[k] = F2(mCrossover[k].d);
            xg[k] = F2(mCrossover[k].g);
            xinv[k] = F2(mCrossover[k].inv);
        }
        // high comes first, from the two old states, then each integrator adds its step. A state
        // becomes twice the integrator's output minus its old value: s1 = gh + band, which is 2 gh
        // + old s1.
        auto crossover = [&](unsigned k, F2 u, F2& high, F2& low) {
            high = (u - xs1[k] * xd[k] - xs2[k]) * xinv[k];
            const F2 gh = high * xg[k];
            const F2 band = gh + xs1[k];
            xs1[k] = gh + band;
            const F2 gb = band * xg[k];
            low = gb + xs2[k];
            xs2[k] = gb + low;
        };
        // mBandPeak is ordered lane first, then band: elements 0 and 2 are the low peaks of lanes
        // 0 and 1, elements 1 and 3 the high ones.
        F2 peakLow = lanes::fromLanes(mBandPeak[0], mBandPeak[2]);
        F2 peakHigh = lanes::fromLanes(mBandPeak[1], mBandPeak[3]);
        F2 release(mRelease);
        F2 posPeak(mPosPeak), negPeak(mNegPeak);
        F2 allpass0(mAllpassState[0]), allpass1(mAllpassState[1]);
        // Latch, previous comparator outputs, flip-flop clock and q as lane masks.
        auto mask = [](bool a, bool b) { return _mm_castsi128_ps(_mm_setr_epi32(a ? -1 : 0, b ? -1 : 0, 0, 0)); };
        __m128 latch = mask(mLatch[0], mLatch[1]);
        // The previous comparator outputs are stored as 1 or 0, so comparing with zero rebuilds
        // the full-bit masks.
        __m128 prevPos = _mm_cmpneq_ps(F2(mPrevPos).v, _mm_setzero_ps());
        __m128 prevNeg = _mm_cmpneq_ps(F2(mPrevNeg).v, _mm_setzero_ps());
        __m128 clock = mask(mFlipFlop[0].clock, mFlipFlop[1].clock);
        __m128 q = mask(mFlipFlop[0].q, mFlipFlop[1].q);

        const F2 decay(mBandPeakDecay), weight(mReleaseWeight), relLow(mReleaseLow), relHigh(mReleaseHigh);
        const F2 smooth(mReleaseSmooth), smoothRest(1.0f - mReleaseSmooth), attack(mPeakAttack);
        const __m128 minD = _mm_set1_ps(1e-7f);
        const F2 minusOne(-1.0f), modeDepth(mModeDepth);
        LinearRamp modeRamp = mModeRamp;

        for (unsigned i = 0; i < n; ++i)
        {
            const F2 u(in[i]);
            const F2 hw = (u - inHp) * inHpGain;
            const F2 hl = inHp + hw;
            inHp = hl + hw;
            const F2 x = u - hl;
            // The filter pass takes its clean signal from work, before tracking alters it.
            x.Store(work[i]);

            // Fundamental tracking.
            F2 t = x;
            for (auto& s : track)
            {
                const F2 w = (t - s) * g;
                t = s + w;
                s = t + w;
            }

            // Linkwitz-Riley split of the tracked signal at 56 Hz.
            F2 hp1, lp1, hp2, lowBand, highBand, lp3;
            // Section 0 must run first, as its outputs feed the other two: low-pass twice for the
            // bass, high-pass twice for the treble.
            crossover(0, t, hp1, lp1);
            crossover(1, lp1, hp2, lowBand);
            crossover(2, hp1, highBand, lp3);

            // Release between 80 ms (treble) and 269 ms (bass).
            peakLow = lanes::max(decay * peakLow, lanes::abs(lowBand));
            peakHigh = lanes::max(decay * peakHigh, lanes::abs(highBand));
            const F2 wpl = weight * peakLow;
            const F2 d = wpl + peakHigh;
            // Lanes with d below 1e-7 keep the treble release; the others'
            // quotient is at least positive (no zero denominators reach it).
            const __m128 useQuotient = _mm_cmpge_ps(d.v, minD);
            const F2 safeD = lanes::select(useQuotient, d, one);
            // c is the average of the two release factors weighted by band level: with wpl 0.3 and
            // peakHigh 0.1 it is 0.75 relLow + 0.25 relHigh. The min keeps rounding from lifting
            // it above relLow.
            const F2 c = lanes::select(useQuotient, lanes::min((wpl * relLow + peakHigh * relHigh) / safeD, relLow),
                                       relHigh);
            // Smoothing over 10 ms keeps the followers' decay from jumping when the band balance
            // changes.
            release = smoothRest * c + smooth * release;

            // Peak followers and comparators.
            posPeak = lanes::select(_mm_cmplt_ps(t.v, posPeak.v), release * posPeak, t + attack * (posPeak - t));
            negPeak = lanes::select(_mm_cmplt_ps(negPeak.v, t.v), release * negPeak, t + attack * (negPeak - t));
            // The comparison uses the updated followers. With posPeak 0.5, t 1 and attack 0.9 the
            // follower moves to 0.95, still below t, so pos holds while the signal pushes the peak
            // up and drops once t falls under the decaying peak.
            const __m128 pos = _mm_cmpge_ps(t.v, posPeak.v);
            const __m128 neg = _mm_cmple_ps(t.v, negPeak.v);

            // A rising pos sets the latch, else a rising neg resets it; the
            // flip-flop toggles as the latch is set.
            const __m128 set = _mm_andnot_ps(prevPos, pos);
            // andnot inverts its first operand, so these are rising edges. If both occur in one
            // frame, the latch ends up set.
            const __m128 reset = _mm_andnot_ps(prevNeg, neg);
            latch = _mm_or_ps(set, _mm_andnot_ps(reset, latch));
            prevPos = pos;
            prevNeg = neg;
            // clock still holds the previous latch, so q toggles on a rise alone: latch 0, 1, 0,
            // 1, 0 gives q 0, 1, 1, 0, 0, half the rate. Updating clock before this line would
            // stop the toggling.
            q = _mm_xor_ps(q, _mm_andnot_ps(clock, latch));
            clock = latch;
            const F2 gate(_mm_and_ps(q, one.v));
            const F2 flip = lanes::select(q, one, minusOne);

            // Two first-order all-passes at the tracking corner.
            const F2 w0 = (x - allpass0) * g;
            // Twice the low-pass minus the input is an all-pass with double the low-pass's phase
            // lag. Two of them therefore lag as much as the four tracking stages, which lines the
            // signal up with the flip-flop edges.
            const F2 l0 = allpass0 + w0;
            allpass0 = l0 + w0;
            const F2 a1 = two * l0 - x;
            const F2 w1 = (a1 - allpass1) * g;
            const F2 l1 = allpass1 + w1;
            allpass1 = l1 + w1;
            const F2 a2 = two * l1 - a1;

            const F2 m = modeDepth * F2(modeRamp.Next());
            // With m 0 the signal is switched on and off, with m 1 its sign alternates. For a2 0.8
            // and m 0.25 the output is 0.8 while q is set and -0.2 while it is clear.
            const F2 o = (one - m) * (a2 * gate) + m * (a2 * flip);
            o.Store(octave[i]);
        }

        inHp.Store(mInHpState);
        for (unsigned k = 0; k < 4; ++k)
            track[k].Store(mTrackState[k]);
        for (unsigned k = 0; k < 3; ++k)
        {
            xs1[k].Store(mCrossover[k].s1);
            xs2[k].Store(mCrossover[k].s2);
        }
        mBandPeak[0] = peakLow.Lane0();
        mBandPeak[1] = peakHigh.Lane0();
        mBandPeak[2] = peakLow.Lane1();
        mBandPeak[3] = peakHigh.Lane1();
        release.Store(mRelease);
        posPeak.Store(mPosPeak);
        negPeak.Store(mNegPeak);
        allpass0.Store(mAllpassState[0]);
        allpass1.Store(mAllpassState[1]);
        // movemask gathers the sign bit of each lane; bits 0 and 1 are the two audio lanes.
        const int latchBits = _mm_movemask_ps(latch), posBits = _mm_movemask_ps(prevPos),
                  negBits = _mm_movemask_ps(prevNeg), clockBits = _mm_movemask_ps(clock), qBits = _mm_movemask_ps(q);
        for (unsigned lane = 0; lane < 2; ++lane)
        {
            mLatch[lane] = (latchBits >> lane) & 1;
            mPrevPos[lane] = (posBits >> lane) & 1 ? 1.0f : 0.0f;
            mPrevNeg[lane] = (negBits >> lane) & 1 ? 1.0f : 0.0f;
            mFlipFlop[lane].clock = (clockBits >> lane) & 1;
            mFlipFlop[lane].q = (qBits >> lane) & 1;
            // The loop carries q alone, so its complement is rebuilt here.
            mFlipFlop[lane].qBar = !mFlipFlop[lane].q;
        }
    }

    // Filter pass: the down tone network, the mode filter, the clean tilt
    // filter, the levels and the output high-pass. The down network's two
    // divisions per frame are its longest chain; the other sections overlap it.
    {
        SubtavoDlxSpace::DownTone::Run downTone(mDownTone);
        SubtavoDlxSpace::ModeFilter::Run modeFilter(mModeFilter);
        LinearRamp downLevelRamp = mDownLevelRamp, cleanLevelRamp = mCleanLevelRamp;
        LinearRamp cleanFilterRamp = mCleanFilterRamp, downFilterRamp = mDownFilterRamp, modeRamp = mModeRamp;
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
            // The clamp keeps cf in the range where d0, the divisor below, is positive: it runs
            // from 49900 + 109.78 f at 0 to 149900 + 29.98 f at 1.
            const float cf = std::min(std::max(fRamp, 1e-9f), 1.0f);
            const float mode = modeRamp.Next();
            const float dPot = downFilterRamp.Next();

            const F2 o(octave[i]);
            const F2 v = downTone.Step(o, dPot);
            const F2 lm = modeFilter.Step(o, dPot);
            // Mode crossfades from the tone network at 0 to the trimmed mode filter at 1. Both
            // step every frame, so neither resumes from stale state.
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
            // One-pole low-pass of the mix; subtracting its output l below leaves the high-pass.
            const F2 w = (mix - outHp) * outHpGain;
            const F2 l = outHp + w;
            outHp = l + w;
            (mix - l).Store(work[i]);
        }

        downTone.Finish();
        modeFilter.Finish();
        // The ramps ran as local copies, so one not written back would repeat its glide in the
        // next block.
        mDownLevelRamp = downLevelRamp;
        mCleanLevelRamp = cleanLevelRamp;
        mCleanFilterRamp = cleanFilterRamp;
        mDownFilterRamp = downFilterRamp;
        mModeRamp = modeRamp;
        mCleanCf = cleanCf;
        // Both lanes hold the same coefficient, so lane 0 is enough to restore it.
        mCleanN0At = n0.Lane0();
        mCleanN1At = n1.Lane0();
        mCleanD0At = d0.Lane0();
        mCleanD1At = d1.Lane0();
        prevIn.Store(mCleanPrevIn);
        prevOut.Store(mCleanPrevOut);
        outHp.Store(mOutHpState);
    }

    float* up0 = mUpBuffer[0].data();
    float* up1 = mUpBuffer[1].data();
    for (unsigned i = 0; i < n; ++i)
    {
        // The shifters get the raw input, not the high-passed one. As out has not been written
        // yet, in is still intact even when both are the same buffer.
        up0[i] = in[i][0];
        up1[i] = in[i][1];
    }
    SubtavoDlxSpace::PitchShifter::ProcessPair(mUpShifter[0], mUpShifter[1], up0, up1, up0, up1, n);

    // The up voice joins after the output high-pass and so bypasses it.
    for (unsigned i = 0; i < n; ++i)
        out[i] = float32x2_k(up0[i], up1[i]) + work[i];
}

} // namespace plumo
