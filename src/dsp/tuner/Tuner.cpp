#include "Tuner.h"

#include <algorithm>
#include <cmath>

namespace plumo {

namespace {
constexpr std::array<float, 32> kHalfTaps = {
    -1.2556879e-5f, -3.7408296e-5f, -8.883806e-5f,  -1.8054673e-4f, -3.2950216e-4f, -5.5378146e-4f,
    -8.6999184e-4f, -1.2896431e-3f, -1.8147409e-3f, -2.4328746e-3f, -3.1124661e-3f, -3.7987803e-3f,
    -4.4115647e-3f, -4.8450232e-3f, -4.9707429e-3f, -4.6440116e-3f, -3.7134071e-3f, -2.0333675e-3f,
    5.2118377e-4f,  4.0394147e-3f,  8.5598920e-3f,  1.4058315e-2f,  2.0439381e-2f,  2.7534064e-2f,
    3.5103329e-2f,  4.2848498e-2f,  5.0427973e-2f,  5.7479072e-2f,  6.3643321e-2f,  6.8592958e-2f,
    7.2056122e-2f,  7.3838383e-2f,
};

constexpr unsigned kHistory = 63;          // input samples kept before the first of a block
constexpr float kRelativeThreshold = 0.15f; // of the mean difference over the searched lags
constexpr float kMaxInput = 1.0e4f;          // input samples are limited to this magnitude

unsigned ceilDiv(unsigned a, unsigned b) { return (a + b - 1) / b; }
} // namespace

const std::array<float, 64>& Tuner::DecimationTaps() noexcept
{
    static const std::array<float, 64> taps = [] {
        std::array<float, 64> t{};
        for (std::size_t i = 0; i < 32; ++i)
            t[i] = t[63 - i] = kHalfTaps[i];
        return t;
    }();
    return taps;
}

Tuner::Tuner()
{
    mFirHistory.assign(kHistory, 0.0f);
    DecimationTaps(); // built here, never first on the audio thread
    Reset();
}

void Tuner::Prepare(float sampleRate, unsigned maxBlock)
{
    const unsigned N = std::max(maxBlock, 1u);
    mMaxBlock = N;
    mMonoInput.assign(N, 0.0f);
    const float rate = 0.25f * sampleRate;
    mRate.store(rate, std::memory_order_relaxed);
    const unsigned D = ceilDiv(N, 4);
    mMinLag = static_cast<std::uint32_t>(std::nearbyint(0.001f * rate));
    const auto L = static_cast<unsigned>(std::ceil(0.05f * rate));

    if (L > N)
    {
        mHop = D;
        mNumLags = ceilDiv(L, D) * D;
        mNumSlots = mPhaseCount = mNumLags / D;
        mAmdfSlots.assign(mNumSlots, std::vector<float>(mNumLags, 0.0f));
    }
    else
    {
        // One window per analysis; the slots are not used.
        mNumLags = mHop = ceilDiv(L, 4) * 4;
        mNumSlots = mPhaseCount = 0;
    }
    mSlotIndex = 0;
    mWindowLength = 2 * mNumLags;
    mWindow.assign(mWindowLength, 0.0f);

    mRingSize = 1;
    while (mRingSize < mWindowLength + 1)
        mRingSize <<= 1;
    mRingMask = mRingSize - 1;
    mRing.assign(mRingSize, 0.0f);

    mAmdf.assign(mNumLags, 0.0f);
    mAmdfSum.assign(mNumLags, 0.0f);
    mFirInput.assign(N + 3, 0.0f);
    mFirHistory.assign(N + 66, 0.0f);
    mDecimated.assign(D + 3, 0.0f);
}

void Tuner::Reset() noexcept
{
    std::fill(mAmdfSum.begin(), mAmdfSum.end(), 0.0f);
    for (auto& slot : mAmdfSlots)
        std::fill(slot.begin(), slot.end(), 0.0f);
    mPeriod.store(-1.0f, std::memory_order_relaxed);
    mPhase = 0;
    mLagIndex = 0;
    mSlotIndex = 0;
    mPending = 0;
    mGated = true;
    mWriteIndex.exchange(1);
    mReadIndex.exchange(0);
    mMedianFifo.fill(0.0f);
    mMedianSorted.fill(0.0f);
}

float Tuner::getTunerFrequency() const noexcept
{
    const float period = GetPeriod();
    return period > 1.0f ? GetRate() / period : 0.0f;
}

void Tuner::Feed(unsigned n) noexcept
{
    FeedPiece_(mMonoInput.data(), std::min<unsigned>(n, static_cast<unsigned>(mMonoInput.size())));
}

void Tuner::Feed(const float* mono, unsigned n) noexcept
{
    if (mMonoInput.empty())
        return;
    const auto size = static_cast<unsigned>(mMonoInput.size());
    unsigned done = 0;
    do
    {
        const unsigned piece = std::min(size, n - done);
        std::copy(mono + done, mono + done + piece, mMonoInput.begin());
        FeedPiece_(mMonoInput.data(), piece);
        done += piece;
    } while (done < n);
}

unsigned Tuner::Waiting_() const noexcept
{
    return static_cast<unsigned>((mWriteIndex.load() - mReadIndex.load() - 1) & mRingMask);
}

unsigned Tuner::Free_() const noexcept
{
    return static_cast<unsigned>((mReadIndex.load() - mWriteIndex.load() - 1) & mRingMask);
}

void Tuner::FeedPiece_(const float* mono, unsigned n) noexcept
{
    if (mHop == 0)
        return; // not prepared
    unsigned produced = 0;
    Decimate_(mono, n, produced);

    // Queue everything, analysing whenever a full window waits, so that a long
    // block loses nothing to a full ring.
    unsigned queued = 0;
    for (;;)
    {
        const unsigned c = std::min(produced - queued, Free_());
        for (unsigned j = 0; j < c; ++j)
        {
            const std::int32_t w = mWriteIndex.load();
            mRing[static_cast<std::uint32_t>(w) & mRingMask] = mDecimated[queued + j];
            mWriteIndex.exchange(static_cast<std::int32_t>((static_cast<std::uint32_t>(w) + 1) & mRingMask));
        }
        queued += c;
        bool analysed = false;
        while (Waiting_() >= mWindowLength)
        {
            Analyse_();
            analysed = true;
        }
        if (queued == produced || !analysed)
            break;
    }
}

void Tuner::Decimate_(const float* mono, unsigned n, unsigned& produced) noexcept
{
    const auto& h = DecimationTaps();
    // Non-finite or absurd samples would poison the running sums for good.
    float* dst = mFirInput.data() + mPending;
    for (unsigned i = 0; i < n; ++i)
    {
        const float x = mono[i];
        dst[i] = x != x ? 0.0f : std::min(std::max(x, -kMaxInput), kMaxInput);
    }
    const unsigned T = mPending + n;
    const unsigned G = T / 4;
    for (unsigned g = 0; g < G; ++g)
    {
        std::copy(mFirInput.begin() + 4 * g, mFirInput.begin() + 4 * g + 4, mFirHistory.begin() + kHistory + 4 * g);
        const float* x = mFirHistory.data() + 4 * g;
        float acc = 0.0f;
        for (unsigned t = 0; t < 64; ++t)
            acc += h[t] * x[t];
        mDecimated[g] = acc;
    }
    std::copy(mFirHistory.begin() + 4 * G, mFirHistory.begin() + 4 * G + kHistory, mFirHistory.begin());
    std::copy(mFirInput.begin() + 4 * G, mFirInput.begin() + T, mFirInput.begin());
    mPending = T - 4 * G;
    produced = G;
}

void Tuner::Analyse_() noexcept
{
    const std::int64_t read = mReadIndex.load();
    for (unsigned j = 0; j < mWindowLength; ++j)
        mWindow[j] = mRing[static_cast<std::uint64_t>(read + j) & mRingMask];
    mReadIndex.exchange((read + mHop) & mRingMask);
    std::reverse(mWindow.begin(), mWindow.end()); // entry 0 is the newest sample

    // AMDF, summed lag by lag in the order of i; the inner loop runs across
    // lags so that it vectorises without reordering any sum.
    std::fill(mAmdf.begin(), mAmdf.end(), 0.0f);
    const float* w = mWindow.data();
    float* amdf = mAmdf.data();
    const unsigned lags = mNumLags;
    for (unsigned i = 0; i < mHop; ++i)
    {
        const float wi = w[i];
        const float* shifted = w + i + 1;
        for (unsigned k = 0; k < lags; ++k)
            amdf[k] += std::fabs(shifted[k] - wi);
    }

    if (mHop < mNumLags)
    {
        std::vector<float>& slot = mAmdfSlots[mSlotIndex];
        for (unsigned k = 0; k < lags; ++k)
        {
            mAmdfSum[k] = mAmdfSum[k] + mAmdf[k] - slot[k];
            slot[k] = mAmdf[k];
        }
        mSlotIndex = (mSlotIndex + 1) % mNumSlots;
        if (mSlotIndex == 0)
        {
            // Once per round, sum the slots afresh so that rounding in the
            // running sum cannot build up.
            std::copy(mAmdfSlots[0].begin(), mAmdfSlots[0].end(), mAmdfSum.begin());
            for (unsigned j = 1; j < mNumSlots; ++j)
                for (unsigned k = 0; k < lags; ++k)
                    mAmdfSum[k] += mAmdfSlots[j][k];
        }
        if (mPhase == 0)
            SearchLag_();
        else if (mPhase == 1)
            UpdatePeriod_();
        mPhase = (mPhase + 1) % mPhaseCount;
    }
    else
    {
        std::copy(mAmdf.begin(), mAmdf.end(), mAmdfSum.begin());
        SearchLag_();
        UpdatePeriod_();
    }
}

float Tuner::MeanDifference_() const noexcept
{
    if (mMinLag >= mNumLags)
        return 0.0f;
    float sum = 0.0f;
    for (unsigned k = mMinLag; k < mNumLags; ++k)
        sum += mAmdfSum[k];
    return sum / static_cast<float>(mNumLags - mMinLag);
}

bool Tuner::SignalPresent_() const noexcept
{
    // Level gate: the mean difference over the searched lags must reach the
    // fixed threshold. Below it (silence, hiss, faint hum) there is no pitch;
    // a search there would stop at its first lag and read 960 Hz.
    return mMinLag >= mNumLags || MeanDifference_() >= mThreshold;
}

void Tuner::SearchLag_() noexcept
{
    mGated = !SignalPresent_();
    if (mMinLag >= mNumLags)
    {
        mLagIndex = mMinLag;
        return;
    }
    const float* s = mAmdfSum.data();

    // A period is the first dip below a fraction of the mean difference, taken
    // at the bottom of its slope. The fraction makes the search independent of
    // the level (a fixed level let a loud note's first dip stay above it, so
    // the search ran on to a multiple of the period). Lags before the
    // difference first reaches that level are not dips but the rising start of
    // a low note's curve, and are passed over.
    const float threshold = kRelativeThreshold * MeanDifference_();
    bool rising = true;
    unsigned best = mNumLags;
    for (unsigned k = mMinLag; k < mNumLags; ++k)
    {
        if (rising)
        {
            rising = s[k] < threshold;
            if (rising)
                continue;
        }
        if (s[k] < threshold)
        {
            while (k + 1 < mNumLags && s[k + 1] < s[k])
                ++k;
            mLagIndex = k;
            return;
        }
        if (best == mNumLags || s[k] < s[best])
            best = k;
    }
    mLagIndex = best == mNumLags ? mMinLag : best;
}

void Tuner::UpdatePeriod_() noexcept
{
    float raw = 0.0f; // no pitch
    if (!mGated && SignalPresent_())
    {
        const unsigned k = mLagIndex;
        double p = k;
        if (k > 0 && k + 1 < mNumLags)
        {
            const float a = mAmdfSum[k - 1], b = mAmdfSum[k], c = mAmdfSum[k + 1];
            const float d = (2.0f * b - (a + c)) * 2.0f;
            if (d != 0.0f)
            {
                const double o = static_cast<double>((c - a) / d);
                if (std::fabs(o) <= 1.0)
                    p = static_cast<double>(k) + o;
            }
        }
        raw = static_cast<float>(p) + 1.0f;
    }

    // Median of the last three raw periods.
    const float oldest = mMedianFifo[0];
    auto& sorted = mMedianSorted;
    std::size_t at = 0;
    while (at < 2 && sorted[at] < oldest)
        ++at;
    for (std::size_t i = at; i < 2; ++i)
        sorted[i] = sorted[i + 1];
    sorted[2] = 0.0f;
    mMedianFifo[0] = mMedianFifo[1];
    mMedianFifo[1] = mMedianFifo[2];
    mMedianFifo[2] = raw;
    std::size_t pos = 0;
    while (pos < 2 && sorted[pos] < raw)
        ++pos;
    for (std::size_t i = 2; i > pos; --i)
        sorted[i] = sorted[i - 1];
    sorted[pos] = raw;

    // Below the gate nothing is shown at once; otherwise the median.
    mPeriod.store(raw == 0.0f ? 0.0f : sorted[1], std::memory_order_relaxed);
}

} // namespace plumo
