/*
 * Runs one input sample through a bank of band filters, each of which mixes its band with its own
 * oscillator, and returns the weighted sum. With AVX2, Process handles eight bands at a time:
 * runGroups filters and mixes, a scalar loop updates the period of the bands that just crossed
 * zero upwards, and advancePhases then moves the oscillators. Otherwise ProcessReference_ does the
 * same band by band through FilterChannel. Both paths keep their state in mLanes, and Init has to
 * fill it first.
 */
#include "FilterBank.h"

#include "PitchShiftConst.h"

#include <algorithm>
#include <immintrin.h>

namespace plumo::SubtavoDlxSpace {

namespace {

// Eight lanes of PitchShiftConst::CosLookup. The unsigned phase becomes a
// float through its two 16-bit halves: the high half times 65536 is exact, so
// the sum is rounded once, as the direct conversion is.
__attribute__((target("avx2"))) inline __m256 cosLookup8(__m256i phase) noexcept
{
    const __m256 hi = _mm256_cvtepi32_ps(_mm256_srli_epi32(phase, 16));
    const __m256 lo = _mm256_cvtepi32_ps(_mm256_and_si256(phase, _mm256_set1_epi32(0xffff)));
    const __m256 value = _mm256_add_ps(_mm256_mul_ps(hi, _mm256_set1_ps(65536.0f)), lo);
    // Maps the full 32-bit phase range onto 0 to 4094. A phase of 0xFFFFFFFF rounds up to 2^32 as
    // a float and gives index 4094 with fraction 0, so the table needs a pair at that index too.
    const __m256 x = _mm256_mul_ps(value, _mm256_set1_ps(9.5320866e-7f));
    const __m256i i = _mm256_cvttps_epi32(x);
    const __m256 f = _mm256_sub_ps(x, _mm256_cvtepi32_ps(i));
    // Both ends of each interval in one 64-bit gather, four lanes at a time:
    // lanes 0, 1, 4, 5 first and 2, 3, 6, 7 second, so that the shuffles
    // below give the ends in lane order.
    const __m256i order = _mm256_permutevar8x32_epi32(i, _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7));
    const double* pairs = reinterpret_cast<const double*>(PitchShiftConst::CosPairTable.data());
    // Every mask bit is set, so all lanes are loaded and the zero source never shows through.
    const __m256d all = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    const __m256 g0 = _mm256_castpd_ps(
        _mm256_mask_i32gather_pd(_mm256_setzero_pd(), pairs, _mm256_castsi256_si128(order), all, 8));
    const __m256 g1 = _mm256_castpd_ps(
        _mm256_mask_i32gather_pd(_mm256_setzero_pd(), pairs, _mm256_extracti128_si256(order, 1), all, 8));
    // Each pair holds the interval's start in its even float and its end in its odd one: a0 b0 a1
    // b1 and a2 b2 a3 b3 become a0 a1 a2 a3 here and b0 b1 b2 b3 below.
    const __m256 a = _mm256_shuffle_ps(g0, g1, _MM_SHUFFLE(2, 0, 2, 0));
    const __m256 b = _mm256_shuffle_ps(g0, g1, _MM_SHUFFLE(3, 1, 3, 1));
    return _mm256_add_ps(a, _mm256_mul_ps(f, _mm256_sub_ps(b, a)));
}

// Everything of FilterChannel::ProcessSample for eight bands at a time except
// the period update at a rising crossing: returns, per group, the lanes where
// one happened (their sinceCrossing is left for the update to read).
__attribute__((target("avx2"))) void runGroups(FilterBank::Lanes& l, unsigned groups, float input,
                                               unsigned* rising) noexcept
{
    const __m256 x = _mm256_set1_ps(input);
    const __m256 two = _mm256_set1_ps(2.0f);
    const __m256 zero = _mm256_setzero_ps();
    for (unsigned g = 0; g < groups; ++g)
    {
        const unsigned o = 8 * g;
        // First section, with numerator p[0] (1 + 2 z^-1 + z^-2), which removes the top of the
        // spectrum. The feedback terms p[1] and p[2] are added, so their signs are already those
        // of the recursion.
        const __m256 u = _mm256_mul_ps(_mm256_load_ps(l.p[0] + o), x);
        const __m256 y = _mm256_add_ps(_mm256_load_ps(l.state[0] + o), u);
        _mm256_store_ps(l.state[0] + o,
                        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_load_ps(l.p[1] + o), y), _mm256_mul_ps(two, u)),
                                      _mm256_load_ps(l.state[1] + o)));
        _mm256_store_ps(l.state[1] + o, _mm256_add_ps(_mm256_mul_ps(_mm256_load_ps(l.p[2] + o), y), u));

        // The second section has numerator p[3] (1 - 2 z^-1 + z^-2), which blocks 0 Hz; the
        // zero-crossing test on c relies on a signal without offset.
        const __m256 v = _mm256_mul_ps(_mm256_load_ps(l.p[3] + o), y);
        const __m256 c = _mm256_add_ps(_mm256_load_ps(l.state[2] + o), v);
        _mm256_store_ps(l.state[2] + o,
                        _mm256_add_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_load_ps(l.p[4] + o), c), _mm256_mul_ps(two, v)),
                                      _mm256_load_ps(l.state[3] + o)));
        _mm256_store_ps(l.state[3] + o, _mm256_add_ps(_mm256_mul_ps(_mm256_load_ps(l.p[5] + o), c), v));

        // First-order all-pass, built from the previous frame's c and e; both have to be read
        // before the stores below replace them.
        const __m256 e = _mm256_add_ps(
            _mm256_mul_ps(_mm256_sub_ps(c, _mm256_load_ps(l.allpassOut + o)), _mm256_load_ps(l.allpassCoef + o)),
            _mm256_load_ps(l.allpassIn + o));
        _mm256_store_ps(l.allpassIn + o, c);
        _mm256_store_ps(l.allpassOut + o, e);

        const __m256i phase = _mm256_load_si256(reinterpret_cast<const __m256i*>(l.phase + o));
        // 1073741823 is a quarter of the phase range, less one step, so the two lookups are a
        // quarter turn apart. The subtraction may wrap, which is harmless for a cyclic phase.
        const __m256 sq = cosLookup8(_mm256_sub_epi32(phase, _mm256_set1_epi32(1073741823)));
        const __m256 cq = cosLookup8(phase);

        const __m256i positive = _mm256_castps_si256(_mm256_cmp_ps(c, zero, _CMP_GT_OQ));
        auto* was = reinterpret_cast<__m256i*>(l.wasPositive + o);
        // A crossing needs c above 0 now and not in the frame before; exactly 0 counts as not
        // positive.
        const __m256i risingLanes = _mm256_andnot_si256(_mm256_load_si256(was), positive);
        _mm256_store_si256(was, positive);
        // Lanes without a crossing count on (risingLanes is -1 where one happened).
        auto* since = reinterpret_cast<__m256i*>(l.sinceCrossing + o);
        _mm256_store_si256(since, _mm256_add_epi32(_mm256_load_si256(since),
                                                   _mm256_andnot_si256(risingLanes, _mm256_set1_epi32(1))));
        rising[g] = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(risingLanes)));

        // Where c and e are a quarter cycle apart, this sum keeps one sideband of the product and
        // cancels the other.
        _mm256_store_ps(l.output + o, _mm256_add_ps(_mm256_mul_ps(c, sq), _mm256_mul_ps(e, cq)));
    }
}

// The oscillators' advance: phase += (uint32) (increment / activePeriod)
// where a period is active. Quotients of 2^31 and above are converted from
// their excess over 2^31, as the unsigned conversion would.
__attribute__((target("avx2"))) void advancePhases(FilterBank::Lanes& l, unsigned groups) noexcept
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 half = _mm256_set1_ps(2147483648.0f);
    for (unsigned g = 0; g < groups; ++g)
    {
        const unsigned o = 8 * g;
        const __m256 period = _mm256_load_ps(l.activePeriod + o);
        // A period of 0 marks an oscillator that stands still. The division below still runs for
        // such a lane, and the mask discards its result.
        const __m256 active = _mm256_cmp_ps(period, zero, _CMP_NEQ_UQ);
        const __m256 inc = _mm256_div_ps(_mm256_load_ps(l.phaseIncrement + o), period);
        const __m256 big = _mm256_cmp_ps(inc, half, _CMP_GE_OQ);
        const __m256i low = _mm256_cvttps_epi32(_mm256_sub_ps(inc, _mm256_and_ps(big, half)));
        // A quotient of 3000000000 is converted as 852516352, and adding 2^31 back gives the full
        // step as an unsigned value.
        const __m256i step = _mm256_add_epi32(low, _mm256_and_si256(_mm256_castps_si256(big),
                                                                    _mm256_set1_epi32(static_cast<int>(0x80000000u))));
        auto* phase = reinterpret_cast<__m256i*>(l.phase + o);
        _mm256_store_si256(phase, _mm256_add_epi32(_mm256_load_si256(phase),
                                                   _mm256_and_si256(_mm256_castps_si256(active), step)));
    }
}

// The functions above contain AVX2 instructions whatever the build's baseline, so Process must not
// reach them on a processor without AVX2. The test runs once and its result is kept.
bool hasVectorPath() noexcept
{
    static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    return avx2;
}

} // namespace

void FilterBank::Init(const float* coefs, const float* allpass, const float* weights, unsigned bands) noexcept
{
    mLanes = Lanes{};
    mBands = std::min(bands, kMaxBands);
    // Rounds up to whole groups, so 9 bands take 2. Process has one crossing mask for each
    // kMaxBands / 8, so kMaxBands has to stay a multiple of 8.
    mGroups = (mBands + 7) / 8;
    for (unsigned b = 0; b < kMaxBands; ++b)
        mCoefs[b] = nullptr;
    for (unsigned b = 0; b < mBands; ++b)
    {
        FilterChannel ch;
        ch.Init(coefs + 6 * b, allpass[b]);
        // Band hands this pointer out again, so the coefficients it points to must stay valid; the
        // vector path reads the per-lane copy made below.
        mCoefs[b] = ch.coefficients;
        for (int k = 0; k < 6; ++k)
            mLanes.p[k][b] = ch.coefficients[k];
        mLanes.weight[b] = weights[b];
        Store_(b, ch);
    }
}

void FilterBank::Clear() noexcept
{
    for (unsigned b = 0; b < mBands; ++b)
    {
        FilterChannel ch = Band(b);
        ch.Clear();
        Store_(b, ch);
    }
}

// Gathers one lane into a separate FilterChannel. Changes to the copy reach the bank only through
// Store_, which leaves the section coefficients and the weight alone.
FilterChannel FilterBank::Band(unsigned b) const noexcept
{
    FilterChannel ch;
    ch.coefficients = mCoefs[b];
    ch.allpassCoef = mLanes.allpassCoef[b];
    ch.phaseIncrement = mLanes.phaseIncrement[b];
    for (int k = 0; k < 4; ++k)
        ch.sectionState[k] = mLanes.state[k][b];
    ch.allpassIn = mLanes.allpassIn[b];
    ch.allpassOut = mLanes.allpassOut[b];
    ch.phase = mLanes.phase[b];
    ch.sinceCrossing = mLanes.sinceCrossing[b];
    ch.wasPositive = mLanes.wasPositive[b] != 0;
    ch.smoothedPeriod = mLanes.smoothedPeriod[b];
    ch.activePeriod = mLanes.activePeriod[b];
    ch.lockCount = mLanes.lockCount[b];
    return ch;
}

void FilterBank::Store_(unsigned b, const FilterChannel& ch) noexcept
{
    mLanes.allpassCoef[b] = ch.allpassCoef;
    mLanes.phaseIncrement[b] = ch.phaseIncrement;
    for (int k = 0; k < 4; ++k)
        mLanes.state[k][b] = ch.sectionState[k];
    mLanes.allpassIn[b] = ch.allpassIn;
    mLanes.allpassOut[b] = ch.allpassOut;
    mLanes.phase[b] = ch.phase;
    mLanes.sinceCrossing[b] = ch.sinceCrossing;
    // The vector path uses this as a bit mask, so true has to be all ones; a plain 1 would leave
    // the sign bit clear and report a crossing in every positive frame.
    mLanes.wasPositive[b] = ch.wasPositive ? -1 : 0;
    mLanes.smoothedPeriod[b] = ch.smoothedPeriod;
    mLanes.activePeriod[b] = ch.activePeriod;
    mLanes.lockCount[b] = ch.lockCount;
}

float FilterBank::ProcessReference_(float x) noexcept
{
    float w = 0.0f;
    for (unsigned b = 0; b < mBands; ++b)
    {
        FilterChannel ch = Band(b);
        w += mLanes.weight[b] * ch.ProcessSample(x);
        Store_(b, ch);
    }
    return w;
}

float FilterBank::Process(float x) noexcept
{
    if (mReference || !hasVectorPath())
        return ProcessReference_(x);

    unsigned rising[kMaxBands / 8];
    runGroups(mLanes, mGroups, x, rising);
    for (unsigned g = 0; g < mGroups; ++g)
        for (unsigned bits = rising[g]; bits != 0; bits &= bits - 1)
        {
            const unsigned b = 8 * g + static_cast<unsigned>(__builtin_ctz(bits));
            // runGroups leaves the crossing frame itself uncounted, hence the + 1: with crossings
            // at frames 10 and 110 the count stands at 99 and m is 100.
            const std::uint32_t m = mLanes.sinceCrossing[b] + 1;
            mLanes.sinceCrossing[b] = 0;
            FilterChannel::OnRisingCrossing(m, mLanes.lockCount[b], mLanes.smoothedPeriod[b], mLanes.activePeriod[b]);
        }
    // Runs after the period updates, so a new period already sets this step, but is heard only
    // from the next sample on.
    advancePhases(mLanes, mGroups);

    // The sum in band order, as the band-by-band loop forms it.
    float w = 0.0f;
    // Float addition depends on its order, so summing by lanes could change the last bits of the
    // result.
    for (unsigned b = 0; b < mBands; ++b)
        w += mLanes.weight[b] * mLanes.output[b];
    return w;
}

} // namespace plumo::SubtavoDlxSpace
