/*
 * Checks the Grindel pedal against values computed beside it. The input shaper is compared with
 * its curve, 22.888638 v / sqrt(1 + v * v) for v = 0.16 x, and with the average of that curve
 * between two inputs. The whole pedal runs next to a chain of the shared blocks and must give
 * equal samples while Level glides.
 */
#include "DspTestSupport.h"
#include "pedals/Grindel.h"

#include <gtest/gtest.h>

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
    // The added zeros take the places of the previous frame's v and root, which leaves the plain
    // curve.
    EXPECT_EQ(y0[0], 22.888638f * (v0 + 0.0f) / (std::sqrt(1.0f + v0 * v0) + 0.0f));
    EXPECT_EQ(y0[1], -y0[0]);

    // From the second frame: the divided difference of the antiderivative,
    // finite for equal consecutive inputs and equal to the plain curve there.
    const float v1 = 0.16f * x1;
    const float y1 = shaper.Process(float32x2_k(x1))[0];
    // With s for the roots, (s1 - s0) / (v1 - v0) equals (v1 + v0) / (s1 + s0), a form that stays
    // finite when v1 equals v0.
    const double exact = 22.888638 * (std::sqrt(1.0 + double(v1) * v1) - std::sqrt(1.0 + double(v0) * v0)) /
                         (double(v1) - double(v0));
    EXPECT_NEAR(y1, exact, 1e-5);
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
    level.Snap(0.75f);

    auto in = test::makeFrames(512), out = test::makeFrames(512);
    for (int block = 0; block < 4; ++block)
    {
        if (block == 1)
            pedal.SetParameter(1, 1.0f); // Level' 0.75 -> 1.5
        // Level 0.5 gives 1.5 x 0.5 = 0.75, and Level 1 gives 1.5.
        level.StartBlock(block >= 1 ? 1.5f : 0.75f, kRampFactor384);
        for (unsigned i = 0; i < 512; ++i)
            in[i] = float32x2_k(0.25f * float(std::sin(2.0 * M_PI * 220.0 * (block * 512 + i) / 96000.0)));
        pedal.Process(in.data(), in.data(), out.data(), 512, 2);
        for (unsigned i = 0; i < 512; ++i)
        {
            const float32x2_k expected = dc.Process(lp.Process(in[i]) * 2.5f * level.Next());
            ASSERT_EQ(out[i][0], expected[0]) << block << ":" << i;
            ASSERT_EQ(out[i][1], expected[1]) << block << ":" << i;
        }
    }
    // The glide ended exactly on its target within the blocks compared.
    EXPECT_EQ(level.current, 1.5f);
}
