#include "amps/ravelin/OstrelPreFilterNL.h"
#include "blocks/AlignedAllocator.h"
#include "blocks/LinearRamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using plumo::CoefficientRamp;
using plumo::kRampFactor384;
using plumo::kRampFactor960;
using plumo::LinearRamp;

namespace {
// Runs one block and returns the 1-based frame at which the ramp first equals
// target (0 when it does not within the block).
int runBlock(LinearRamp& r, float target, float factor, int n)
{
    r.StartBlock(target, factor);
    int reached = 0;
    for (int i = 1; i <= n; ++i)
        if (r.Next() == target && reached == 0)
            reached = i;
    return reached;
}
} // namespace

TEST(LinearRamp, ReachesTargetAtFrameAfterDivisorWithLongBlocks)
{
    struct Case { float from, to, factor; int block, reachFrame; };
    const Case cases[] = {
        { 0.0f, 1.0f, kRampFactor384, 1024, 385 },
        { 1.0f, 0.0f, kRampFactor384, 1024, 385 },
        { 0.0f, 1.0f, kRampFactor960, 1024, 961 },
        { 1.0f, 0.0f, kRampFactor960, 1024, 961 },
    };
    for (const auto& c : cases)
    {
        LinearRamp r;
        r.Snap(c.from);
        EXPECT_EQ(runBlock(r, c.to, c.factor, c.block), c.reachFrame) << c.from << "->" << c.to;
        EXPECT_EQ(r.current, c.to);
        // The next block finds it at the target and rests.
        runBlock(r, c.to, c.factor, c.block);
        EXPECT_TRUE(r.RestsAt(c.to));
    }
}

TEST(LinearRamp, ShortBlocksCoverAFractionOfTheRemainingDistance)
{
    LinearRamp r;
    r.Snap(0.0f);
    runBlock(r, 1.0f, kRampFactor384, 128);
    EXPECT_NEAR(r.current, 1.0f / 3.0f, 1e-4);
    runBlock(r, 1.0f, kRampFactor384, 128);
    EXPECT_NEAR(r.current, 5.0f / 9.0f, 1e-4);

    // It approaches the target over many blocks and is taken over once the
    // step underflows; never passes it.
    int blocks = 2;
    while (!r.RestsAt(1.0f) && blocks < 1000)
    {
        runBlock(r, 1.0f, kRampFactor384, 128);
        ASSERT_LE(r.current, 1.0f);
        ++blocks;
    }
    EXPECT_TRUE(r.RestsAt(1.0f));
    EXPECT_GT(blocks, 20);
    EXPECT_LT(blocks, 1000);
}

TEST(CoefficientRamp, CallbackRunsWhileMovingPlusOneFrame)
{
    for (int block : { 1024, 128 })
    {
        CoefficientRamp<1> cr;
        int calls = 0;
        float last = -1.0f;
        cr.onChange = [&](const std::array<float, 1>& v) { ++calls; last = v[0]; };
        cr.Snap({ 0.0f });
        ASSERT_EQ(calls, 1);
        calls = 0;

        int movingFrames = 0;
        int blocks = 0;
        bool restingBlockSeen = false;
        while (!restingBlockSeen && blocks < 1000)
        {
            cr.StartBlock({ 1.0f });
            const bool moving = cr.ramps[0].step != 0.0f;
            for (int i = 0; i < block; ++i)
                cr.Tick();
            if (moving)
                movingFrames += block;
            else
                restingBlockSeen = true;
            ++blocks;
        }
        ASSERT_TRUE(restingBlockSeen) << block;
        EXPECT_EQ(calls, movingFrames + 1) << block;
        EXPECT_EQ(last, 1.0f);
        if (block == 1024)
        {
            EXPECT_EQ(movingFrames, 1024);
        }

        // Silent afterwards.
        calls = 0;
        cr.StartBlock({ 1.0f });
        for (int i = 0; i < block; ++i)
            cr.Tick();
        EXPECT_EQ(calls, 0) << block;
    }
}

// A section reads its knobs' stored targets once, at the block start. A knob
// moved and moved back before a block, or moved and moved back while a block
// runs (here from the coefficient callback of another knob that is moving),
// starts no ramp and changes nothing: the section sounds exactly like a twin
// whose knob was never touched.
TEST(CoefficientRamp, KnobMovedAndReturnedWithinABlockCausesNothing)
{
    using plumo::RZSpace::OstrelPreFilterNL;
    constexpr unsigned n = 512;
    OstrelPreFilterNL touched, twin;
    for (auto* s : { &touched, &twin })
    {
        s->SetSampleRate(96000.0f);
        s->pTarget.store(0.6f);
        s->qTarget.store(0.5f);
        s->Snap();
        s->ClearState();
    }
    int calls = 0, frame = 0;
    std::vector<float> gainSeen;
    const auto update = touched.pots.onChange;
    touched.pots.onChange = [&](const OstrelPreFilterNL::Pots::Values& v) {
        ++calls;
        gainSeen.push_back(v[1]);
        if (frame == 100)
            touched.qTarget.store(0.9f);
        if (frame == 200)
            touched.qTarget.store(0.5f);
        ++frame;
        update(v);
    };
    unsigned block = 0;
    auto runBoth = [&] {
        plumo::FrameBuffer a(n), b(n);
        for (unsigned i = 0; i < n; ++i)
            a[i] = b[i] = plumo::float32x2_k(0.01f * std::sin(0.03f * float(block * n + i)));
        ++block;
        frame = 0;
        touched.Process(a.data(), n, 2);
        twin.Process(b.data(), n, 2);
        for (unsigned i = 0; i < n; ++i)
            if (a[i][0] != b[i][0])
                return false;
        return true;
    };

    // Moved and back before the block.
    touched.qTarget.store(0.9f);
    touched.qTarget.store(0.5f);
    EXPECT_TRUE(runBoth());
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(touched.pots.ramps[1].RestsAt(0.5f));

    // Moved and back while the block runs: the drive pot moves in both, so
    // the callback runs every frame; the gain pot stays at rest throughout.
    touched.pTarget.store(0.2f);
    twin.pTarget.store(0.2f);
    EXPECT_TRUE(runBoth());
    EXPECT_EQ(calls, int(n));
    EXPECT_EQ(std::count(gainSeen.begin(), gainSeen.end(), 0.5f), std::ptrdiff_t(gainSeen.size()));
    EXPECT_TRUE(touched.pots.ramps[1].RestsAt(0.5f));

    // A knob that is moved and left there does move the section.
    touched.qTarget.store(0.9f);
    EXPECT_FALSE(runBoth());
}

// Sections keep their coefficients in registers for a block when
// RestsForBlock says so; that must hold exactly when the block's Ticks would
// call nothing, on the block where a ramp arrives too.
TEST(CoefficientRamp, RestsForBlockExactlyWhenTheBlockCallsNothing)
{
    for (int block : { 1, 128, 1024 })
    {
        CoefficientRamp<2> cr;
        int calls = 0;
        cr.onChange = [&](const std::array<float, 2>&) { ++calls; };
        cr.Snap({ 0.2f, 0.6f });
        int resting = 0, moving = 0;
        for (int b = 0; b < 4000 / block + 40; ++b)
        {
            // One knob moves at block 3 and once more at block 40.
            const float first = b < 3 ? 0.2f : (b < 40 ? 0.9f : 0.1f);
            cr.StartBlock({ first, 0.6f });
            const bool rests = cr.RestsForBlock();
            calls = 0;
            for (int i = 0; i < block; ++i)
                cr.Tick();
            ASSERT_EQ(rests, calls == 0) << block << " " << b;
            ++(rests ? resting : moving);
        }
        EXPECT_GT(resting, 0) << block;
        EXPECT_GT(moving, 0) << block;
    }
}
