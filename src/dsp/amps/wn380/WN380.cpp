/*
 * Runs the WN380 amplifier and turns its knob and switch settings into ramp targets. A block takes
 * three passes: a frame loop for input low-pass, pad, treble shelf and gain; a tone stack and
 * network per channel, fed through the work vectors; and a frame loop for deep shelf, DC blocker
 * and volume. The later passes work in place on the output buffer. SetParameter stores targets,
 * which the ramps pick up at the next block or at once in MemoryClear. PrepareToPlay comes before
 * Process, since it sizes the work vectors and computes the deep shelf and DC blocker.
 */
#include "WN380.h"

#include <algorithm>
#include <cmath>

namespace plumo::juce_plugin_template {

namespace {

// Tone knobs run from -1 to 1 with 0 as the centre; SetParameter maps that range to 0 to 1 before
// the taper.
ParamDescription toneParam(const std::string& name, const std::string& id)
{
    ParamDescription d = knobParam(name, id, 0.0f);
    d.min = -1.0f;
    d.max = 1.0f;
    d.step = 0.01f;
    return d;
}

} // namespace

// The order is the parameter index that SetParameter switches on, so entries and cases must move
// together. Treble, Mid and Bass at 5, 6 and 7 also give the model's target slots 0, 1 and 2.
const std::vector<ParamDescription> WN380ParamDescriptor = {
    switchParam("Input Pad", "WN380_InputPad", 0.0f),
    switchParam("Bright", "WN380_Bright", 0.0f),
    switchParam("Deep", "WN380_Deep", 0.0f),
    knobParam("Gain", "WN380_Gain", 0.5f),
    knobParam("Volume", "WN380_Volume", 0.5f),
    toneParam("Treble", "WN380_Treble"),
    toneParam("Mid", "WN380_Mid"),
    toneParam("Bass", "WN380_Bass"),
};

} // namespace plumo::juce_plugin_template

namespace plumo {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kFixedGain = 34.17136f;
constexpr float kPadOn = 0.501187205f;

} // namespace

// ---------------------------------------------------------------- Model

WN380::Model::Model()
{
    mNodes.setZero();
    // The targets are kept as treble, mid, bass, but the bass value is passed second here, hence
    // the swapped indices.
    mRamp.onChange = [this](const std::array<float, 3>& v) { mTone.SetPots(v[0], v[2], v[1]); };
}

void WN380::Model::SetSampleRate(double fs)
{
    mTone.SetSampleRate(fs, mTargets[0], mTargets[2], mTargets[1]);
}

void WN380::Model::Clear()
{
    mNetwork.Clear();
    mNodes.setZero();
    mPrevInput = 0.0;
    mRamp.Snap(mTargets);
}

// Must run before ToneFrame in a block: it hands the ramp its targets and notes whether the pots
// move, so that a resting block skips the ramp tick.
void WN380::Model::StartTone() noexcept
{
    mRamp.StartBlock(mTargets);
    mToneMoving = !mRamp.RestsForBlock();
}

void WN380::Model::Process(float* values, unsigned n)
{
    StartTone();
    for (unsigned i = 0; i < n; ++i)
        values[i] = ToneFrame(values[i]);
    Network(values, n);
}

// ---------------------------------------------------------------- WN380

float WN380::Taper(float x) noexcept
{
    // x = 0 gives about 0.015, the centre 0.5 about 0.109 and x = 1 about 0.987, so inputs from 0
    // to 1 stay inside the limits.
    const float t = 0.55f * std::tanh(4.4f * x - 3.38f) + 0.564f;
    return std::min(std::max(t, 0.001f), 0.999f);
}

WN380::WN380()
{
    mLeft.reserve(8192);
    mRight.reserve(8192);

    // Treble shelf (cookbook high shelf), designed once for the construction rate.
    const double fs = mSampleRate;
    // A is the square root of the linear shelf gain, about 6.9 for 33.64 dB. The feedback terms
    // a1n and a2n are stored negated so that the frame loop can add them.
    const double A = std::pow(10.0, double(mShelfGainDb) / 40.0);
    const double w = 2.0 * kPi * double(mShelfFrequency) / fs;
    const double cw = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * double(mShelfQ));
    const double k = 2.0 * std::sqrt(A) * alpha;
    const double a0 = (A + 1.0) - (A - 1.0) * cw + k;
    mHighShelf.b0 = float(A * ((A + 1.0) + (A - 1.0) * cw + k) / a0);
    mHighShelf.b1 = float(-2.0 * A * ((A - 1.0) + (A + 1.0) * cw) / a0);
    mHighShelf.b2 = float(A * ((A + 1.0) + (A - 1.0) * cw - k) / a0);
    mHighShelf.a1n = float(-2.0 * ((A - 1.0) - (A + 1.0) * cw) / a0);
    mHighShelf.a2n = float(-((A + 1.0) - (A - 1.0) * cw - k) / a0);
}

void WN380::PrepareToPlay(float sampleRate, unsigned maxBlock)
{
    mSampleRate = sampleRate;
    const double fs = sampleRate;
    for (Model& m : mModels)
        m.SetSampleRate(fs);

    // First-order high-pass at 5 Hz, or at half the rate if that is lower. b1 = -b0 blocks DC, and
    // k = (1 + p) / 2 gives unity gain at half the rate; at 48 kHz p is about 0.99935.
    const double wDc = 2.0 * kPi * std::min(fs * 0.5, 5.0) / fs;
    const double p = std::cos(wDc) / (1.0 + std::sin(wDc));
    const float k = static_cast<float>(0.5 * p + 0.5);
    mDc = { k, -k, 0.0f, static_cast<float>(p), 0.0f };

    mGain.SetSampleRate(sampleRate);

    // The vectors grow but do not shrink here; up to 8192 frames the constructor's reserve already
    // covers the resize.
    if (mLeft.size() < maxBlock)
        mLeft.resize(maxBlock);
    if (mRight.size() < maxBlock)
        mRight.resize(maxBlock);

    // Deep: first-order low shelf, +6 dB below 250 Hz.
    const double w = 2.0 * kPi * std::min(fs * 0.5, 250.0) / fs;
    // r is the negated pole. The scaling below gives a gain of 1.995 at DC and 1.0 at half the
    // rate.
    const double r = (std::sin(w) - 1.0) / std::cos(w);
    const double t = 0.5011872198702075 * (r - 1.0);
    mDeepB0 = static_cast<float>(0.9976311848683712 * (1.0 + r - t));
    mDeepB1 = static_cast<float>(0.9976311848683712 * (1.0 + r + t));
    mDeepP = static_cast<float>(-r);
}

void WN380::SetParameter(unsigned index, float value)
{
    // Under the default rounding mode a switch value of 0.5 rounds to 0 and counts as off, while
    // 0.6 counts as on.
    const auto on = [value] { return std::nearbyint(value) != 0.0f; };
    const auto tone = [value] { return Taper(std::min(std::max(0.5f * value + 0.5f, -1.0f), 1.0f)); };
    switch (index)
    {
    case 0: mPadTarget = on() ? kPadOn : 1.0f; break;
    case 1: mGain.SetBrightTarget(on() ? 1.0f : 0.0f); break;
    case 2: mDeepTarget = on() ? 1.0f : 0.0f; break;
    case 3: mGain.SetGainTarget(Taper(value)); break;
    // Exponential volume law (10^v - 1) / 9: 0 gives 0, 0.5 gives about 0.24 and 1 gives 1.
    // Process doubles the result.
    case 4: mVolumeTarget = std::pow(10.0f, value) * 0.111111112f - 0.111111112f; break;
    case 5: case 6: case 7:
    {
        const float t = tone();
        for (Model& m : mModels)
            m.SetTargets(int(index) - 5, t);
        break;
    }
    default: break;
    }
}

void WN380::MemoryClear()
{
    mInputLowPass.Clear();
    mDcS1 = mDcS2 = float32x2_k{};
    mGain.Clear();
    mShelfS1 = mShelfS2 = float32x2_k{};
    for (Model& m : mModels)
        m.Clear();
    // Snapping puts the ramps at their targets, so the first block after a clear starts without a
    // glide.
    mPadRamp.Snap(mPadTarget);
    mVolumeRamp.Snap(mVolumeTarget);
    mDeepRamp.Snap(mDeepTarget);
    mDeepState = float32x2_k{};
    std::fill(mLeft.begin(), mLeft.end(), 0.0f);
    std::fill(mRight.begin(), mRight.end(), 0.0f);
}

void WN380::Process(const float32x2_k* in, float32x2_k* out, unsigned n, unsigned channels)
{
    using lanes::F2;

    mPadRamp.StartBlock(mPadTarget, kRampFactor384);
    mVolumeRamp.StartBlock(mVolumeTarget, kRampFactor384);
    mDeepRamp.StartBlock(mDeepTarget, kRampFactor960);

    // Input low-pass, pad, treble shelf, gain pot and fixed gain in one frame
    // loop with the states in registers.
    {
        InputLowPass::Run lowPass(mInputLowPass);
        const ShelfCoefficients& h = mHighShelf;
        const F2 b0(h.b0), b1(h.b1), b2(h.b2), a1n(h.a1n), a2n(h.a2n), fixedGain(kFixedGain);
        F2 s1(mShelfS1), s2(mShelfS2);
        WN380GainSection::Run gain(mGain);
        for (unsigned i = 0; i < n; ++i)
        {
            // in[i] is read before out[i] is written, so this loop also works when both are the
            // same buffer.
            const F2 x = lowPass.Step(F2(in[i])) * F2(mPadRamp.Next());
            const F2 y = x * b0 + s1;
            s1 = x * b1 + y * a1n + s2;
            s2 = x * b2 + y * a2n;
            (gain.Step(y) * fixedGain).Store(out[i]);
        }
        lowPass.Save(mInputLowPass);
        s1.Store(mShelfS1);
        s2.Store(mShelfS2);
        gain.Save();
    }

    // Per-channel tone stack and network, through the work vectors. A block
    // longer than the prepared size runs them in pieces rather than allocate.
    if (channels == 1 || channels == 2)
    {
        // With a piece size of 512, 1000 frames run as 512 and 488. If the vectors are empty, m is
        // 0, the loop ends after one pass and the frames keep the gain section's output.
        const unsigned piece = static_cast<unsigned>(std::min(mLeft.size(), mRight.size()));
        unsigned done = 0;
        do
        {
            const unsigned m = piece == 0 ? 0 : std::min(n - done, piece);
            // The two tone stacks are independent recursions: one loop runs
            // them side by side.
            mModels[0].StartTone();
            if (channels == 2)
            {
                mModels[1].StartTone();
                for (unsigned i = 0; i < m; ++i)
                {
                    mLeft[i] = mModels[0].ToneFrame(out[done + i][0]);
                    mRight[i] = mModels[1].ToneFrame(out[done + i][1]);
                }
                mModels[0].Network(mLeft.data(), m);
                mModels[1].Network(mRight.data(), m);
            }
            else
            {
                for (unsigned i = 0; i < m; ++i)
                {
                    mLeft[i] = mModels[0].ToneFrame(out[done + i][0]);
                    // In mono the second lane bypasses the model; it is copied so that the shared
                    // write-back below leaves it unchanged.
                    mRight[i] = out[done + i][1];
                }
                mModels[0].Network(mLeft.data(), m);
            }
            for (unsigned i = 0; i < m; ++i)
            {
                out[done + i][0] = mLeft[i];
                out[done + i][1] = mRight[i];
            }
            done += m;
        } while (done < n && piece > 0);
    }

    // Deep shelf, DC blocker and volume in one frame loop.
    {
        const F2 deepB0(mDeepB0), deepB1(mDeepB1), deepP(mDeepP);
        F2 deep(mDeepState);
        const F2 b0(mDc.b0), b1(mDc.b1), b2(mDc.b2), a1n(mDc.a1n), a2n(mDc.a2n), two(2.0f);
        F2 s1(mDcS1), s2(mDcS2);
        for (unsigned i = 0; i < n; ++i)
        {
            const F2 d(mDeepRamp.Next());
            const F2 x(out[i]);
            const F2 u = x * deepB0 + deep;
            deep = x * deepB1 + u * deepP;
            // d crossfades between the plain and the shelved signal. The shelf recursion runs even
            // at d = 0, so its state is current when the switch turns on.
            const F2 shelved = x * (F2(1.0f) - d) + u * d;
            const F2 y = shelved * b0 + s1;
            s1 = shelved * b1 + y * a1n + s2;
            s2 = shelved * b2 + y * a2n;
            (y * (F2(mVolumeRamp.Next()) * two)).Store(out[i]);
        }
        deep.Store(mDeepState);
        s1.Store(mDcS1);
        s2.Store(mDcS2);
    }
}

} // namespace plumo
