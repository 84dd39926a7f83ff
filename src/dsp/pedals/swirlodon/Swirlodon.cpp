#include "Swirlodon.h"

#include <algorithm>
#include <cmath>

namespace plumo::juce_plugin_template {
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

namespace {

[[gnu::noinline, gnu::cold]] lanes::F2 logarithmicPiece(lanes::F2 c, lanes::F2 omega) noexcept
{
    alignas(16) float cl[4], om[4];
    _mm_store_ps(cl, c.v);
    _mm_store_ps(om, omega.v);
    for (int lane = 0; lane < 2; ++lane)
        if (cl[lane] >= 8.0f)
            om[lane] = cl[lane] - std::log(cl[lane]);
    return lanes::F2(_mm_load_ps(om));
}

// The input stage on both lanes: the Wright omega's polynomial piece on the
// pair, its logarithmic piece (c >= 8, a very loud input) lane by lane.
lanes::F2 inputStage(lanes::F2 x) noexcept
{
    using lanes::F2;
    const F2 rising = F2(9615.385f) * x + F2(1.0f);
    const F2 b = lanes::select(_mm_cmpgt_ps(x.v, _mm_setzero_ps()), rising, -rising);
    const F2 c = F2(kInputK0) - F2(38.461536f) * lanes::abs(x) + F2(0.007639999f) * b;
    const F2 poly = ((F2(-0.0013142931f) * c + F2(0.047759313f)) * c + F2(0.36319527f)) * c + F2(0.63131833f);
    F2 omega = lanes::select(_mm_cmplt_ps(c.v, _mm_set1_ps(-3.3414595f)), F2(0.0f), poly);
    if (__builtin_expect(_mm_movemask_ps(_mm_cmpge_ps(c.v, _mm_set1_ps(8.0f))) & 3, 0))
        omega = logarithmicPiece(c, omega);
    const F2 t = F2(-0.012387436f) * omega;
    return F2(-0.90999997f) * x - F2(9.4639996e-5f) + lanes::select(_mm_cmple_ps(x.v, _mm_setzero_ps()), t, -t);
}

} // namespace

float Swirlodon::InputStage(float x) noexcept { return inputStage(lanes::F2(x)).Lane0(); }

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
    mK.resize(maxBlock);
    mWet.resize(maxBlock);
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
    case 0: mOutput.SetRatio(99998.0f * x + 1.0f); break;
    case 1: mLfo.SetWidth(x); break;
    case 2: mLfo.SetSpeed(x); break;
    case 3: mLfo.SetIntensity(x); break;
    default: break;
    }
}

void Swirlodon::Process(const float32x2_k* in, const float32x2_k*, float32x2_k* out, unsigned n, unsigned)
{
    const unsigned capacity = static_cast<unsigned>(mK.size());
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
    using lanes::F2;
    // The clock first, in a pass of its own (it calls the exponential). The
    // audio sections are recursions that each wait on their last frame;
    // running them side by side in one frame loop lets them overlap. The
    // delay line's clock ticks come at irregular frames, and each wrong
    // guess of the branch discards the overlapped work, so the line runs in
    // a pass of its own between the sections before it and those after it
    // (nothing feeds back across it).
    float* clock = mK.data();
    mLfo.Process(clock, n);

    // Input stage, compressor and anti-aliasing filter; the dry signal waits
    // in out.
    float32x2_k* wet = mWet.data();
    {
        const F2 dcK(mDcBlocker.k), dcNegK(mDcBlocker.negK), dcP(mDcBlocker.p);
        F2 dc(mDcBlocker.s);
        SwirlodonSpace::Compressor::Run compressor(mCompressor);
        SwirlodonSpace::ActiveLowPass::Run stageA(mStageA);
        for (unsigned i = 0; i < n; ++i)
        {
            const F2 xi(in[i]);
            const F2 x = xi * dcK + dc;
            dc = x * dcP + xi * dcNegK;
            const F2 dry = inputStage(x);
            stageA.Step(compressor.Step(dry)).Store(wet[i]);
            dry.Store(out[i]);
        }
        dc.Store(mDcBlocker.s);
        compressor.Save(mCompressor);
        stageA.Save(mStageA);
    }

    {
        SwirlodonSpace::BbdDelay::Run delay(mDelay);
        for (unsigned i = 0; i < n; ++i)
            delay.Step(F2(wet[i]), clock[i]).Store(wet[i]);
        delay.Save(mDelay);
    }

    // Reconstruction filter, expander and the output section.
    SwirlodonSpace::ActiveLowPass::Run stageB(mStageB);
    SwirlodonSpace::Expander::Run expander(mExpander);
    SwirlodonSpace::OutputSection::Run output(mOutput);
    output.StartMix();
    for (unsigned i = 0; i < n; ++i)
    {
        const F2 w = expander.Step(stageB.Step(F2(wet[i])));
        output.Couple(output.Filter(output.Mix(F2(out[i]), w))).Store(out[i]);
    }
    stageB.Save(mStageB);
    expander.Save(mExpander);
    output.Save();
}

} // namespace plumo
