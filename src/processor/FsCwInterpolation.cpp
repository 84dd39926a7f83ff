/*
 * Resamples blocks of float audio by low-pass filtering them with a polyphase filter bank.
 * SetFilterCoeffs designs the filter, deals its taps out to phase rows and clears the stream
 * state; SetStep then sets the time units. Process walks the output times across each input block,
 * pushing inputs into a ring per channel and blending two neighbouring rows for each output. Ring,
 * position and fraction carry over from call to call, so consecutive blocks continue one stream.
 */
#include "processor/FsCwInterpolation.h"

#include <algorithm>
#include <immintrin.h>

namespace plumo::juce_plugin_template {

namespace {

// Two dot products of one window x with two filters, n a multiple of eight.
// The vector forms sum in a different order from the tap-by-tap loop; the
// results agree to rounding.
using Dot2 = void (*)(const float* x, const float* f0, const float* f1, unsigned n, float* a, float* b) noexcept;

// The target attribute allows AVX instructions in this function alone, so it may be called only
// after chooseDot2 has found AVX on the processor. Loads are unaligned because a window can begin
// at any index of the ring.
__attribute__((target("avx"))) void dot2Avx(const float* x, const float* f0, const float* f1, unsigned n, float* a,
                                            float* b) noexcept
{
    __m256 s0 = _mm256_setzero_ps(), s1 = _mm256_setzero_ps();
    for (unsigned j = 0; j < n; j += 8)
    {
        const __m256 v = _mm256_loadu_ps(x + j);
        s0 = _mm256_add_ps(s0, _mm256_mul_ps(v, _mm256_loadu_ps(f0 + j)));
        s1 = _mm256_add_ps(s1, _mm256_mul_ps(v, _mm256_loadu_ps(f1 + j)));
    }
    // Folds the upper four lanes onto the lower four, which leaves four partial sums per filter.
    const __m128 h0 = _mm_add_ps(_mm256_castps256_ps128(s0), _mm256_extractf128_ps(s0, 1));
    const __m128 h1 = _mm_add_ps(_mm256_castps256_ps128(s1), _mm256_extractf128_ps(s1, 1));
    // Both sums at once: (h0 h1) pairs, then the lanes.
    const __m128 p = _mm_add_ps(_mm_unpacklo_ps(h0, h1), _mm_unpackhi_ps(h0, h1)); // a01 b01 a23 b23
    // Adding the upper pair to the lower one puts the whole sum for f0 in lane 0 and the one for
    // f1 in lane 1.
    const __m128 q = _mm_add_ps(p, _mm_movehl_ps(p, p));
    *a = _mm_cvtss_f32(q);
    *b = _mm_cvtss_f32(_mm_shuffle_ps(q, q, 1));
}

void dot2Sse(const float* x, const float* f0, const float* f1, unsigned n, float* a, float* b) noexcept
{
    // Within each group of eight taps, s0 and s1 take the first four and t0 and t1 the last four,
    // so n must be a multiple of eight here too.
    __m128 s0 = _mm_setzero_ps(), s1 = _mm_setzero_ps(), t0 = _mm_setzero_ps(), t1 = _mm_setzero_ps();
    for (unsigned j = 0; j < n; j += 8)
    {
        const __m128 v = _mm_loadu_ps(x + j), w = _mm_loadu_ps(x + j + 4);
        s0 = _mm_add_ps(s0, _mm_mul_ps(v, _mm_loadu_ps(f0 + j)));
        t0 = _mm_add_ps(t0, _mm_mul_ps(w, _mm_loadu_ps(f0 + j + 4)));
        s1 = _mm_add_ps(s1, _mm_mul_ps(v, _mm_loadu_ps(f1 + j)));
        t1 = _mm_add_ps(t1, _mm_mul_ps(w, _mm_loadu_ps(f1 + j + 4)));
    }
    const __m128 h0 = _mm_add_ps(s0, t0), h1 = _mm_add_ps(s1, t1);
    const __m128 p = _mm_add_ps(_mm_unpacklo_ps(h0, h1), _mm_unpackhi_ps(h0, h1));
    const __m128 q = _mm_add_ps(p, _mm_movehl_ps(p, p));
    *a = _mm_cvtss_f32(q);
    *b = _mm_cvtss_f32(_mm_shuffle_ps(q, q, 1));
}

Dot2 chooseDot2() noexcept { return __builtin_cpu_supports("avx") ? dot2Avx : dot2Sse; }

} // namespace

// The plain filter has neither phases nor a step, so those two arguments are ignored.
void CFirLpfBase::SetFilterCoeffs(unsigned filterLength, int sampleRate, int cutoff, int, unsigned, double gainDb)
{
    mCoeffs->SetFilterLength(filterLength);
    mCoeffs->SetSampleRate(sampleRate);
    mCoeffs->SetCutoff(cutoff);
    mCoeffs->SetGainDb(gainDb);
}

CFscBase::CFscBase(unsigned numChannels)
    : mNumChannels(numChannels), mHistory(numChannels, std::vector<float>(2 * kHistory, 0.0f))
{
}

// Clears only the stream state; filters and step stay. The next output then falls exactly on the
// next input, with silence before it.
void CFscBase::Reset()
{
    for (auto& h : mHistory)
        std::fill(h.begin(), h.end(), 0.0f);
    mWriteIndex = 0;
    mPosition = 0;
    mFraction = 0.0f;
}

// Call SetStep after this, not before: the phase count, step and fraction step are all overwritten
// here. The oversampling must be at least 1, since it divides the filter length.
void CFscBase::SetFilterCoeffs(unsigned filterLength, int sampleRate, int cutoff, int oversampling, unsigned step,
                               double gainDb)
{
    mPhaseFilters.clear();
    const unsigned p = static_cast<unsigned>(std::min(oversampling, 511));
    // Process takes the row number from bit 14 upwards, so the value SetStep puts here has to be
    // in sub-phase units: 4 rows need 4 * 16384 = 65536 per input frame.
    mPhases = p;
    mStep = step;
    mFractionStep = 0.0f;

    mCoeffs->SetSampleRate(sampleRate);
    mCoeffs->SetOversamplingRate(static_cast<int>(p));
    mCoeffs->SetFilterLength(filterLength);
    mCoeffs->SetCutoff(cutoff);
    mCoeffs->SetGainDb(gainDb);

    // Rounds up twice, to whole taps per phase and then to a multiple of four: length 72 with 8
    // phases gives 9, then 12, and mPaddedTaps below becomes 16.
    mTapsPerPhase = ((filterLength + p - 1) / p + 3) / 4 * 4;
    mPhaseFilters.assign(p + 1, std::vector<float>(mTapsPerPhase, 0.0f));
    // The extra row p holds the taps of row 0 moved on by one, so the last real phase also has a
    // right-hand neighbour to blend with.
    for (unsigned phase = 0; phase <= p; ++phase)
    {
        unsigned t = 0;
        for (unsigned n = phase; n < filterLength && t < mTapsPerPhase; n += p, ++t)
            mPhaseFilters[phase][t] = static_cast<float>(mCoeffs->GetFilterCoeff(static_cast<int>(n)));
    }
    mPaddedTaps = (mTapsPerPhase + 7) / 8 * 8;
    mReversedFilters.assign(static_cast<std::size_t>(p + 1) * mPaddedTaps, 0.0f);
    for (unsigned phase = 0; phase <= p; ++phase)
        for (unsigned t = 0; t < mTapsPerPhase; ++t)
            mReversedFilters[static_cast<std::size_t>(phase) * mPaddedTaps + mPaddedTaps - 1 - t] =
                mPhaseFilters[phase][t];
    // The old position was counted in the previous units and would be meaningless with the new
    // filters.
    Reset();
}

// Returns the number of frames written per channel. The output buffers must have room for all of
// them, as nothing here checks their size, and the step must be above zero or the loop would not
// advance.
unsigned CFsCwInterpolation::Process(const float** in, float** out, unsigned numInputFrames)
{
    const std::uint64_t u = mPhases;
    const std::uint64_t limit = static_cast<std::uint64_t>(numInputFrames) * u;
    const unsigned taps = mTapsPerPhase;
    const unsigned padded = mPaddedTaps;
    static const Dot2 dot2 = chooseDot2();
    const bool reference = mReference;

    std::uint64_t position = mPosition;
    float fraction = mFraction;
    std::uint32_t writeIndex = mWriteIndex;
    unsigned produced = 0;

    // With no channels one pass still runs without touching audio, so the position and the
    // returned count stay right.
    const unsigned channels = std::max(mNumChannels, 1u);
    for (unsigned c = 0; c < channels; ++c)
    {
        const bool real = c < mNumChannels;
        float* history = real ? mHistory[c].data() : nullptr;
        const float* input = real ? in[c] : nullptr;
        float* output = real ? out[c] : nullptr;
        // Every channel restarts from the same saved state and so follows the same schedule; the
        // members are written back only after the last one.
        position = mPosition;
        fraction = mFraction;
        writeIndex = mWriteIndex;
        std::uint64_t consumed = 0;
        unsigned k = 0;
        produced = 0;

        while (position < limit)
        {
            // Pushes inputs until the one at or just before the output time is the newest. As
            // position is below limit, k stays below numInputFrames.
            while (consumed <= position)
            {
                ++writeIndex;
                if (real)
                {
                    history[writeIndex & kHistoryMask] = input[k];
                    history[(writeIndex & kHistoryMask) + kHistory] = input[k];
                }
                ++k;
                consumed += u;
            }
            if (real && !reference)
            {
                // Offset from the newest input, split into row and blend weight: 40000 gives row 2
                // and a remainder of 7232, so r is about 0.44.
                const std::uint32_t d = static_cast<std::uint32_t>(position - (consumed - u));
                const unsigned phase = d >> 14;
                const float r = static_cast<float>(d & kSubPhaseMask) * kSubPhaseScale;
                // The window runs from oldest to newest, matching the reversed rows. With 16 taps
                // and writeIndex 5 it starts at 1014 and runs on into the mirrored copy up to
                // 1029.
                const float* window = history + ((writeIndex - (padded - 1)) & kHistoryMask);
                const float* f0 = mReversedFilters.data() + static_cast<std::size_t>(phase) * padded;
                float a, b;
                dot2(window, f0, f0 + padded, padded, &a, &b);
                output[produced] = (1.0f - r) * a + r * b;
            }
            else if (real)
            {
                const std::uint32_t d = static_cast<std::uint32_t>(position - (consumed - u));
                const unsigned phase = d >> 14;
                const float r = static_cast<float>(d & kSubPhaseMask) * kSubPhaseScale;
                const float* f0 = mPhaseFilters[phase].data();
                const float* f1 = mPhaseFilters[phase + 1].data();
                float a = 0.0f, b = 0.0f;
                for (unsigned t = 0; t < taps; ++t)
                {
                    // Walks back from the newest sample, so the rows are used unreversed and the
                    // index is masked at each tap.
                    const float x = history[(writeIndex - t) & kHistoryMask];
                    a += x * f0[t];
                    b += x * f1[t];
                }
                output[produced] = (1.0f - r) * a + r * b;
            }
            ++produced;
            position += mStep;
            // Collects the part of the step below one unit and carries it into position once it
            // reaches a whole unit, which keeps long streams from drifting.
            float f = fraction + mFractionStep;
            if (f >= 1.0f)
            {
                position += 1;
                f -= 1.0f;
            }
            fraction = f;
        }
        // Inputs after the last output still enter the ring, because outputs of the next block
        // reach back to them.
        while (consumed < limit)
        {
            ++writeIndex;
            if (real)
            {
                history[writeIndex & kHistoryMask] = input[k];
                history[(writeIndex & kHistoryMask) + kHistory] = input[k];
            }
            ++k;
            consumed += u;
        }
    }
    // Keeps the next output time relative to the next block. With 65536 units per input and a step
    // of 100000, a one-frame block leaves 34464; the next leaves 68928, so the third gives no
    // output.
    mPosition = static_cast<std::uint32_t>(position - limit);
    mFraction = fraction;
    mWriteIndex = writeIndex;
    return produced;
}

} // namespace plumo::juce_plugin_template
