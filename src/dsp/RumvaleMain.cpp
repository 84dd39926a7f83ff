/*
 * Adds a room reverb to a stereo block in place. Both channels are summed to mono, which feeds an
 * 18-tap line for the early part and, mixed with that part, four allpass stages and a tank of
 * allpasses and long feedback lines. SetParameter loads the one preset, derives the filters,
 * delays, masks and loop gains that Process relies on, and clears the lines. The lines share a
 * single free-running write index, masked per line.
 */
#include "RumvaleMain.h"

#include <algorithm>
#include <cmath>

namespace plumo {

namespace {

// The largest delay, 3825, is written out again in ComputeMasks, so the two must change together.
constexpr std::int32_t kTapDelays[18] = { 206,  1032, 1080, 1286, 1296, 1430, 2198, 2328, 2745,
                                          2817, 2856, 2937, 3393, 3398, 3484, 3556, 3614, 3825 };
constexpr float kTapGains[18] = { 0.841f, 0.504f, 0.491f, 0.379f, 0.38f,  0.346f, 0.289f, 0.272f, 0.192f,
                                  0.193f, 0.217f, 0.181f, 0.18f,  0.181f, 0.176f, 0.142f, 0.167f, 0.134f };
constexpr float kLongLineBase[4] = { 2309.0f, 3761.0f, 5501.0f, 4019.0f };
constexpr float kTankAllpassBase[4] = { 881.0f, 551.0f, 1085.0f, 823.0f };
constexpr float kEntryBase[2] = { 843.0f, 819.0f };
// Loop lengths of the decay law: a * s + b per long line.
constexpr double kLoopA[4] = { 6927.0, 11283.0, 16503.0, 12057.0 };
// The two tables hold three times the long-line length and three times the tank allpass length
// plus 96: 6927 = 3 * 2309 and 2931 = 3 * (881 + 96).
constexpr double kLoopB[4] = { 2931.0, 1941.0, 3543.0, 2757.0 };
constexpr float kEntryCoef = 0.7f;
constexpr float kTankOutGain = 0.3f;
constexpr double kRate = 48000.0;

// Finds the smallest power of two that is at least the delay and returns it less one as an index
// mask: 3825 gives 4095. A delay below 2 gives 0, a line of one slot. Each array must hold at
// least mask + 1 entries.
std::uint32_t maskFor(double longestDelay)
{
    if (longestDelay < 2.0)
        return 0;
    std::uint32_t p = 2;
    while (static_cast<double>(p) < longestDelay)
        p *= 2;
    return p - 1;
}

template <std::size_t N>
inline float& at(std::array<float, N>& line, std::uint32_t index, std::uint32_t mask) noexcept
{
    return line[index & mask];
}

} // namespace

const float RumvaleMain::m_indiffdelayval4[4] = { 307.0f, 491.0f, 613.0f, 757.0f };

RumvaleMain::RumvaleMain() { SetParameter(4); }

// Process applies the pair as y = a * x + s, then s = p * y - a * x, so a constant input cancels
// out. At 115 Hz t is 0.00753, a is 0.9925 and p is 0.9851.
RumvaleMain::OnePole RumvaleMain::HighPass(double fc)
{
    const double t = std::tan(3.14159265358979323846 * fc / kRate);
    return { static_cast<float>(1.0 / (1.0 + t)), static_cast<float>((1.0 - t) / (1.0 + t)) };
}

// Here the state takes + a * x instead, which gives a gain of 2a / (1 - p) = 1 for a constant
// input.
RumvaleMain::OnePole RumvaleMain::LowPass(double fc)
{
    const double t = std::tan(3.14159265358979323846 * fc / kRate);
    return { static_cast<float>(t / (1.0 + t)), static_cast<float>((1.0 - t) / (1.0 + t)) };
}

// The order matters: SetRoomsize reads the table and predelay stored before it, and the lines are
// cleared last because samples written under other masks would be read back at the wrong delay.
// Plain members are written as well as atomics, so this must not run during Process.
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

    // -12 dB becomes a factor of about 0.2512.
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
        // At s = 1 the first line becomes 2309 + 48 - 96 = 2261 frames.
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
        // Uses the delay already set by SetRoomsize, with 48 frames to spare: 929 + 48 = 977 gives
        // a line of 1024 slots.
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
    // The 0.5 offsets the four-way mix in Process, which doubles the norm of the four tank
    // signals. A time of zero stops the feedback, and b = 1 then merely avoids a division by zero.
    const double c = t > 0.0 ? 0.5 : 0.0;
    for (int k = 0; k < 4; ++k)
    {
        // As len is three times the loop delay, the power below amounts to a 60 dB fall in t
        // seconds. With t = 0.02, b is 960 and the first line gets 0.5 * 10^(-9858 / 960), about
        // 2.7e-11, so almost nothing recirculates.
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
    const std::uint32_t pm = static_cast<std::uint32_t>(mPredelayMask);
    const std::uint32_t pd = static_cast<std::uint32_t>(mPredelay);
    const float h0 = mEarlyHighPass.a, ph = mEarlyHighPass.p;
    const float l0 = mEarlyLowPass.a, pl = mEarlyLowPass.p;
    const float oh0 = mOutHighPass.a, oph = mOutHighPass.p;
    const float ol0 = mOutLowPass.a, opl = mOutLowPass.p;
    const float g = mDiffusion;
    const float gt = mTankDiffusion;
    const float loop0 = mLoopGains[0].load(std::memory_order_relaxed);
    const float loop1 = mLoopGains[1].load(std::memory_order_relaxed);
    const float loop2 = mLoopGains[2].load(std::memory_order_relaxed);
    const float loop3 = mLoopGains[3].load(std::memory_order_relaxed);

    // Wrapping past 2^32 keeps every line in step, because each length is a power of two. For the
    // same reason w minus a delay is a valid index while w is still small.
    std::uint32_t w = mWriteIndex;
    for (unsigned i = 0; i < n; ++i)
    {
        const float W = wet.Next();
        const float D = dry.Next();
        const float xL = io[i].v[0];
        const float xR = io[i].v[1];

        // Predelay: both lanes summed, one frame late.
        const std::uint32_t pr = (w - pd) & pm;
        // With a predelay of 0 the mask is 0 too, so the single slot has to be read before it is
        // written.
        const float mSum = mPredelayL[pr] + mPredelayR[pr];
        mPredelayL[w & pm] = xL;
        mPredelayR[w & pm] = xR;

        // Early reflections.
        float e = 0.0f;
        for (int k = 0; k < 18; ++k)
            e = e + kTapGains[k] * mTapLine[(w - static_cast<std::uint32_t>(mTapDelay[k])) & mTapMask];
        mTapLine[w & mTapMask] = 0.5f * mSum;

        const float a = mEarlyGain * e;
        const float yh = h0 * a + mEarlyHpState;
        mEarlyHpState = -h0 * a + ph * yh;
        const float early = l0 * yh + mEarlyLpState;
        mEarlyLpState = l0 * yh + pl * early;

        // Input diffusion.
        float u = mEarlyToTank * early + 0.5f * mSum;
        {
            float* lines[4] = { mInDiff1.data(), mInDiff2.data(), mInDiff3.data(), mInDiff4.data() };
            for (int k = 0; k < 4; ++k)
            {
                const std::uint32_t mk = mInDiffMask[k];
                const float d = lines[k][(w - static_cast<std::uint32_t>(mInDiffDelay[k])) & mk];
                // Feeding g * d in and taking d - g * z out makes each stage an allpass: it smears
                // the signal in time at equal gain for all frequencies. u then carries the result
                // into the next line.
                const float z = u + g * d;
                lines[k][w & mk] = z;
                u = d - g * z;
            }
        }

        // Tank entry, two allpasses in parallel.
        const float dA = mEntryA[(w - static_cast<std::uint32_t>(mEntryDelay[0])) & mEntryMask[0]];
        const float zA = u - kEntryCoef * dA;
        mEntryA[w & mEntryMask[0]] = zA;
        const float yA = dA + kEntryCoef * zA;
        const float dB = mEntryB[(w - static_cast<std::uint32_t>(mEntryDelay[1])) & mEntryMask[1]];
        const float zB = u - kEntryCoef * dB;
        mEntryB[w & mEntryMask[1]] = zB;
        const float yB = dB + kEntryCoef * zB;

        // mF5 to mF8 still hold the long-line outputs read in the previous frame, since they are
        // reloaded further down. Each loop is therefore one frame longer than its delays add up
        // to.
        const float pL = yA + mF5;
        const float pR = yB + mF6;
        const float qL = mF7 - yA;
        const float qR = mF8 - yB;

        const float d1 = mTank1[(w - static_cast<std::uint32_t>(mTankDelay[0])) & mTankMask[0]];
        const float z1 = pL + gt * d1;
        mTank1[w & mTankMask[0]] = z1;
        const float y1 = d1 - gt * z1;
        const float d2 = mTank2[(w - static_cast<std::uint32_t>(mTankDelay[1])) & mTankMask[1]];
        const float z2 = pR + gt * d2;
        mTank2[w & mTankMask[1]] = z2;
        const float y2 = d2 - gt * z2;
        const float d3 = mTank3[(w - static_cast<std::uint32_t>(mTankDelay[2])) & mTankMask[2]];
        // The sign of gt is the reverse of that in the first two tank allpasses.
        const float z3 = qL - gt * d3;
        mTank3[w & mTankMask[2]] = z3;
        const float y3 = d3 + gt * z3;
        const float d4 = mTank4[(w - static_cast<std::uint32_t>(mTankDelay[3])) & mTankMask[3]];
        const float z4 = qR - gt * d4;
        mTank4[w & mTankMask[3]] = z4;
        const float y4 = d4 + gt * z4;

        const float sumL = y1 + y3;
        const float sumR = y2 + y4;
        const float difL = y1 - y3;
        const float difR = y2 - y4;

        mF5 = mLong5[(w - static_cast<std::uint32_t>(mLongDelay[0])) & mLongMask[0]];
        mF6 = mLong6[(w - static_cast<std::uint32_t>(mLongDelay[1])) & mLongMask[1]];
        mF7 = mLong7[(w - static_cast<std::uint32_t>(mLongDelay[2])) & mLongMask[2]];
        mF8 = mLong8[(w - static_cast<std::uint32_t>(mLongDelay[3])) & mLongMask[3]];
        // Written out, the four inputs are sums of y1 to y4 with different signs, such as y1 + y2
        // + y3 + y4 here and y1 - y2 + y3 - y4 for the next line.
        mLong5[w & mLongMask[0]] = loop0 * (sumL + sumR);
        mLong6[w & mLongMask[1]] = loop1 * (sumL - sumR);
        mLong7[w & mLongMask[2]] = loop2 * (difL + difR);
        mLong8[w & mLongMask[3]] = loop3 * (difL - difR);

        // y3 and y4 cancel in both outputs: o0 comes to 0.6 * (y1 + y2) and o1 to 0.6 * (y1 - y2).
        // They are heard through the long lines instead.
        const float o0 = kTankOutGain * ((sumL + sumR) + (difL + difR));
        const float o1 = kTankOutGain * ((sumL - sumR) + (difL - difR));

        // Output filters, per lane: high-pass then low-pass.
        const float hL = oh0 * o0 + mOutHpState.v[0];
        mOutHpState.v[0] = -oh0 * o0 + oph * hL;
        const float hR = oh0 * o1 + mOutHpState.v[1];
        mOutHpState.v[1] = -oh0 * o1 + oph * hR;
        const float rL = ol0 * hL + mOutLpState.v[0];
        mOutLpState.v[0] = ol0 * hL + opl * rL;
        const float rR = ol0 * hR + mOutLpState.v[1];
        mOutLpState.v[1] = ol0 * hR + opl * rR;

        // The early part is mono and goes equally to both channels, past the output filters. The
        // dry part uses the undelayed input, saved before io is overwritten.
        io[i].v[0] = D * xL + W * ((early + mOutDirect * rL) + mOutCross * rR);
        io[i].v[1] = D * xR + W * ((early + mOutDirect * rR) + mOutCross * rL);
        ++w;
    }
    mWriteIndex = w;
}

} // namespace plumo
