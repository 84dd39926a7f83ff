/*
 * Turns two-lane audio into a mix of itself and a modulated bucket-brigade delay. ProcessBlock_
 * shapes the input into mW, which then stays untouched as the dry signal, while out carries the
 * wet signal through compressor, filters, delay and expander until mOutput mixes the two. mK hands
 * the LFO's clock frequencies to the delay. PrepareToPlay sizes both work buffers, and Process
 * cuts longer blocks into pieces that fit them.
 */
#include "Swirlodon.h"

#include <algorithm>
#include <cmath>

namespace plumo::juce_plugin_template {
// Listed in the order of the case numbers in SetParameter.
const std::vector<ParamDescription> SwirlodonParamDescriptor = {
    knobParam("Ratio", "Swirlodon_Ratio", 0.5f),
    knobParam("Width", "Swirlodon_Width", 0.5f),
    knobParam("Speed", "Swirlodon_Speed", 0.5f),
    knobParam("Intensity", "Swirlodon_Intensity", 0.5f),
};
}

namespace plumo {

namespace {
constexpr float kDcCorner = 15.757915496826172f;
constexpr float kInputK0 = -4.8743577f;
} // namespace

Swirlodon::Swirlodon(float* param) : StompBoxBase(param)
{
    // Sound coefficients before the first prepare step; the work buffers stay
    // empty until then.
    PrepareToPlay(96000.0f, 0);
    MemoryClear();
}

// Solves the stage in closed form, without iteration: omega gives a correction t that pulls large
// inputs towards zero. Below about |x| = 0.044, c stays under the first limit, so omega is 0 and
// the stage is linear: x = 0.01 gives -0.0092. At x = 1, c is about 30.1 and omega 26.7, so the
// output is -0.58 instead of -0.91.
float Swirlodon::InputStage(float x) noexcept
{
    const float b = x > 0.0f ? 9615.385f * x + 1.0f : -(9615.385f * x + 1.0f);
    const float c = kInputK0 - 38.461536f * std::fabs(x) + 0.007639999f * b;
    float omega; // Wright omega of c, piecewise
    if (c < -3.3414595f)
        omega = 0.0f;
    else if (c >= 8.0f)
        omega = c - std::log(c);
    else
        omega = ((-0.0013142931f * c + 0.047759313f) * c + 0.36319527f) * c + 0.63131833f;
    const float t = -0.012387436f * omega;
    return -0.90999997f * x - 9.4639996e-5f + (x <= 0.0f ? t : -t);
}

void Swirlodon::PrepareToPlay(float fs, unsigned maxBlock)
{
    mDcBlocker.Design(kDcCorner, fs);
    mStageA.DesignAntiAlias(fs);
    mStageB.DesignReconstruction(fs);
    mOutput.Prepare(fs);
    mCompressor.Prepare(fs);
    mExpander.Prepare(fs);
    mDelay.Prepare(fs);
    mLfo.Prepare(fs);
    mW.resize(maxBlock);
    mK.resize(maxBlock);
}

void Swirlodon::MemoryClear()
{
    mDcBlocker.Clear();
    mStageA.Clear();
    mStageB.Clear();
    mCompressor.Clear();
    mExpander.Clear();
    mOutput.Clear();
    mDelay.Clear();
    mLfo.Clear();
}

void Swirlodon::SetParameter(unsigned index, float x)
{
    switch (index)
    {
    // Maps 0..1 to 1..99999 ohms, so neither leg of the 100 kOhm potentiometer reaches zero.
    case 0: mOutput.SetRatio(99998.0f * x + 1.0f); break;
    case 1: mLfo.SetWidth(x); break;
    case 2: mLfo.SetSpeed(x); break;
    case 3: mLfo.SetIntensity(x); break;
    default: break;
    }
}

void Swirlodon::Process(const float32x2_k* in, const float32x2_k*, float32x2_k* out, unsigned n, unsigned)
{
    const unsigned capacity = static_cast<unsigned>(std::min(mW.size(), mK.size()));
    // Without work buffers the output is silence; a zero capacity would also keep the loop below
    // from advancing.
    if (capacity == 0)
    {
        std::fill(out, out + n, float32x2_k{});
        return;
    }
    for (unsigned done = 0; done < n;)
    {
        const unsigned piece = std::min(capacity, n - done);
        ProcessBlock_(in + done, out + done, piece);
        done += piece;
    }
}

void Swirlodon::ProcessBlock_(const float32x2_k* in, float32x2_k* out, unsigned n)
{
    float32x2_k* W = mW.data();
    for (unsigned i = 0; i < n; ++i)
        W[i] = mDcBlocker.Process(in[i]);
    for (unsigned i = 0; i < n; ++i)
        W[i] = float32x2_k(InputStage(W[i][0]), InputStage(W[i][1]));

    // All of in has been read by now, so in and out may be the same buffer.
    std::copy(W, W + n, out);
    mCompressor.Process(out, n);
    // Must run before mDelay, which reads one clock value per frame from mK.
    mLfo.Process(mK.data(), n);
    mStageA.Process(out, n);
    mDelay.Process(out, mK.data(), n);
    mStageB.Process(out, n);
    mExpander.Process(out, n);
    mOutput.Process(W, out, n);
}

} // namespace plumo
