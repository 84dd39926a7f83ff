/*
 * Checks the pedal against models worked out by hand or built from the shared blocks. The first
 * test compares two lanes of the input shaper with its closed formulas. The other two run the same
 * input through the pedal and through a reference chain, and compare both lanes with exact
 * equality. The reference must therefore use the same rates, start values, ramp calls and order of
 * float operations as the pedal. Each ramp starts its block once and then advances once per frame,
 * before its value is used.
 */
#include "dsp/DspTestSupport.h"
#include "pedals/grindel/Grindel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

using namespace plumo;

TEST(GrindelInputShaper, FirstFrameIsThePlainCurveThenTheAveragedForm)
{
    GrindelSpace::InputShaper shaper;
    shaper.Clear();
    const float x0 = 2.0f, x1 = -1.5f;
    const float v0 = 0.16f * x0;
    const float32x2_k y0 = shaper.Process(float32x2_k(x0, -x0));
    // With v = 0.16 * 2 = 0.32 this is about 6.98. The two zeros stand where a later frame has the
    // previous v and the previous root, because the divided difference equals (v1 + v0) / (root1 +
    // root0).
    EXPECT_EQ(y0[0], 22.888638f * (v0 + 0.0f) / (std::sqrt(1.0f + v0 * v0) + 0.0f));
    EXPECT_EQ(y0[1], -y0[0]);

    // From the second frame: the divided difference of the antiderivative,
    // finite for equal consecutive inputs and equal to the plain curve there.
    const float v1 = 0.16f * x1;
    // Here v1 = -0.24, so the averaged form gives 22.888638 * 0.08 / 2.0783, about 0.88. The plain
    // curve would give about -5.34, so the two forms cannot be confused.
    const float y1 = shaper.Process(float32x2_k(x1))[0];
    // Worked in double because subtracting two nearly equal roots loses digits in float.
    const double exact = 22.888638 * (std::sqrt(1.0 + double(v1) * v1) - std::sqrt(1.0 + double(v0) * v0)) /
                         (double(v1) - double(v0));
    EXPECT_NEAR(y1, exact, 1e-5);
    // A repeated input makes the quotient above 0/0, so the expected value is its limit, the plain
    // curve at v1.
    const float y2 = shaper.Process(float32x2_k(x1))[0];
    EXPECT_NEAR(y2, 22.888638f * v1 / std::sqrt(1.0f + v1 * v1), 1e-6f);
}

TEST(Grindel, BlendZeroIsTheDryPathAndLevelGlidesOverTheRamp)
{
    test::ScopedNoDenormals noDenormals;
    std::array<float, 4> stored{ 0.0f, 0.5f, 0.5f, 0.5f };
    Grindel pedal(stored.data());
    pedal.PrepareToPlay(96000.0f, 512);
    for (unsigned i = 0; i < 4; ++i)
        pedal.SetParameter(i, stored[i]);
    pedal.MemoryClear();

    // The same chain built from the shared blocks: low-pass, 2.5 x the ramped
    // 1.5 x Level, DC blocker.
    InputLowPass lp;
    DcBlocker dc;
    dc.Design(7.0, 96000.0);
    LinearRamp level;
    // Level 0.5 gives 1.5 * 0.5 = 0.75. Snapping means that block 0 has no glide, so the pedal
    // must also be at rest after its clear.
    level.Snap(0.75f);

    auto in = test::makeFrames(512), out = test::makeFrames(512);
    for (int block = 0; block < 4; ++block)
    {
        if (block == 1)
            pedal.SetParameter(1, 1.0f); // Level' 0.75 -> 1.5
        // Called for every block, even when the target has not moved, and given the new target
        // from block 1 on.
        level.StartBlock(block >= 1 ? 1.5f : 0.75f, kRampFactor384);
        for (unsigned i = 0; i < 512; ++i)
            in[i] = float32x2_k(0.25f * float(std::sin(2.0 * M_PI * 220.0 * (block * 512 + i) / 96000.0)));
        pedal.Process(in.data(), in.data(), out.data(), 512, 2);
        for (unsigned i = 0; i < 512; ++i)
        {
            // With blend at zero the dry gain is the full 2.5. The factors are multiplied in this
            // order because regrouping them could change the last bit.
            const float32x2_k expected = dc.Process(lp.Process(in[i]) * 2.5f * level.Next());
            ASSERT_EQ(out[i][0], expected[0]) << block << ":" << i;
            ASSERT_EQ(out[i][1], expected[1]) << block << ":" << i;
        }
    }
    // Shows that the glide ended exactly on its target, so the blocks cover both a moving and a
    // resting level.
    EXPECT_EQ(level.current, 1.5f);
}

// The pedal hands its networks runs of frames; the result must be that of the
// chain run frame by frame, built here from the shared blocks, while Fuzz and
// Tone ramp inside a block longer than a run and across short blocks, and
// once they have come to rest.
TEST(Grindel, RunsOfFramesGiveTheFrameByFrameChain)
{
    test::ScopedNoDenormals noDenormals;
    // With one channel, lane 1 skips the network but still passes through the other blocks, and it
    // is compared too.
    for (unsigned channels : { 2u, 1u })
    {
        std::array<float, 4> stored{ 0.7f, 0.5f, 0.2f, 0.1f };
        Grindel pedal(stored.data());
        pedal.PrepareToPlay(96000.0f, 1000);
        for (unsigned i = 0; i < 4; ++i)
            pedal.SetParameter(i, stored[i]);
        pedal.MemoryClear();

        InputLowPass lp;
        GrindelSpace::InputShaper shaper;
        std::array<GrindelLRUBlocks, 2> nets{};
        GrindelSpace::ToneNetwork tone;
        tone.Prepare(96000.0f);
        DcBlocker dc;
        dc.Design(7.0, 96000.0);
        LinearRamp blend, level;
        blend.Snap(0.7f);
        level.Snap(0.75f);
        CoefficientRamp<1> toneRamp, fuzzRamp;
        float preGain = 0.0f;
        // Both callbacks are set before the snaps below, so that the snapped values can reach the
        // blocks. The pre-gain stays 0 until the fuzz callback has run.
        toneRamp.onChange = [&](const CoefficientRamp<1>::Values& v) { tone.Update(v[0]); };
        fuzzRamp.onChange = [&](const CoefficientRamp<1>::Values& v) {
            // Fuzz 0.1 gives 0.375 + 0.1 = 0.475, and the gain reaches its ceiling of 1 at fuzz
            // 0.24. The networks get fuzz held at 0.2 or more, so below that only the pre-gain
            // follows the knob.
            preGain = std::max(std::min(3.75f * v[0] + 0.1f, 1.0f), 0.1f);
            for (auto& net : nets)
                net.UpdateParameters(std::max(std::min(v[0], 1.0f), 0.2f));
        };
        toneRamp.Snap({ 0.2f });
        fuzzRamp.Snap({ 0.1f });

        struct Block
        {
            unsigned n;
            float tone, fuzz;
        };
        unsigned t = 0;
        // The first block moves both knobs. The one-frame block turns fuzz back and the
        // three-frame block turns tone. The empty block must leave the state fit for the frames
        // after it.
        for (const Block& blk : { Block{ 1000, 0.9f, 0.95f }, Block{ 300, 0.9f, 0.95f }, Block{ 700, 0.9f, 0.95f },
                                  Block{ 1, 0.9f, 0.3f }, Block{ 3, 0.4f, 0.3f },
                                  Block{ 0, 0.4f, 0.3f }, Block{ 130, 0.4f, 0.3f } })
        {
            const unsigned n = blk.n;
            pedal.SetParameter(2, blk.tone);
            pedal.SetParameter(3, blk.fuzz);
            auto in = test::makeFrames(n), out = test::makeFrames(n);
            for (unsigned i = 0; i < n; ++i, ++t)
                in[i] = float32x2_k(0.4f * float(std::sin(2.0 * M_PI * 110.0 * t / 96000.0)),
                                    0.3f * float(std::sin(2.0 * M_PI * 170.0 * t / 96000.0)));
            pedal.Process(in.data(), in.data(), out.data(), n, channels);

            blend.StartBlock(0.7f, kRampFactor384);
            level.StartBlock(0.75f, kRampFactor384);
            toneRamp.StartBlock({ blk.tone });
            fuzzRamp.StartBlock({ blk.fuzz });
            for (unsigned i = 0; i < n; ++i)
            {
                const float b = blend.Next(), l = level.Next();
                // Ticked before the frame is processed, so a coefficient change applies to this
                // very frame.
                toneRamp.Tick();
                fuzzRamp.Tick();
                const float32x2_k dry = lp.Process(in[i]);
                float32x2_k w = shaper.Process(dry) * preGain;
                for (unsigned c = 0; c < channels; ++c)
                    w[c] = nets[c].Process(w[c]);
                const float32x2_k y = tone.Process(w * -0.6966198f);
                // At b = 0.7 the dry gain is 2.5 - 1.75 = 0.75. The dry signal is taken after the
                // low-pass, the same signal that feeds the shaper.
                const float32x2_k expected = dc.Process((y * b + dry * (2.5f - 2.5f * b)) * l);
                ASSERT_EQ(out[i][0], expected[0]) << channels << " " << n << ":" << i;
                ASSERT_EQ(out[i][1], expected[1]) << channels << " " << n << ":" << i;
            }
        }
        EXPECT_GT(fuzzRamp.Current()[0], 0.3f); // still moving in the last block
    }
}
