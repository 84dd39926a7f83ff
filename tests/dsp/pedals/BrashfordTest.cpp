/*
 * Checks the parts of the Brashford pedal on their own, then the whole pedal through a fixture.
 * The part tests clear or snap a stage before feeding it, so each expected number follows from a
 * known state. The fixture tests first bring the pedal to a known state with activate, then run
 * 1024-frame blocks at 96 kHz and look at the output.
 */
#include "dsp/DspTestSupport.h"
#include "pedals/brashford/Brashford.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace plumo;
using namespace plumo::BrashfordSpace;

TEST(BrashfordRailClipper, EqualInputsGiveTheirClampedMeanAndTheSlopeElsewhere)
{
    struct Case
    {
        float previous, x, expected;
    };
    // Differences below 1e-6 take the mean (clamped); larger ones the divided
    // difference of the antiderivative, which is the mean inside the rails and
    // the rail beyond them.
    const Case cases[] = {
        { 1.0f, 1.0f, 1.0f },           { 6.0f, 6.0f, 4.5f },         { -7.0f, -7.0f, -4.5f },
        { 1.0f, 1.0000005f, 1.00000025f }, { 1.0f, 2.0f, 1.5f },       { 5.0f, 6.0f, 4.5f },
        { -5.0f, -6.0f, -4.5f },        { 4.0f, 5.0f, 4.375f },
    };
    // The last case crosses a rail: from 4 to 5 the clamped line covers 2.125 up to 4.5 and 2.25
    // beyond it, so the slope over a width of 1 is 4.375.
    for (const auto& c : cases)
    {
        RailClipper clip;
        clip.Clear();
        // Frame 0 only loads the previous input, so its output is not checked. The second lane
        // carries the negated values, which shows that the lanes keep separate state and that
        // clipping is symmetric.
        std::array<float32x2_k, 2> io{ float32x2_k(c.previous, -c.previous), float32x2_k(c.x, -c.x) };
        clip.Process(io.data(), 2);
        EXPECT_NEAR(io[1][0], c.expected, 1e-6f) << c.previous << " -> " << c.x;
        EXPECT_NEAR(io[1][1], -c.expected, 1e-6f) << c.previous << " -> " << c.x;
    }
}

TEST(BrashfordKick, GainGlidesToItsTargetOnFrame385)
{
    Kick kick;
    kick.Prepare(96000.0f);
    kick.Clear();
    kick.Snap();
    EXPECT_EQ(kick.OutputGain(), 1.0f);
    kick.SetTarget(1.0f);
    auto io = test::makeFrames(384);
    kick.Process(io.data(), 384);
    EXPECT_LT(kick.OutputGain(), 1.18850219f);
    EXPECT_GT(kick.OutputGain(), 1.188f);
    // One more frame must land on the target exactly, hence the equality here after the bounds at
    // frame 384.
    kick.Process(io.data(), 1);
    EXPECT_EQ(kick.OutputGain(), 1.18850219f);
}

TEST(BrashfordGainShape, LargeInputSaturatesAtTheRails)
{
    GainShape stage;
    stage.Prepare(96000.0f);
    stage.SetGainResistance(100000.0f);
    stage.SetShapeResistance(0.0f);
    stage.Clear();
    stage.Snap();
    auto io = test::makeFrames(4800);
    for (unsigned i = 0; i < io.size(); ++i)
        io[i] = float32x2_k(float(std::sin(2.0 * M_PI * 200.0 * i / 96000.0)));
    stage.Process(io.data(), unsigned(io.size()));
    float peak = 0.0f;
    for (const auto& f : io)
        peak = std::max(peak, std::fabs(f[0]));
    EXPECT_EQ(peak, 4.5f);
}

namespace {

struct BrashfordFixture : ::testing::Test
{
    test::ScopedNoDenormals noDenormals;
    std::array<float, 4> stored{ 0.5f, 0.0f, 0.5f, 0.5f };
    Brashford pedal{ stored.data() };

    // Prepares, sets all knobs, then clears, the same order StompBox uses when it switches a model
    // in.
    void activate(std::array<float, 4> knobs)
    {
        stored = knobs;
        pedal.PrepareToPlay(96000.0f, 1024);
        for (unsigned i = 0; i < 4; ++i)
            pedal.SetParameter(i, knobs[i]);
        pedal.MemoryClear();
    }

    // Peak of both lanes over the last `tail` frames of `blocks` blocks of a
    // constant or 110 Hz input.
    float runPeak(float level, bool tone, int blocks, unsigned tail, unsigned channels = 2)
    {
        auto in = test::makeFrames(1024), out = test::makeFrames(1024);
        float peak = 0.0f;
        unsigned frame = 0;
        for (int b = 0; b < blocks; ++b)
        {
            for (unsigned i = 0; i < 1024; ++i, ++frame)
                in[i] = float32x2_k(tone ? level * float(std::sin(2.0 * M_PI * 110.0 * frame / 96000.0)) : level);
            pedal.Process(in.data(), in.data(), out.data(), 1024, channels);
            // Whole blocks are counted: a tail of 1024 takes just the last block, and a tail below
            // 1024 takes none and returns 0.
            if (unsigned(blocks - b) * 1024 <= tail)
                for (const auto& f : out)
                    peak = std::max({ peak, std::fabs(f[0]), std::fabs(f[1]) });
        }
        return peak;
    }
};

} // namespace

TEST_F(BrashfordFixture, MasterZeroAndConstantInputSettleToSilence)
{
    activate({ 1.0f, 1.0f, 1.0f, 0.0f });
    // The first 19 blocks, about 0.2 s, are left out of the peak, so only the settled output must
    // be exactly zero.
    EXPECT_EQ(runPeak(0.5f, true, 20, 1024), 0.0f);

    activate({ 1.0f, 0.0f, 0.5f, 1.0f });
    EXPECT_LT(runPeak(0.3f, false, 400, 1024), 1e-5f); // about 4 s of DC
}

TEST_F(BrashfordFixture, BothLanesAreProcessedWhateverTheChannelCount)
{
    activate({ 0.7f, 0.0f, 0.3f, 0.8f });
    auto in = test::makeFrames(1024), out = test::makeFrames(1024);
    for (unsigned i = 0; i < 1024; ++i)
        in[i] = float32x2_k(0.2f * float(std::sin(2.0 * M_PI * 55.0 * i / 96000.0)));
    pedal.Process(in.data(), in.data(), out.data(), 1024, 1);
    // Both lanes got the same input, so they must match bit for bit even with a channel count of
    // 1.
    for (unsigned i = 0; i < 1024; ++i)
        ASSERT_EQ(out[i][0], out[i][1]) << i;
    EXPECT_GT(std::fabs(out[1000][1] - in[1000][1]), 1e-3f); // processed, not passed
}
