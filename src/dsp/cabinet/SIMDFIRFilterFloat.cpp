/*
 * Convolves one lane of samples with taps that the caller passes on every call, so the taps may
 * change between blocks while the history stays. Prepare makes room for the block behind the past
 * samples; Process copies the block there, computes the outputs in ever narrower groups, and moves
 * the newest length - 1 samples to the front for the next call. The wide loops take as many
 * outputs as fit, then the four-lane loops and a scalar loop finish the rest from the same index
 * t.
 */
#include "SIMDFIRFilterFloat.h"

#include <algorithm>
#include <cstring>
#include <immintrin.h>

namespace plumo {

namespace {

// Wider forms of the same loop for processors that have them: each lane is
// still one output summing its products in tap order with separate multiplies
// and adds, so every path gives the same bits. They return the outputs done.
#define QUILLON_WIDE_BLOCKS(NAME, TARGET, V, LANES, PREFIX)                                                    \
    __attribute__((target(TARGET))) std::size_t NAME(const float* r, const float* h, float* out, std::size_t n, \
                                                     std::size_t len) noexcept                                \
    {                                                                                                         \
        constexpr std::size_t kWidth = 8 * LANES;                                                             \
        std::size_t t = 0;                                                                                    \
        for (; t + kWidth <= n; t += kWidth)                                                                  \
        {                                                                                                     \
            V a0 = PREFIX##_setzero_ps(), a1 = a0, a2 = a0, a3 = a0, a4 = a0, a5 = a0, a6 = a0, a7 = a0;        \
            const float* p = h + t;                                                                           \
            for (std::size_t k = 0; k < len; ++k)                                                             \
            {                                                                                                 \
                const V c = PREFIX##_set1_ps(r[k]);                                                           \
                const float* q = p + k;                                                                       \
                a0 = PREFIX##_add_ps(a0, PREFIX##_mul_ps(c, PREFIX##_loadu_ps(q)));                           \
                a1 = PREFIX##_add_ps(a1, PREFIX##_mul_ps(c, PREFIX##_loadu_ps(q + LANES)));                   \
                a2 = PREFIX##_add_ps(a2, PREFIX##_mul_ps(c, PREFIX##_loadu_ps(q + 2 * LANES)));               \
                a3 = PREFIX##_add_ps(a3, PREFIX##_mul_ps(c, PREFIX##_loadu_ps(q + 3 * LANES)));               \
                a4 = PREFIX##_add_ps(a4, PREFIX##_mul_ps(c, PREFIX##_loadu_ps(q + 4 * LANES)));               \
                a5 = PREFIX##_add_ps(a5, PREFIX##_mul_ps(c, PREFIX##_loadu_ps(q + 5 * LANES)));               \
                a6 = PREFIX##_add_ps(a6, PREFIX##_mul_ps(c, PREFIX##_loadu_ps(q + 6 * LANES)));               \
                a7 = PREFIX##_add_ps(a7, PREFIX##_mul_ps(c, PREFIX##_loadu_ps(q + 7 * LANES)));               \
            }                                                                                                 \
            float* o = out + t;                                                                               \
            PREFIX##_storeu_ps(o, a0);                                                                        \
            PREFIX##_storeu_ps(o + LANES, a1);                                                                \
            PREFIX##_storeu_ps(o + 2 * LANES, a2);                                                            \
            PREFIX##_storeu_ps(o + 3 * LANES, a3);                                                            \
            PREFIX##_storeu_ps(o + 4 * LANES, a4);                                                            \
            PREFIX##_storeu_ps(o + 5 * LANES, a5);                                                            \
            PREFIX##_storeu_ps(o + 6 * LANES, a6);                                                            \
            PREFIX##_storeu_ps(o + 7 * LANES, a7);                                                            \
        }                                                                                                     \
        for (; t + LANES <= n; t += LANES)                                                                    \
        {                                                                                                     \
            V a = PREFIX##_setzero_ps();                                                                      \
            const float* p = h + t;                                                                           \
            for (std::size_t k = 0; k < len; ++k)                                                             \
                a = PREFIX##_add_ps(a, PREFIX##_mul_ps(PREFIX##_set1_ps(r[k]), PREFIX##_loadu_ps(p + k)));    \
            PREFIX##_storeu_ps(out + t, a);                                                                   \
        }                                                                                                     \
        return t;                                                                                             \
    }

// One pass of the main loop yields 8 * LANES outputs: 128 here and 64 in the 256-bit form. The
// second loop then goes on one vector at a time. For n = 150 both forms return 144 and leave six
// outputs to the caller.
QUILLON_WIDE_BLOCKS(blocks512, "avx512f", __m512, 16, _mm512)
QUILLON_WIDE_BLOCKS(blocks256, "avx", __m256, 8, _mm256)
#undef QUILLON_WIDE_BLOCKS

using WideBlocks = std::size_t (*)(const float*, const float*, float*, std::size_t, std::size_t) noexcept;

// Tests the widest set first, because a processor with AVX-512 also reports AVX and would
// otherwise get the narrower loop. A null result means that Process starts at output 0 with its
// four-lane loops.
WideBlocks chooseWideBlocks() noexcept
{
    if (__builtin_cpu_supports("avx512f"))
        return blocks512;
    if (__builtin_cpu_supports("avx"))
        return blocks256;
    return nullptr;
}

} // namespace

// Read on every Process call, unlike the choice of loop, so a change takes effect from the next
// block.
bool SIMDFIRFilterFloat::sWideEnabled = true;

// Holds just the past samples, as silence, until Prepare adds room for a block. The length must be
// at least 1, since length - 1 is unsigned.
SIMDFIRFilterFloat::SIMDFIRFilterFloat(std::size_t length) : mLength(length), mHistory(length - 1, 0.0f) {}

void SIMDFIRFilterFloat::Prepare(std::size_t maxBlock)
{
    mMaxBlock = maxBlock;
    // Resizing keeps the leading past samples, so preparing again does not silence the filter;
    // Clear does that. Whatever lies behind them needs no reset, because Process overwrites the
    // part it reads.
    mHistory.resize(mLength - 1 + maxBlock, 0.0f);
}

void SIMDFIRFilterFloat::Clear() noexcept { std::fill(mHistory.begin(), mHistory.end(), 0.0f); }

void SIMDFIRFilterFloat::TakeHistoryOf(const SIMDFIRFilterFloat& other) noexcept
{
    // Copying the past alone is enough: the block area behind it is rewritten by the next Process.
    // If the lengths differ, nothing is copied and this filter keeps its own history.
    const std::size_t past = mLength - 1;
    if (other.mLength == mLength && mHistory.size() >= past && other.mHistory.size() >= past)
        std::copy(other.mHistory.begin(), other.mHistory.begin() + static_cast<std::ptrdiff_t>(past),
                  mHistory.begin());
}

void SIMDFIRFilterFloat::Process(const float* r, const float* in, float* out, std::size_t n) noexcept
{
    float* h = mHistory.data();
    const std::size_t len = mLength;
    // The input is copied before an output is written, so in and out may be the same buffer.
    // Afterwards h holds len - 1 + n valid samples, and the last output, t = n - 1, reads up to
    // the final one.
    std::memcpy(h + len - 1, in, n * sizeof(float));

    // Output t is the dot product of r with h[t .. t + len). Each accumulator
    // lane is one output and receives its products in tap order.
    static const WideBlocks wide = chooseWideBlocks();
    // t is the next output still to compute, and each loop below continues from it. With n = 150
    // and a wide loop, t starts at 144, the four-lane loop moves it to 148, and the scalar loop
    // does 148 and 149. Without a wide loop t starts at 0.
    std::size_t t = wide && sWideEnabled ? wide(r, h, out, n, len) : 0;
    for (; t + 32 <= n; t += 32)
    {
        // Register a[j] gathers outputs t + 4j to t + 4j + 3; at t = 0, a[2] ends up as outputs 8
        // to 11.
        __m128 a[8];
        for (auto& v : a)
            v = _mm_setzero_ps();
        const float* p = h + t;
        for (std::size_t k = 0; k < len; ++k)
        {
            const __m128 c = _mm_set1_ps(r[k]);
            for (int j = 0; j < 8; ++j)
                a[j] = _mm_add_ps(a[j], _mm_mul_ps(c, _mm_loadu_ps(p + k + 4 * j)));
        }
        for (int j = 0; j < 8; ++j)
            _mm_storeu_ps(out + t + 4 * j, a[j]);
    }
    for (; t + 16 <= n; t += 16)
    {
        __m128 a0 = _mm_setzero_ps(), a1 = _mm_setzero_ps(), a2 = _mm_setzero_ps(), a3 = _mm_setzero_ps();
        const float* p = h + t;
        for (std::size_t k = 0; k < len; ++k)
        {
            // One tap is spread over four lanes and multiplied by four neighbouring window
            // positions, so the lanes advance through the taps together.
            const __m128 c = _mm_set1_ps(r[k]);
            a0 = _mm_add_ps(a0, _mm_mul_ps(c, _mm_loadu_ps(p + k)));
            a1 = _mm_add_ps(a1, _mm_mul_ps(c, _mm_loadu_ps(p + k + 4)));
            a2 = _mm_add_ps(a2, _mm_mul_ps(c, _mm_loadu_ps(p + k + 8)));
            a3 = _mm_add_ps(a3, _mm_mul_ps(c, _mm_loadu_ps(p + k + 12)));
        }
        _mm_storeu_ps(out + t, a0);
        _mm_storeu_ps(out + t + 4, a1);
        _mm_storeu_ps(out + t + 8, a2);
        _mm_storeu_ps(out + t + 12, a3);
    }
    for (; t + 4 <= n; t += 4)
    {
        __m128 a0 = _mm_setzero_ps();
        const float* p = h + t;
        for (std::size_t k = 0; k < len; ++k)
            a0 = _mm_add_ps(a0, _mm_mul_ps(_mm_set1_ps(r[k]), _mm_loadu_ps(p + k)));
        _mm_storeu_ps(out + t, a0);
    }
    // At most three outputs are left here. They are summed in the same tap order as a vector lane.
    for (; t < n; ++t)
    {
        float s = 0.0f;
        const float* p = h + t;
        for (std::size_t k = 0; k < len; ++k)
            s = s + r[k] * p[k];
        out[t] = s;
    }

    // Keeps the newest len - 1 samples as the past of the next block. The ranges overlap when n is
    // below len - 1, which memmove allows; n = 0 leaves the history as it was.
    std::memmove(h, h + n, (len - 1) * sizeof(float));
}

} // namespace plumo
