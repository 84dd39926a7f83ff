/*
 * Drives the amplifier models, singly and behind the selector, with synthetic signals and checks
 * samples, coefficients and allocations. What must hold for both models loops over kAmps, which
 * pairs a factory with a parameter table. Several tests run two instances on the same input, one
 * of them brought to its state by another route, and compare the outputs. A model is prepared,
 * given its parameters and then cleared; changes made after that act on a running model, and the
 * tests of ramps, pads and switches rely on it.
 */
#include "dsp/DspTestSupport.h"
#include "host/Preamp.h"
#include "amps/qv/QVPreamp.h"
#include "amps/ravelin/Ravelin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>

using namespace plumo;
using plumo::juce_plugin_template::ParamDescription;

namespace {

// One model under test. The factory builds a new instance on each call, so no state passes from
// one test or knob setting to the next; the table belongs to the plugin and is only pointed to.
struct AmpCase
{
    const char* name;
    std::function<std::unique_ptr<PreampBase>()> make;
    const std::vector<ParamDescription>* table;
};

const AmpCase kAmps[] = {
    { "Ravelin", [] { return std::make_unique<Ravelin>(); }, &juce_plugin_template::RZParamDescriptor },
    { "QVPreamp", [] { return std::make_unique<QVPreamp>(); }, &juce_plugin_template::QVParamDescriptor },
};

// The seed is fixed by the caller, so each run gets the same samples. The lanes take separate
// draws and therefore differ.
FrameBuffer noise(std::size_t n, float level, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-level, level);
    FrameBuffer b(n);
    for (auto& f : b)
        f = float32x2_k(d(rng), d(rng));
    return b;
}

// The start frame sets the phase, so buffers made with start = k * n join without a jump. The rate
// is fixed at 96000: 1000 Hz has a period of 96 frames.
FrameBuffer sine(std::size_t n, float level, double hz, std::size_t start = 0)
{
    FrameBuffer b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = float32x2_k(level * static_cast<float>(std::sin(2.0 * M_PI * hz * double(start + i) / 96000.0)));
    return b;
}

// Activates a model the way the amplifier selector does.
void activate(PreampBase& amp, const std::vector<ParamDescription>& table, unsigned block)
{
    amp.PrepareToPlay(96000.0f, block);
    for (unsigned i = 0; i < table.size(); ++i)
        amp.SetParameter(i, table[i].defaultValue);
    // Comes after the parameters: the tests count on a model that starts with its values set and
    // its memory empty.
    amp.MemoryClear();
}

// Does not clear the model, so the blocks that follow also cover the change of the knobs.
void setAll(PreampBase& amp, const std::vector<ParamDescription>& table, bool high)
{
    for (unsigned i = 0; i < table.size(); ++i)
        amp.SetParameter(i, high ? table[i].max : table[i].min);
}

} // namespace

TEST(AmplifierModels, TablesCoverTheModelsRange)
{
    for (const auto& c : kAmps)
    {
        SCOPED_TRACE(c.name);
        const auto amp = c.make();
        // Table rows are used as parameter indices, so a row too many or too few would leave a
        // parameter unset or address one past the range.
        ASSERT_EQ(c.table->size(), amp->GetParamEnd() - amp->GetParamBegin());
        for (const auto& d : *c.table)
        {
            EXPECT_GE(d.defaultValue, d.min);
            EXPECT_LE(d.defaultValue, d.max);
            // Accepts a step of 1 with any minimum, any step with a minimum of 0, and a minimum of
            // -1 only with a step of 0.01.
            EXPECT_TRUE(d.step == 1.0f || d.min == 0.0f || (d.min == -1.0f && d.step == 0.01f)) << d.id;
        }
    }
}

// Whatever ran before, including non-finite input, a cleared model turns
// silence into exact silence; every block allocates nothing.
TEST(AmplifierModels, ClearedModelIsSilentAndNothingAllocates)
{
    test::ScopedNoDenormals nd;
    for (const auto& c : kAmps)
    {
        for (const bool high : { false, true })
        {
            SCOPED_TRACE(std::string(c.name) + (high ? " knobs high" : " knobs low"));
            auto amp = c.make();
            activate(*amp, *c.table, 512);
            FrameBuffer out(512);
            auto loud = noise(512, 2.0f, 7);
            // NaN in the left lane and infinity in the right. A NaN that gets into a recursive
            // filter's memory stays there until the memory is overwritten.
            auto bad = test::makeFrames(512, NAN, INFINITY);
            auto silence = test::makeFrames(512);
            {
                // Armed after the model and the buffers are made, so that it counts only what
                // happens from the knob change on.
                test::ScopedAllocationCheck alloc;
                setAll(*amp, *c.table, high);
                for (int b = 0; b < 4; ++b)
                    amp->Process(loud.data(), out.data(), 512, 2);
                for (const auto& f : out)
                    ASSERT_TRUE(std::isfinite(f[0]) && std::isfinite(f[1]));
                amp->Process(bad.data(), out.data(), 512, 2);
                // The output of the bad block is not checked. What matters is that preparing and
                // clearing again removes every trace of it.
                amp->PrepareToPlay(96000.0f, 512);
                amp->MemoryClear();
                for (int b = 0; b < 2; ++b)
                {
                    amp->Process(silence.data(), out.data(), 512, 2);
                    // No tolerance: a tail, however small, fails. Zero of either sign passes.
                    for (const auto& f : out)
                        ASSERT_TRUE(f[0] == 0.0f && f[1] == 0.0f);
                }
                EXPECT_EQ(alloc.count(), 0u);
            }
        }
    }
}

TEST(AmplifierModels, IndicesPastTheRangeChangeNothing)
{
    test::ScopedNoDenormals nd;
    for (const auto& c : kAmps)
    {
        SCOPED_TRACE(c.name);
        auto a = c.make(), b = c.make();
        activate(*a, *c.table, 256);
        activate(*b, *c.table, 256);
        // The first index past the range, as valid ones run from 0 to width - 1.
        const unsigned width = static_cast<unsigned>(c.table->size());
        b->SetParameter(width, 1.0f);
        b->SetParameter(width + 10, 0.0f);
        auto in = noise(256, 0.5f, 3);
        FrameBuffer outA(256), outB(256);
        // Three blocks, so that an effect that builds up through a ramp or a filter memory would
        // show as well.
        for (int k = 0; k < 3; ++k)
        {
            a->Process(in.data(), outA.data(), 256, 2);
            b->Process(in.data(), outB.data(), 256, 2);
            for (std::size_t i = 0; i < 256; ++i)
                ASSERT_TRUE(outA[i][0] == outB[i][0] && outA[i][1] == outB[i][1]);
        }
    }
}

TEST(Ravelin, MonoLeavesTheRightLaneSilent)
{
    test::ScopedNoDenormals nd;
    Ravelin amp;
    activate(amp, juce_plugin_template::RZParamDescriptor, 512);
    amp.SetParameter(Ravelin::kDrive, 0.8f);
    auto in = noise(512, 1.0f, 11); // something in lane 1 as well
    FrameBuffer out(512);
    float left = 0.0f;
    for (int b = 0; b < 4; ++b)
    {
        // One channel: the noise in lane 1 of the input must not reach the output.
        amp.Process(in.data(), out.data(), 512, 1);
        for (const auto& f : out)
        {
            ASSERT_EQ(f[1], 0.0f);
            left = std::max(left, std::fabs(f[0]));
        }
    }
    // Keeps a model that is silent in both lanes from passing.
    EXPECT_GT(left, 0.01f);
}

TEST(Ravelin, DriveTurnsBothFilterPotsTogether)
{
    test::ScopedNoDenormals nd;
    Ravelin amp;
    activate(amp, juce_plugin_template::RZParamDescriptor, 1024);
    // Drive 0.3 puts both pots at 1 - 0.3 = 0.7, the position used for the separate filters below.
    amp.SetParameter(Ravelin::kDrive, 0.3f);
    auto in = noise(1024, 0.1f, 5);
    FrameBuffer out(1024);
    amp.Process(in.data(), out.data(), 1024, 2);
    // By the end of this second block the pots must have arrived and settled, which the flags at
    // the end ask for.
    amp.Process(in.data(), out.data(), 1024, 2);

    // Both pots arrived at 1 - drive, with the coefficients of that position.
    RZSpace::OstrelPreFilterNL pre;
    RZSpace::OstrelPostFilter post;
    pre.SetSampleRate(96000.0f);
    post.SetSampleRate(96000.0f);
    pre.UpdateCoefficients(0.7f, 0.5f);
    post.UpdateCoefficients(0.7f);
    EXPECT_TRUE(amp.PreFilter().pots.ramps[0].RestsAt(0.7f));
    EXPECT_TRUE(amp.PostFilter().pots.ramps[0].RestsAt(0.7f));
    // Compared exactly: a ramp that stopped just short of 0.7 would leave slightly different
    // coefficients.
    EXPECT_EQ(amp.PreFilter().ax, pre.ax);
    EXPECT_EQ(amp.PreFilter().av, pre.av);
    EXPECT_EQ(amp.PostFilter().c0, post.c0);
    EXPECT_EQ(amp.PostFilter().R3, post.R3);
    EXPECT_TRUE(amp.PreFilter().pots.settled);
    EXPECT_TRUE(amp.PostFilter().pots.settled);
}

// While no knob moves the whole chain runs in one frame loop; it gives the
// stage-by-stage loops' bits: knobs at rest and moving, the pad switched, one
// and two channels (and none), blocks of one frame, a change of rate, and
// input loud enough for the rails, the limiter and both cases of the clipper.
TEST(Ravelin, RestingBlocksMatchTheStageLoops)
{
    test::ScopedNoDenormals nd;
    struct Step
    {
        unsigned n;
        unsigned channels;
        float level;
        std::vector<std::pair<unsigned, float>> knobs; // set before the block
        // Zero keeps the current rate.
        float rate = 0.0f;                             // a new PrepareToPlay before the block
    };
    // The steps build on each other, since neither model is cleared in between. The second turns
    // knobs while the third, equally loud, runs with them at rest, so both kinds of block start
    // from a used state. No step may be longer than the 4096 frames the models are prepared for.
    const std::vector<Step> steps = {
        { 512, 2, 0.3f, {} },
        { 512, 2, 3.0f, { { Ravelin::kDrive, 0.9f }, { Ravelin::kGain, 1.0f } } },
        { 2048, 2, 3.0f, {} },
        { 1, 2, 0.05f, {} },
        { 1, 1, 0.05f, {} },
        { 700, 1, 2.0f, { { Ravelin::kInputPad, 1.0f } } },
        { 1500, 1, 2.0f, {} },
        { 300, 2, 1e-6f, { { Ravelin::kTreble, 0.1f }, { Ravelin::kBass, 1.0f } } },
        { 1000, 2, 1e-9f, {} },
        { 4096, 2, 0.5f, {} },
        { 256, 0, 0.5f, { { Ravelin::kMidFreq, 0.2f }, { Ravelin::kMidLevel, 0.9f }, { Ravelin::kVolume, 1.0f } } },
        { 1024, 2, 8.0f, {}, 48000.0f },
        { 4096, 2, 0.7f, { { Ravelin::kInputPad, 0.0f }, { Ravelin::kDrive, 0.0f } } },
        { 4096, 1, 0.7f, {} },
    };
    Ravelin amp, reference;
    // Keeps this instance on the stage-by-stage loops; the other may choose the single loop when
    // its knobs rest.
    reference.SetReferencePath(true);
    activate(amp, juce_plugin_template::RZParamDescriptor, 4096);
    activate(reference, juce_plugin_template::RZParamDescriptor, 4096);
    // Counts frames across all steps, so the phase of the input runs on and only its level jumps.
    std::size_t t = 0;
    for (std::size_t s = 0; s < steps.size(); ++s)
    {
        const Step& step = steps[s];
        if (step.rate > 0.0f)
        {
            // Both get the new rate without a clear, so they also have to agree on what preparing
            // leaves in their memory.
            amp.PrepareToPlay(step.rate, 4096);
            reference.PrepareToPlay(step.rate, 4096);
        }
        for (const auto& [index, value] : step.knobs)
        {
            amp.SetParameter(index, value);
            reference.SetParameter(index, value);
        }
        FrameBuffer in(step.n), out(step.n), expected(step.n);
        // The lanes carry different signals, so that a mix-up between them would show.
        for (std::size_t i = 0; i < step.n; ++i, ++t)
            in[i] = float32x2_k(step.level * float(std::sin(0.0041 * double(t)) + 0.4 * std::sin(0.31 * double(t))),
                                step.level * float(std::sin(0.0113 * double(t))));
        amp.Process(in.data(), out.data(), step.n, step.channels);
        reference.Process(in.data(), expected.data(), step.n, step.channels);
        for (std::size_t i = 0; i < step.n; ++i)
        {
            ASSERT_EQ(out[i][0], expected[i][0]) << "step " << s << " frame " << i;
            ASSERT_EQ(out[i][1], expected[i][1]) << "step " << s << " frame " << i;
        }
    }
}

// With blocks of 1024 the pad has done its work within the first block: from
// the next block on, the output matches a model that had the pad on already.
TEST(QVPreamp, PadTakesEffectWithinOneBlock)
{
    test::ScopedNoDenormals nd;
    const auto& table = juce_plugin_template::QVParamDescriptor;
    QVPreamp switched, reference;
    activate(switched, table, 1024);
    activate(reference, table, 1024);
    reference.SetParameter(QVPreamp::kInputPad, 1.0f);
    // Clears after the pad is set, so the reference has it on from its first frame.
    reference.MemoryClear();
    FrameBuffer a(1024), b(1024);
    // Runs both models on the same stretch of a continuous sine. The outputs are overwritten each
    // time, so only the last block run is left to compare.
    auto run = [&](std::size_t block) {
        const auto in = sine(1024, 0.5f, 1000.0, block * 1024);
        switched.Process(in.data(), a.data(), 1024, 2);
        reference.Process(in.data(), b.data(), 1024, 2);
    };
    // Gives the two models different pasts, one without the pad and one with it.
    for (std::size_t k = 0; k < 8; ++k)
        run(k);
    switched.SetParameter(QVPreamp::kInputPad, 1.0f);
    run(8);
    // Block 8 contains the switch; block 9 is the one measured.
    run(9);
    // What remains is the decaying memory of the louder past.
    double peakA = 0.0, diff = 0.0;
    for (std::size_t i = 0; i < 1024; ++i)
    {
        peakA = std::max(peakA, double(std::fabs(a[i][0])));
        diff = std::max(diff, double(std::fabs(a[i][0] - b[i][0])));
    }
    // The limit is a thousandth of the peak, or -60 dB. As the comparison is strict, a silent
    // output fails too.
    EXPECT_LT(diff, 1e-3 * peakA);
}

TEST(QVPreamp, FullGainStaysWithinTheOutputRails)
{
    test::ScopedNoDenormals nd;
    QVPreamp amp;
    activate(amp, juce_plugin_template::QVParamDescriptor, 512);
    setAll(amp, juce_plugin_template::QVParamDescriptor, true);
    amp.MemoryClear();
    FrameBuffer out(512);
    float peak = 0.0f;
    // 40 blocks of 512 are 20480 frames, about 17 periods of 80 Hz at 1200 frames each.
    for (std::size_t k = 0; k < 40; ++k)
    {
        const auto in = sine(512, 1.0f, 80.0, k * 512);
        amp.Process(in.data(), out.data(), 512, 2);
        for (const auto& f : out)
            peak = std::max(peak, std::max(std::fabs(f[0]), std::fabs(f[1])));
    }
    EXPECT_LE(peak, 15.0f);
    // Shows that the signal really was driven up towards the rails; otherwise the upper limit
    // would prove little.
    EXPECT_GT(peak, 10.0f);
}

// Ravelin to QV and back under a running bass line: the output never jumps
// by more than the running signal itself does (the selector's fades hide the
// change), every sample is finite and nothing allocates.
TEST(AmplifierSelector, ModelSwitchUnderASignalIsCleanAndAllocatesNothing)
{
    test::ScopedNoDenormals nd;
    for (const unsigned block : { 1024u, 256u })
    {
        SCOPED_TRACE(block);
        // Gives 16 x 1024 = 16384 frames per model with large blocks and 400 x 256 = 102400 with
        // small ones.
        const std::size_t phase = block == 1024 ? 16 : 400; // blocks per model
        Preamp amp;
        for (const auto& [type, table] : { std::pair{ PreampConst::kRavelin, &juce_plugin_template::RZParamDescriptor },
                                           std::pair{ PreampConst::kQVPreamp, &juce_plugin_template::QVParamDescriptor } })
            for (unsigned i = 0; i < table->size(); ++i)
                amp.SetParameter(PreampConst::kParamRanges[type].begin + i, (*table)[i].defaultValue);
        amp.SetParameter(1, 1.0f);
        amp.Prepare(96000.0f, block);
        amp.ClearActive();

        std::vector<float> left;
        // Room for all three phases up front, because push_back runs while allocations are
        // counted.
        left.reserve(3 * phase * block);
        FrameBuffer io(block), out(block);
        // Runs on through the switches, so the input has no jump of its own that could be taken
        // for one of the selector's.
        std::size_t frame = 0;
        auto runPhase = [&] {
            for (std::size_t k = 0; k < phase; ++k, frame += block)
            {
                for (unsigned i = 0; i < block; ++i)
                {
                    const double t = double(frame + i) / 96000.0;
                    io[i] = float32x2_k(static_cast<float>(0.4 * std::sin(2 * M_PI * 55.0 * t)
                                                           + 0.2 * std::sin(2 * M_PI * 165.0 * t)));
                }
                amp.Process(io.data(), out.data(), block, 2);
                for (const auto& f : out)
                {
                    ASSERT_TRUE(std::isfinite(f[0]) && std::isfinite(f[1]));
                    left.push_back(f[0]);
                }
            }
        };

        std::size_t allocations = 0;
        {
            test::ScopedAllocationCheck alloc;
            runPhase();
            // Parameter 0 picks the model: 1 for QV, 0 for Ravelin.
            amp.SetParameter(0, 1.0f);
            runPhase();
            const bool onQV = amp.GetActive() == amp.GetModel(PreampConst::kQVPreamp);
            amp.SetParameter(0, 0.0f);
            runPhase();
            // Read before the expectation below, whose failure message could allocate and spoil
            // the count.
            allocations = alloc.count();
            EXPECT_TRUE(onQV);
        }
        EXPECT_EQ(allocations, 0u);
        EXPECT_EQ(amp.GetActive(), amp.GetModel(PreampConst::kRavelin));

        // Largest frame-to-frame step while each model runs steadily, against
        // the largest step anywhere.
        auto maxJump = [&](std::size_t from, std::size_t to) {
            float m = 0.0f;
            for (std::size_t i = from + 1; i < to; ++i)
                m = std::max(m, std::fabs(left[i] - left[i - 1]));
            return m;
        };
        const std::size_t p = phase * block;
        // Uses the second half of a phase, away from the start and the switch. With 16384 frames
        // per phase that is 8192 to 16384 here and 24576 to 32768 for QV.
        const float steadyRZ = maxJump(p / 2, p);
        const float steadyQV = maxJump(p + p / 2, 2 * p);
        // A silent model would have no steps to measure the switch against.
        ASSERT_GT(steadyRZ, 0.0f);
        ASSERT_GT(steadyQV, 0.0f);
        // Covers the whole recording, both switches included, and allows 5 % above the larger of
        // the two steady steps.
        EXPECT_LE(maxJump(0, left.size()), 1.05f * std::max(steadyRZ, steadyQV));
    }
}
