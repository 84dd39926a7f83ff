#include "RumvaleMain.h"

#include "blocks/LanePair.h"

#include <algorithm>
#include <cmath>

namespace plumo {

namespace {

constexpr std::int32_t kTapDelays[18] = { 206,  1032, 1080, 1286, 1296, 1430, 2198, 2328, 2745,
                                          2817, 2856, 2937, 3393, 3398, 3484, 3556, 3614, 3825 };
static_assert(kTapDelays[0] >= static_cast<std::int32_t>(RumvaleMain::kChunk),
              "a chunk must not read what it writes");
constexpr float kTapGains[18] = { 0.841f, 0.504f, 0.491f, 0.379f, 0.38f,  0.346f, 0.289f, 0.272f, 0.192f,
                                  0.193f, 0.217f, 0.181f, 0.18f,  0.181f, 0.176f, 0.142f, 0.167f, 0.134f };
constexpr float kLongLineBase[4] = { 2309.0f, 3761.0f, 5501.0f, 4019.0f };
constexpr float kTankAllpassBase[4] = { 881.0f, 551.0f, 1085.0f, 823.0f };
constexpr float kEntryBase[2] = { 843.0f, 819.0f };
// Loop lengths of the decay law: a * s + b per long line.
constexpr double kLoopA[4] = { 6927.0, 11283.0, 16503.0, 12057.0 };
constexpr double kLoopB[4] = { 2931.0, 1941.0, 3543.0, 2757.0 };
constexpr float kEntryCoef = 0.7f;
constexpr float kTankOutGain = 0.3f;
constexpr double kRate = 48000.0;

std::uint32_t maskFor(double longestDelay)
{
    if (longestDelay < 2.0)
        return 0;
    std::uint32_t p = 2;
    while (static_cast<double>(p) < longestDelay)
        p *= 2;
    return p - 1;
}

// Calls f(i0, p, len) over the contiguous pieces of a run of n slots of a
// circular line that starts at slot `start`: p is slot (start + i0) & mask.
template <class F>
inline void forRuns(float* line, std::uint32_t mask, std::uint32_t start, unsigned n, F&& f) noexcept
{
    start &= mask;
    const unsigned first = std::min<unsigned>(n, mask + 1 - start);
    f(0u, line + start, first);
    if (first < n)
        f(first, line, n - first);
}

inline void accumulateTap(float* __restrict e, const float* __restrict p, float g, unsigned n) noexcept
{
    for (unsigned j = 0; j < n; ++j)
        e[j] = e[j] + g * p[j];
}

// One allpass section over a run: d read from the line, z = x + g d (Plus) or
// x - g d written back, y = d - g z (Plus) or d + g z.
template <bool Plus>
inline void allpassRun(const float* __restrict d, const float* x, float* __restrict z, float* y, float g,
                       unsigned n) noexcept
{
    for (unsigned j = 0; j < n; ++j)
    {
        const float dj = d[j];
        const float zj = Plus ? x[j] + g * dj : x[j] - g * dj;
        z[j] = zj;
        y[j] = Plus ? dj - g * zj : dj + g * zj;
    }
}

// One allpass over a chunk of m frames that starts at write index w: reads
// the whole chunk (delay >= m), computes z and y, then writes z.
template <bool Plus>
inline void allpass(float* line, std::uint32_t mask, std::uint32_t w, std::int32_t delay, float g, const float* x,
                    float* z, float* y, unsigned m) noexcept
{
    forRuns(line, mask, w - static_cast<std::uint32_t>(delay), m,
            [&](unsigned i0, float* p, unsigned len) { allpassRun<Plus>(p, x + i0, z + i0, y + i0, g, len); });
    forRuns(line, mask, w, m, [&](unsigned i0, float* p, unsigned len) { std::copy(z + i0, z + i0 + len, p); });
}

} // namespace

const float RumvaleMain::m_indiffdelayval4[4] = { 307.0f, 491.0f, 613.0f, 757.0f };

RumvaleMain::RumvaleMain() { SetParameter(4); }

RumvaleMain::OnePole RumvaleMain::HighPass(double fc)
{
    const double t = std::tan(3.14159265358979323846 * fc / kRate);
    return { static_cast<float>(1.0 / (1.0 + t)), static_cast<float>((1.0 - t) / (1.0 + t)) };
}

RumvaleMain::OnePole RumvaleMain::LowPass(double fc)
{
    const double t = std::tan(3.14159265358979323846 * fc / kRate);
    return { static_cast<float>(t / (1.0 + t)), static_cast<float>((1.0 - t) / (1.0 + t)) };
}

void RumvaleMain::SetParameter(std::uint8_t)
{
    // One room: every preset value loads it.
    mWetTarget.store(0.495f);
    mDryTarget.store(0.835f);
    mEarlyToTank = 0.62f;
    mPredelay = 0;
    mEarlyGainDb = -12.0f;
    mEarlyLowPassHz = 382.0f;
    mEarlyHighPassHz = 62.0f;
    mReverbTime.store(0.02f);
    mOutLowPassHz = 382.0f;
    mOutHighPassHz = 115.0f;
    mReverbLevel.store(0.0f);
    mNumInDiff = 4;
    mInDiffTable = m_indiffdelayval4;
    mDiffusion = -0.558f;
    mTankDiffusion = 0.3078f;
    mOutDirect = 1.0f;
    mOutCross = 0.0f;

    mEarlyGain = static_cast<float>(std::pow(10.0, mEarlyGainDb / 20.0));
    mEarlyLowPass = LowPass(mEarlyLowPassHz);
    mEarlyHighPass = HighPass(mEarlyHighPassHz);
    mOutLowPass = LowPass(mOutLowPassHz);
    mOutHighPass = HighPass(mOutHighPassHz);

    SetRoomsize(0);
    UpdateReverbTime();
    MemoryClear();
}

void RumvaleMain::SetRoomsize(int)
{
    mRoomSize = 1.0f;
    const float s = mRoomSize;
    UpdateReverbTime();

    for (int k = 0; k < 18; ++k)
        mTapDelay[k] = static_cast<std::int32_t>(std::trunc(s * static_cast<float>(kTapDelays[k])));
    for (int k = 0; k < 4; ++k)
    {
        mInDiffDelay[k] = static_cast<std::int32_t>(mInDiffTable[k]) - 17;
        mTankDelay[k] = static_cast<std::int32_t>(kTankAllpassBase[k]) + 48;
        mLongDelay[k] = static_cast<std::int32_t>(std::trunc(s * kLongLineBase[k])) +
                        static_cast<std::int32_t>(std::trunc(48.0f * s)) -
                        static_cast<std::int32_t>(std::trunc(96.0f * s));
    }
    for (int k = 0; k < 2; ++k)
        mEntryDelay[k] = static_cast<std::int32_t>(kEntryBase[k]) + 17;
    ComputeMasks();
}

void RumvaleMain::ComputeMasks()
{
    const float s = mRoomSize;
    mPredelayMask = static_cast<std::int32_t>(maskFor(mPredelay));
    mTapMask = maskFor(3825.0 * s);
    for (int k = 0; k < 4; ++k)
    {
        mInDiffMask[k] = maskFor(mInDiffTable[k]);
        mTankMask[k] = maskFor(mTankDelay[k] + 48);
        mLongMask[k] = maskFor(s * kLongLineBase[k]);
    }
    for (int k = 0; k < 2; ++k)
        mEntryMask[k] = maskFor(mEntryDelay[k] + 17);
}

void RumvaleMain::UpdateReverbTime()
{
    const double t = mReverbTime.load(std::memory_order_relaxed);
    const double b = t > 0.0 ? kRate * t : 1.0;
    const double c = t > 0.0 ? 0.5 : 0.0;
    for (int k = 0; k < 4; ++k)
    {
        const double len = kLoopA[k] * mRoomSize + kLoopB[k];
        mLoopGains[k].store(static_cast<float>(c * std::pow(10.0, -len / b)), std::memory_order_relaxed);
    }
}

void RumvaleMain::MemoryClear() noexcept
{
    mPredelayL.fill(0.0f);
    mPredelayR.fill(0.0f);
    mTapLine.fill(0.0f);
    mInDiff1.fill(0.0f);
    mInDiff2.fill(0.0f);
    mInDiff3.fill(0.0f);
    mInDiff4.fill(0.0f);
    mEntryA.fill(0.0f);
    mEntryB.fill(0.0f);
    mTank1.fill(0.0f);
    mTank2.fill(0.0f);
    mTank3.fill(0.0f);
    mTank4.fill(0.0f);
    mLong5.fill(0.0f);
    mLong6.fill(0.0f);
    mLong7.fill(0.0f);
    mLong8.fill(0.0f);
    mEarlyHpState = 0.0f;
    mEarlyLpState = 0.0f;
    mOutHpState = float32x2_k{};
    mOutLpState = float32x2_k{};
    mF5 = mF6 = mF7 = mF8 = 0.0f;
    mWriteIndex = 0;
}

void RumvaleMain::Process(float32x2_k* io, unsigned n, LinearRamp& wet, LinearRamp& dry) noexcept
{
    for (unsigned done = 0; done < n;)
    {
        const unsigned m = std::min(n - done, kChunk);
        ProcessChunk(io + done, m, wet, dry);
        done += m;
    }
}

// Every line but the predelay is read at least kChunk frames back, so over a
// chunk all reads see frames written before it: each line is read for the
// whole chunk, the chunk's values are computed side by side and then written.
// Only the predelay and the two pairs of one-pole filters run frame by frame.
// Every value is the same arithmetic as one frame at a time, in the same order.
void RumvaleMain::ProcessChunk(float32x2_k* io, unsigned m, LinearRamp& wet, LinearRamp& dry) noexcept
{
    const std::uint32_t w = mWriteIndex;
    alignas(16) float sum[kChunk];
    alignas(16) float e[kChunk];
    alignas(16) float early[kChunk];
    alignas(16) float u[kChunk];
    alignas(16) float z[kChunk];
    alignas(16) float yA[kChunk];
    alignas(16) float yB[kChunk];
    alignas(16) float f[4][kChunk + 1];
    alignas(16) float y[4][kChunk];

    // Predelay: both lanes summed, one frame late.
    {
        const std::uint32_t pm = static_cast<std::uint32_t>(mPredelayMask);
        const std::uint32_t pd = static_cast<std::uint32_t>(mPredelay);
        for (unsigned i = 0; i < m; ++i)
        {
            const std::uint32_t wi = w + i;
            const std::uint32_t pr = (wi - pd) & pm;
            sum[i] = mPredelayL[pr] + mPredelayR[pr];
            mPredelayL[wi & pm] = io[i].v[0];
            mPredelayR[wi & pm] = io[i].v[1];
        }
    }

    // Early reflections: the taps one after another over the chunk.
    for (unsigned i = 0; i < m; ++i)
        e[i] = 0.0f;
    for (int k = 0; k < 18; ++k)
        forRuns(mTapLine.data(), mTapMask, w - static_cast<std::uint32_t>(mTapDelay[k]), m,
                [&](unsigned i0, float* p, unsigned len) { accumulateTap(e + i0, p, kTapGains[k], len); });
    forRuns(mTapLine.data(), mTapMask, w, m, [&](unsigned i0, float* p, unsigned len) {
        for (unsigned j = 0; j < len; ++j)
            p[j] = 0.5f * sum[i0 + j];
    });

    {
        const float h0 = mEarlyHighPass.a, ph = mEarlyHighPass.p;
        const float l0 = mEarlyLowPass.a, pl = mEarlyLowPass.p;
        const float gain = mEarlyGain;
        float hs = mEarlyHpState, ls = mEarlyLpState;
        for (unsigned i = 0; i < m; ++i)
        {
            const float a = gain * e[i];
            const float yh = h0 * a + hs;
            hs = -h0 * a + ph * yh;
            const float o = l0 * yh + ls;
            ls = l0 * yh + pl * o;
            early[i] = o;
        }
        mEarlyHpState = hs;
        mEarlyLpState = ls;
    }
    for (unsigned i = 0; i < m; ++i)
        u[i] = mEarlyToTank * early[i] + 0.5f * sum[i];

    // Input diffusion.
    {
        float* lines[4] = { mInDiff1.data(), mInDiff2.data(), mInDiff3.data(), mInDiff4.data() };
        for (int k = 0; k < 4; ++k)
            allpass<true>(lines[k], mInDiffMask[k], w, mInDiffDelay[k], mDiffusion, u, z, u, m);
    }

    // Tank entry, two allpasses in parallel.
    allpass<false>(mEntryA.data(), mEntryMask[0], w, mEntryDelay[0], kEntryCoef, u, z, yA, m);
    allpass<false>(mEntryB.data(), mEntryMask[1], w, mEntryDelay[1], kEntryCoef, u, z, yB, m);

    // The long lines' outputs: f[k][i] is what frame i adds, the value read
    // one frame earlier.
    {
        float* longs[4] = { mLong5.data(), mLong6.data(), mLong7.data(), mLong8.data() };
        float* last[4] = { &mF5, &mF6, &mF7, &mF8 };
        for (int k = 0; k < 4; ++k)
        {
            f[k][0] = *last[k];
            forRuns(longs[k], mLongMask[k], w - static_cast<std::uint32_t>(mLongDelay[k]), m,
                    [&](unsigned i0, float* p, unsigned len) { std::copy(p, p + len, &f[k][1 + i0]); });
            *last[k] = f[k][m];
        }
    }

    for (unsigned i = 0; i < m; ++i)
    {
        y[0][i] = yA[i] + f[0][i];
        y[1][i] = yB[i] + f[1][i];
        y[2][i] = f[2][i] - yA[i];
        y[3][i] = f[3][i] - yB[i];
    }
    const float gt = mTankDiffusion;
    allpass<true>(mTank1.data(), mTankMask[0], w, mTankDelay[0], gt, y[0], z, y[0], m);
    allpass<true>(mTank2.data(), mTankMask[1], w, mTankDelay[1], gt, y[1], z, y[1], m);
    allpass<false>(mTank3.data(), mTankMask[2], w, mTankDelay[2], gt, y[2], z, y[2], m);
    allpass<false>(mTank4.data(), mTankMask[3], w, mTankDelay[3], gt, y[3], z, y[3], m);

    // Into the long lines (y becomes the sums, f the values written), and
    // the tank's two outputs into yA and yB.
    {
        const float loop0 = mLoopGains[0].load(std::memory_order_relaxed);
        const float loop1 = mLoopGains[1].load(std::memory_order_relaxed);
        const float loop2 = mLoopGains[2].load(std::memory_order_relaxed);
        const float loop3 = mLoopGains[3].load(std::memory_order_relaxed);
        for (unsigned i = 0; i < m; ++i)
        {
            const float sumL = y[0][i] + y[2][i];
            const float sumR = y[1][i] + y[3][i];
            const float difL = y[0][i] - y[2][i];
            const float difR = y[1][i] - y[3][i];
            f[0][i] = loop0 * (sumL + sumR);
            f[1][i] = loop1 * (sumL - sumR);
            f[2][i] = loop2 * (difL + difR);
            f[3][i] = loop3 * (difL - difR);
            yA[i] = kTankOutGain * ((sumL + sumR) + (difL + difR));
            yB[i] = kTankOutGain * ((sumL - sumR) + (difL - difR));
        }
        float* longs[4] = { mLong5.data(), mLong6.data(), mLong7.data(), mLong8.data() };
        for (int k = 0; k < 4; ++k)
            forRuns(longs[k], mLongMask[k], w, m,
                    [&](unsigned i0, float* p, unsigned len) { std::copy(&f[k][i0], &f[k][i0 + len], p); });
    }

    // Output filters, both lanes side by side: high-pass then low-pass (the
    // outputs into yA and yB).
    {
        const lanes::F2 oh0(mOutHighPass.a), noh0(-mOutHighPass.a), oph(mOutHighPass.p);
        const lanes::F2 ol0(mOutLowPass.a), opl(mOutLowPass.p);
        lanes::F2 hs(mOutHpState), ls(mOutLpState);
        for (unsigned i = 0; i < m; ++i)
        {
            const lanes::F2 o = lanes::fromLanes(yA[i], yB[i]);
            const lanes::F2 h = oh0 * o + hs;
            hs = noh0 * o + oph * h;
            const lanes::F2 r = ol0 * h + ls;
            ls = ol0 * h + opl * r;
            yA[i] = r.Lane0();
            yB[i] = r.Lane1();
        }
        hs.Store(mOutHpState);
        ls.Store(mOutLpState);
    }

    // The mix; ramps at rest give their value every frame.
    const float direct = mOutDirect, cross = mOutCross;
    if (wet.step == 0.0f && dry.step == 0.0f)
    {
        const float W = wet.Next();
        const float D = dry.Next();
        for (unsigned i = 0; i < m; ++i)
        {
            const float xL = io[i].v[0];
            const float xR = io[i].v[1];
            io[i].v[0] = D * xL + W * ((early[i] + direct * yA[i]) + cross * yB[i]);
            io[i].v[1] = D * xR + W * ((early[i] + direct * yB[i]) + cross * yA[i]);
        }
    }
    else
    {
        for (unsigned i = 0; i < m; ++i)
        {
            const float W = wet.Next();
            const float D = dry.Next();
            const float xL = io[i].v[0];
            const float xR = io[i].v[1];
            io[i].v[0] = D * xL + W * ((early[i] + direct * yA[i]) + cross * yB[i]);
            io[i].v[1] = D * xR + W * ((early[i] + direct * yB[i]) + cross * yA[i]);
        }
    }
    mWriteIndex = w + m;
}

} // namespace plumo
