/*
 * Takes each sample through an input low-pass, the bank stage and the output filters. Two flags in
 * StepFrom_ thin out the middle: the gain moves on every second sample and the filter bank runs on
 * every fourth, with held values between. Process serves one voice; BankPair and OutputPair serve
 * two, with the low-passes in vector lanes. A block begins with StartBlock_, which aims the ramps,
 * and ends with Finish, which writes the output filters' states back for the next block.
 */
#include "PitchShifter.h"

#include <algorithm>
#include <cmath>

namespace plumo::SubtavoDlxSpace {

namespace {

// Quadrature all-pass coefficient of each band (-90 degrees just above its
// centre).
constexpr float kAllpassCoef[PitchShifter::kBands] = {
    -0.98393494f, -0.9787658f,  -0.9730378f,  -0.96669424f, -0.9596736f,  -0.95190895f, -0.94332826f,
    -0.93385375f, -0.923402f,   -0.91188395f, -0.8992046f,  -0.8852635f,  -0.86995476f, -0.8531673f,
    -0.8347853f,  -0.8146888f,  -0.7927541f,  -0.76885456f, -0.7428608f,  -0.7146412f,  -0.6840622f,
    -0.6509875f,  -0.6152772f,  -0.57678497f, -0.535355f,   -0.49081483f, -0.44296715f, -0.39157566f,
    -0.3363459f,  -0.2768969f,  -0.21271999f,
};

// Weight of each band in the sum: the top bands are thinned out.
constexpr float kBandWeight[PitchShifter::kBands] = {
    1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,  1.0f,  1.0f,  1.0f,  1.0f, 1.0f,
    1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.08f, 0.08f, 0.08f, 0.5f,
};

// Input below which the voice counts as quiet (-100 dB), and for how long
// before its bank rests.
constexpr float kQuietLevel = 1.0e-5f;
constexpr double kQuietSeconds = 0.1;

} // namespace

PitchShifter::PitchShifter() noexcept
{
    mBank.Init(FilterBankCoefficients24, kAllpassCoef, kBandWeight, kBands);
    for (std::size_t i = 0; i < mLowpassCoefs.size(); ++i)
        mLowpassCoefs[i] = FilterBankCoefficients24[kFilterBankLowpassOffset + i];
    MemoryClear();
}

void PitchShifter::SetRateSettings(double sampleRate, float hpGain, float filterDamping, float gainAttack,
                                   float gainRelease) noexcept
{
    mSampleRate = sampleRate;
    // In full-rate samples: 9600 at 96 kHz. A hold of 0 would match the quiet counter of a loud
    // sample, and the bank would never run.
    mQuietHold = std::max(1u, static_cast<unsigned>(kQuietSeconds * sampleRate));
    mHpGain = hpGain;
    mFilterDamping = filterDamping;
    mGainAttack = gainAttack;
    mGainRelease = gainRelease;
}

void PitchShifter::SetParameter(unsigned index, float value) noexcept
{
    switch (index)
    {
    case 6:
        mOn.store(value, std::memory_order_relaxed);
        break;
    case 7:
        mLevel.store(0.55265117f * (std::pow(10.0f, value) - 1.0f), std::memory_order_relaxed);
        break;
    case 8:
    {
        // 1200 Hz at 0, about 2760 Hz at 0.5 and 12000 Hz at 1. The gain below uses the sample
        // rate held at this moment, so SetRateSettings has to come first.
        const float hz = std::exp2(5.129283f * value) * 317.64706f + 882.3529f;
        mFilterHz.store(hz, std::memory_order_relaxed);
        mFilterGain.store(std::tan(hz * 3.1415927f / static_cast<float>(mSampleRate)), std::memory_order_relaxed);
        break;
    }
    default:
        break;
    }
}

// Resets signal state only: coefficients, rate settings and knob targets stay. With both phase
// flags false, the next sample runs the bank.
void PitchShifter::MemoryClear() noexcept
{
    mLevelRamp.Snap(0.0f);
    mFilterRamp.Snap(0.0f);
    mBank.Clear();
    mPeak = 0.0f;
    mGain = 0.0f;
    mInLowpass = {};
    mOutLowpass = {};
    mHoldPhase = false;
    mBankPhase = false;
    mQuietFrames = 0;
    mBankResting = false;
    mHeldSum = 0.0f;
    mHeldOutput = 0.0f;
    mHpState = 0.0f;
    mFilterState[0] = 0.0f;
    mFilterState[1] = 0.0f;
}

inline float PitchShifter::Lowpass_(std::array<Biquad, 3>& states, float x) const noexcept
{
    for (std::size_t s = 0; s < states.size(); ++s)
    {
        const float* c = &mLowpassCoefs[5 * s];
        Biquad& st = states[s];
        // Transposed direct form II. The feedback terms c[3] and c[4] are added, so the table
        // holds them already negated; s1 is updated before s2 because it needs the old s2.
        const float y = c[0] * x + st.s1;
        st.s1 = c[1] * x + c[3] * y + st.s2;
        st.s2 = c[2] * x + c[4] * y;
        x = y;
    }
    return x;
}

void PitchShifter::StartBlock_() noexcept
{
    mFilterRamp.StartBlock(mFilterGain.load(std::memory_order_relaxed), kRampFactor384);
    mLevelRamp.StartBlock(GetLevelTarget(), kRampFactor384);
}

inline float PitchShifter::Step_(float x) noexcept { return StepFrom_(Lowpass_(mInLowpass, x)); }

// From a clear, sample 0 runs the bank and moves the gain, sample 1 feeds the held output to the
// high-pass, sample 2 moves the gain over the held bank sum, sample 3 holds again, and sample 4
// runs the bank anew.
inline float PitchShifter::StepFrom_(float p) noexcept
{
    // One sample at or above the level restarts the count; the cap keeps the equality test below
    // true for as long as the silence lasts.
    mQuietFrames = std::fabs(p) < kQuietLevel ? std::min(mQuietFrames + 1, mQuietHold) : 0;
    float u;
    if (mHoldPhase)
    {
        u = mHeldOutput;
    }
    else
    {
        float w;
        if (mBankPhase)
        {
            w = mHeldSum;
        }
        else if (mQuietFrames == mQuietHold)
        {
            if (!mBankResting)
                mBank.Clear();
            mBankResting = true;
            w = 0.0f;
            mHeldSum = w;
        }
        else
        {
            mBankResting = false;
            w = mBank.Process(p);
            mHeldSum = w;
        }
        mPeak = std::max(mPeakDecay * mPeak, std::fabs(p));
        // With mGainScale at 0.01 the target is 40.96 times the peak, so it reaches 1 at a peak of
        // about 0.0244.
        const float t = std::min(mGainScale * 4096.0f * mPeak, 1.0f);
        const float e = t - mGain;
        mGain = mGain + e * (e > 0.0f ? mGainAttack : mGainRelease);
        u = std::clamp(mGain, -1.0f, 1.0f) * w;
        mBankPhase = !mBankPhase;
    }

    // 20 Hz high-pass.
    const float hw = (u - mHpState) * mHpGain;
    const float l = mHpState + hw;
    // Trapezoidal one-pole: the state moves by twice hw, and the low-pass output l lies halfway.
    mHpState = l + hw;
    const float h = u - l;
    mHeldOutput = h;
    mHoldPhase = !mHoldPhase;
    return h;
}

// The fixed output low-pass, the Up Filter (second-order low-pass at the
// ramped corner) and the level, over a block whose bank stage has run. Kept
// apart from that stage so that the filters' states stay in registers; the
// two lanes of a pair run in the same loop so that their recursions overlap.
struct PitchShifter::OutputStage
{
    PitchShifter& ps;
    std::array<Biquad, 3> lp;
    float s1, s2, r2;

    explicit OutputStage(PitchShifter& p) noexcept
        : ps(p), lp(p.mOutLowpass), s1(p.mFilterState[0]), s2(p.mFilterState[1]), r2(2.0f * p.mFilterDamping)
    {
    }

    float Step(float h) noexcept
    {
        const float y = ps.Lowpass_(lp, h);
        const float g = ps.mFilterRamp.Next();
        // Solves the filter's feedback loop for this sample in closed form, so g can change from
        // one sample to the next. With g at 0, v is 0 and out is just s2.
        const float v = g * (y - (r2 + g) * s1 - s2) / (1.0f + (r2 + g) * g);
        const float b = s1 + v;
        const float out = s2 + g * b;
        s1 = v + b;
        s2 = g * b + out;
        return out * ps.mLevelRamp.Next();
    }

    // The ramps need no storing here, since Step advances the voice's own.
    void Finish() noexcept
    {
        ps.mOutLowpass = lp;
        ps.mFilterState[0] = s1;
        ps.mFilterState[1] = s2;
    }
};

void PitchShifter::Process(const float* in, float* out, unsigned n) noexcept
{
    StartBlock_();
    // Each in[i] is read before out[i] is written, which is what lets the two share a buffer.
    for (unsigned i = 0; i < n; ++i)
        out[i] = Step_(in[i]);
    OutputStage o(*this);
    for (unsigned i = 0; i < n; ++i)
        out[i] = o.Step(out[i]);
    o.Finish();
}

void PitchShifter::BankPair(PitchShifter& a, PitchShifter& b, const float* inA, const float* inB, float* outA,
                            float* outB, unsigned n, bool second) noexcept
{
    // Both voices' ramps start even when second is false, because OutputPair advances both.
    a.StartBlock_();
    b.StartBlock_();

    // Both input low-passes side by side first, their state in registers.
    {
        using lanes::F2;
        constexpr std::size_t kStages = 3;
        F2 coef[kStages][5], s1[kStages], s2[kStages];
        for (std::size_t s = 0; s < kStages; ++s)
        {
            for (std::size_t k = 0; k < 5; ++k)
                coef[s][k] = lanes::fromLanes(a.mLowpassCoefs[5 * s + k], b.mLowpassCoefs[5 * s + k]);
            s1[s] = lanes::fromLanes(a.mInLowpass[s].s1, b.mInLowpass[s].s1);
            s2[s] = lanes::fromLanes(a.mInLowpass[s].s2, b.mInLowpass[s].s2);
        }
        // Runs for both voices whatever second says, so b's input low-pass keeps following its
        // input while its bank stage stands still.
        for (unsigned i = 0; i < n; ++i)
        {
            F2 x = lanes::fromLanes(inA[i], inB[i]);
            for (std::size_t s = 0; s < kStages; ++s)
            {
                const F2* c = coef[s];
                const F2 y = c[0] * x + s1[s];
                s1[s] = c[1] * x + c[3] * y + s2[s];
                s2[s] = c[2] * x + c[4] * y;
                x = y;
            }
            outA[i] = x.Lane0();
            outB[i] = x.Lane1();
        }
        for (std::size_t s = 0; s < kStages; ++s)
        {
            a.mInLowpass[s].s1 = s1[s].Lane0();
            b.mInLowpass[s].s1 = s1[s].Lane1();
            a.mInLowpass[s].s2 = s2[s].Lane0();
            b.mInLowpass[s].s2 = s2[s].Lane1();
        }
    }

    for (unsigned i = 0; i < n; ++i)
        outA[i] = a.StepFrom_(outA[i]);
    if (second)
        for (unsigned i = 0; i < n; ++i)
            outB[i] = b.StepFrom_(outB[i]);
    else
        std::fill(outB, outB + n, 0.0f);
}

void PitchShifter::ProcessPair(PitchShifter& a, PitchShifter& b, const float* inA, const float* inB, float* outA,
                               float* outB, unsigned n) noexcept
{
    BankPair(a, b, inA, inB, outA, outB, n);
    // Built after BankPair because it copies the ramps just started there; with earlier copies,
    // Finish would write the old ramps back over them.
    OutputPair o(a, b);
    for (unsigned i = 0; i < n; ++i)
    {
        const lanes::F2 y = o.Step(lanes::fromLanes(outA[i], outB[i]));
        outA[i] = y.Lane0();
        outB[i] = y.Lane1();
    }
    o.Finish();
}

} // namespace plumo::SubtavoDlxSpace
