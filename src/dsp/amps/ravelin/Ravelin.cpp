#include "Ravelin.h"

#include "blocks/DspLaws.h"

#include <algorithm>

namespace plumo::juce_plugin_template {

const std::vector<ParamDescription> RZParamDescriptor = {
    switchParam("Input Pad", "RZ_InputPad", 0.0f),
    knobParam("Gain", "RZ_Gain", 0.5f),
    knobParam("Drive", "RZ_Drive", 0.0f),
    knobParam("Volume", "RZ_Volume", 0.5f),
    toneKnobParam("Treble", "RZ_Treble"),
    toneKnobParam("Bass", "RZ_Bass"),
    toneKnobParam("Mid Freq", "RZ_MidFreq"),
    toneKnobParam("Mid Level", "RZ_MidLevel"),
};

} // namespace plumo::juce_plugin_template

namespace plumo {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;


} // namespace

Ravelin::Ravelin()
{
    SetRate_(mSampleRate);
    MemoryClear();
}

void Ravelin::SetRate_(float fs) noexcept
{
    mSampleRate = fs;
    mPreFilter.SetSampleRate(fs);
    mPostFilter.SetSampleRate(fs);
    mMid.SetSampleRate(fs);
    mToneStack.SetSampleRate(fs);
    mVolume.K = 2e-10f * fs;
    mDcIn.Design(6.0, fs);
    mDcOut.Design(6.0, fs);
}

void Ravelin::PrepareToPlay(float sampleRate, unsigned) { SetRate_(sampleRate); }

void Ravelin::SetParameter(unsigned index, float value)
{
    switch (index)
    {
    case kInputPad: mPadTarget.store(value > 0.5f ? kPadOn : 1.0f, kRelaxed); break;
    case kGain: mPreFilter.qTarget.store(value, kRelaxed); break;
    case kDrive:
        mPreFilter.pTarget.store(1.0f - value, kRelaxed);
        mPostFilter.pTarget.store(1.0f - value, kRelaxed);
        break;
    case kVolume: mVolume.target.store(value, kRelaxed); break;
    case kTreble: mToneStack.trebleTarget.store(toneKnobToPot(value), kRelaxed); break;
    case kBass: mToneStack.bassTarget.store(toneKnobToPot(value), kRelaxed); break;
    case kMidFreq: mMid.freqTarget.store(toneKnobToPot(value), kRelaxed); break;
    case kMidLevel: mMid.levelTarget.store(toneKnobToPot(value), kRelaxed); break;
    default: break;
    }
}

void Ravelin::MemoryClear()
{
    mPadRamp.Snap(mPadTarget.load(kRelaxed));
    mPreFilter.Snap();
    mPostFilter.Snap();
    mVolume.Snap();
    mMid.Snap();
    mToneStack.Snap();

    mInputLowPass.Clear();
    mDcIn.Clear();
    mDcOut.Clear();
    mPreFilter.ClearState();
    mPostFilter.ClearState();
    mLimiter.Clear();
    mClipper.Clear();
    mMid.ClearState();
    mToneStack.ClearState();
    mVolume.ClearState();
}

void Ravelin::Process(const float32x2_k* in, float32x2_k* out, unsigned n, unsigned channels)
{
    for (unsigned i = 0; i < n; ++i)
        out[i] = mInputLowPass.Process(in[i]);

    mPadRamp.StartBlock(mPadTarget.load(kRelaxed), kRampFactor384);
    for (unsigned i = 0; i < n; ++i)
        out[i] = mDcIn.Process(out[i] * mPadRamp.Next());

    mPreFilter.Process(out, n, channels);
    mMid.Process(out, n);

    mLimiter.ProcessBlock(out, n);

    mPostFilter.Process(out, n);

    for (unsigned i = 0; i < n; ++i)
        out[i] = mDcOut.Process(out[i]);

    mToneStack.Process(out, n);

    // With one lane in use (the pre-filter then leaves the second at 0) only
    // the first is clipped.
    const int clipped = channels == 1 ? 1 : 2;
    for (unsigned i = 0; i < n; ++i)
        out[i] = mClipper.Process(out[i], clipped);

    mVolume.Process(out, n);

    for (unsigned i = 0; i < n; ++i)
        out[i] *= kOutputLevel;
}

} // namespace plumo
