/*
 * Turns parameter changes into ramp targets and runs stereo frames through a fixed chain of filter
 * stages. SetParameter only stores atomics; Process reads them at the start of a block and glides
 * towards them. The first stage writes to out and the later ones work on it in place, each
 * carrying its capacitor states from block to block. SetRate_ supplies the rate-dependent
 * constants and MemoryClear puts ramps and states at rest.
 */
#include "QVPreamp.h"

#include "blocks/DspLaws.h"

#include <algorithm>

namespace plumo::juce_plugin_template {

// The entries stand in the order of QVPreamp::Param, so a reordering has to be made in both
// places.
const std::vector<ParamDescription> QVParamDescriptor = {
    switchParam("Input Pad", "QV_InputPad", 0.0f),
    switchParam("Bright", "QV_Bright", 0.0f),
    switchParam("Deep", "QV_Deep", 0.0f),
    knobParam("Gain", "QV_Gain", 0.5f),
    knobParam("Volume", "QV_Volume", 0.5f),
    toneKnobParam("Treble", "QV_Treble"),
    toneKnobParam("High Mid", "QV_HighMid"),
    toneKnobParam("Low Mid", "QV_LowMid"),
    toneKnobParam("Bass", "QV_Bass"),
};

} // namespace plumo::juce_plugin_template

namespace plumo {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;



// Conductance term of the bright network.
constexpr float kBrightR = 1.39860145e-4f;
// Conductance term of the deep network.
constexpr float kDeepG = 1.577287e-5f;

} // namespace

// The rate constants must exist before MemoryClear snaps the stages to their targets.
QVPreamp::QVPreamp()
{
    SetRate_(mSampleRate);
    MemoryClear();
}

// Each capacitor becomes a conductance proportional to C * fs, so these terms grow with the rate:
// at 96 kHz mKc is 4.4e-8 * 96000 = 4.224e-3. mZ is the inverse kind and shrinks as the rate
// rises. Several are divisors later, so fs must be above 0.
void QVPreamp::SetRate_(float fs) noexcept
{
    mSampleRate = fs;
    mLowMid.SetSampleRate(fs);
    mHighMid.SetSampleRate(fs);
    mToneStack.SetSampleRate(fs);
    mVolume.K = 2e-10f * fs;
    mKg = 6.6e-11f * fs;
    mKB = 1.36e-8f * fs;
    mBrightT1 = 2.28355726e-4f * mKB + 1.23770034e-8f;
    mBrightT2 = 8.84955734e-5f * mKB + 1.23770034e-8f;
    mBrightStateGain = 2.0f * mKB / (mKB + kBrightR);
    mKa = 2e-10f * fs;
    mKb = 6.6e-9f * fs;
    mZ = 2389.82886f / fs;
    mKc = 4.4e-8f * fs;
}

void QVPreamp::PrepareToPlay(float sampleRate, unsigned)
{
    // No parameter moves the mid frequencies in this preamp, so both pots are parked at their
    // centre. Ramps and states are left alone here; MemoryClear resets those.
    mLowMid.freqTarget.store(0.5f, kRelaxed);
    mHighMid.freqTarget.store(0.5f, kRelaxed);
    SetRate_(sampleRate);
}

// Stores targets only, so it may run on another thread than Process. An unknown index is ignored.
void QVPreamp::SetParameter(unsigned index, float value)
{
    switch (index)
    {
    case kInputPad: mPadTarget.store(value > 0.0f ? kPadOn : 1.0f, kRelaxed); break;
    case kBright: mBrightTarget.store(switchOn(value), kRelaxed); break;
    case kDeep: mDeepTarget.store(switchOn(value), kRelaxed); break;
    case kGain: mGainTarget.store(value, kRelaxed); break;
    case kVolume: mVolume.target.store(value, kRelaxed); break;
    case kTreble: mToneStack.trebleTarget.store(toneKnobToPot(value), kRelaxed); break;
    case kHighMid: mHighMid.levelTarget.store(toneKnobToPot(value), kRelaxed); break;
    case kLowMid: mLowMid.levelTarget.store(toneKnobToPot(value), kRelaxed); break;
    case kBass: mToneStack.bassTarget.store(toneKnobToPot(value), kRelaxed); break;
    default: break;
    }
}

// Snapping makes the next block start at the current targets instead of gliding there from old
// values.
void QVPreamp::MemoryClear()
{
    mPadRamp.Snap(mPadTarget.load(kRelaxed));
    mGainRamp.Snap(mGainTarget.load(kRelaxed));
    mBrightRamp.Snap(mBrightTarget.load(kRelaxed));
    mDeepRamp.Snap(mDeepTarget.load(kRelaxed));
    mLowMid.Snap();
    mHighMid.Snap();
    mToneStack.Snap();
    mVolume.Snap();

    mLowMid.ClearState();
    mHighMid.ClearState();
    mToneStack.ClearState();
    mVolume.ClearState();
    mGainState = mBrightState = mDeepA = mDeepB = mCouplingState = float32x2_k{};
}

void QVPreamp::ProcessGain_(float32x2_k* buf, unsigned n) noexcept
{
    // Inverting stage: -Rin/Rf at low frequencies, one capacitor.
    mGainRamp.StartBlock(mGainTarget.load(kRelaxed), kRampFactor384);
    // The start value -1 lies outside the knob range, so the first frame computes the
    // coefficients. After that they are recomputed only while the ramp moves.
    float lastG = -1.0f, w = 0.0f, inv = 0.0f, wf = 0.0f, gain = 0.0f;
    float32x2_k s = mGainState;
    for (unsigned i = 0; i < n; ++i)
    {
        const float g = mGainRamp.Next();
        if (g != lastG)
        {
            lastG = g;
            // For g in 0..1, Rf stays at or above 10000, which keeps the division finite. At g =
            // 0.5, Rin is 113400 and Rf is 60000, a gain of -1.89.
            const float Rin = 100000.0f * g + 63400.0f;
            const float Rf = 110000.0f - 100000.0f * g;
            w = 1.0f / (Rin * mKg);
            inv = 1.0f / (1.0f + w);
            wf = w * inv;
            gain = -(Rin / Rf);
        }
        const float32x2_k x = buf[i];
        const float32x2_k m = (x * w + s) * inv;
        // A steady input settles at m = x and passes in full; fast changes pass at a level nearer
        // wf.
        const float32x2_k z = m + (x - m) * wf;
        s = m * 2.0f - s;
        buf[i] = z * gain;
    }
    mGainState = s;
}

// Crossfades between the dry signal and the bright filter. The filter state advances even with the
// switch off, so switching on blends in a filter that has already followed the signal.
void QVPreamp::ProcessBright_(float32x2_k* buf, unsigned n) noexcept
{
    mBrightRamp.StartBlock(mBrightTarget.load(kRelaxed), kRampFactor384);
    const float invT2 = 1.0f / mBrightT2;
    float32x2_k s = mBrightState;
    for (unsigned i = 0; i < n; ++i)
    {
        const float b = mBrightRamp.Next();
        const float32x2_k x = buf[i];
        // A steady input settles at s = x * mKB, where the filter gain is 1. Towards half the
        // sample rate the gain rises to about 2.58.
        const float32x2_k bright = (x * mBrightT1 - s * kBrightR) * invT2;
        s = (x * kBrightR + s) * mBrightStateGain - s;
        buf[i] = x * (1.0f - b) + bright * b;
    }
    mBrightState = s;
}

void QVPreamp::ProcessDeep_(float32x2_k* buf, unsigned n) noexcept
{
    mDeepRamp.StartBlock(mDeepTarget.load(kRelaxed), kRampFactor384);
    // With d = 0, N and h are 0: sA then has no effect on the output and gOut is -1e-4 /
    // 3.15457401e-5, about -3.17.
    float lastD = -1.0f, w = 0.0f, inv = 0.0f, wf = 0.0f, gOut = 0.0f, h = 0.0f;
    const float aGain = 1.0f / (mKb + kDeepG);
    float32x2_k sA = mDeepA, sB = mDeepB;
    for (unsigned i = 0; i < n; ++i)
    {
        const float d = mDeepRamp.Next();
        if (d != lastD)
        {
            lastD = d;
            const float N = d * mZ;
            const float T3 = kDeepG * N + 3.15457401e-5f;
            w = T3 / (mKa * (N + 1.0f));
            inv = 1.0f / (1.0f + w);
            wf = w * inv;
            gOut = -1e-4f * (N + 1.0f) / T3;
            h = N / (1e-4f * (N + 1.0f));
        }
        const float32x2_k O = buf[i] + sA * h;
        const float32x2_k m = (O * w + sB) * inv;
        const float32x2_k z = m + (O - m) * wf;
        sB = m * 2.0f - sB;
        const float32x2_k y = z * gOut;
        // sA follows the stage output even while the switch is off, so it is current when h ramps
        // up. It must come after O, which needs the previous frame's value.
        sA = ((y * mKb + sA) * aGain - y) * (2.0f * mKb) - sA;
        buf[i] = y;
    }
    mDeepA = sA;
    mDeepB = sB;
}

// Blocks DC: the state update works out to s + 2e-6 * y, so under a steady input s keeps moving
// until y is 0. Fast signals pass at about 1e-4 / 1.011e-4 = 0.99.
void QVPreamp::ProcessCoupling_(float32x2_k* buf, unsigned n) noexcept
{
    const float kc = mKc;
    const float inX = 1e-4f * kc;
    const float invDen = 1.0f / (1.011e-4f * kc + 1.001e-10f);
    const float kcOut = kc + 1e-6f;
    const float invKc = 1.0f / kc;
    float32x2_k s = mCouplingState;
    for (unsigned i = 0; i < n; ++i)
    {
        const float32x2_k x = buf[i];
        const float32x2_k y = (x * inX - s * 1.001e-4f) * invDen;
        s = ((y * kcOut + s) * invKc - y) * (2.0f * kc) - s;
        buf[i] = y;
    }
    mCouplingState = s;
}

// in and out may be the same buffer, since each frame is read before it is written. Both lanes are
// processed whatever the channel count.
void QVPreamp::Process(const float32x2_k* in, float32x2_k* out, unsigned n, unsigned)
{
    mPadRamp.StartBlock(mPadTarget.load(kRelaxed), kRampFactor384);
    for (unsigned i = 0; i < n; ++i)
        out[i] = in[i] * mPadRamp.Next();

    ProcessGain_(out, n);
    mLowMid.Process(out, n);
    mHighMid.Process(out, n);
    ProcessBright_(out, n);
    mToneStack.Process(out, n);
    ProcessDeep_(out, n);
    ProcessCoupling_(out, n);
    mVolume.Process(out, n);

    // The rails apply after the output level, so an internal value may reach about 42 before it is
    // cut: 50 * 0.3548134 = 17.7 becomes 15.
    const float32x2_k lo(-15.0f), hi(15.0f);
    for (unsigned i = 0; i < n; ++i)
        out[i] = min(max(out[i] * kOutputLevel, lo), hi);
}

} // namespace plumo
