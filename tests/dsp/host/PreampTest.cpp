#include "dsp/DspTestSupport.h"
#include "host/Preamp.h"

#include <gtest/gtest.h>

#include <functional>

using namespace plumo;

namespace {

class SpyAmp final : public PreampBase
{
public:
    SpyAmp(unsigned b, unsigned e, float gain) : mBegin(b), mEnd(e), mGain(gain) {}
    void PrepareToPlay(float sr, unsigned) override
    {
        mSampleRate = sr;
        ++prepares;
        if (onPrepare)
            onPrepare();
    }
    void Process(const float32x2_k* in, float32x2_k* out, unsigned n, unsigned) override
    {
        ++processCalls;
        for (unsigned i = 0; i < n; ++i)
            out[i] = in[i] * mGain;
    }
    void SetParameter(unsigned i, float v) override { lastSet = i; lastValue = v; }
    void MemoryClear() override { ++clears; }
    unsigned GetParamBegin() const override { return mBegin; }
    unsigned GetParamEnd() const override { return mEnd; }

    int prepares = 0, clears = 0, processCalls = 0;
    std::function<void()> onPrepare; // runs inside the switch that makes this model active
    unsigned lastSet = 999;
    float lastValue = -1.0f;

private:
    unsigned mBegin, mEnd;
    float mGain;
};

struct PreampFixture : ::testing::Test
{
    Preamp amp;
    SpyAmp* ravelin = nullptr;
    SpyAmp* qv = nullptr;
    test::ScopedNoDenormals noDenormals;

    void SetUp() override
    {
        auto r = std::make_unique<SpyAmp>(11, 19, 2.0f);
        auto q = std::make_unique<SpyAmp>(2, 11, 3.0f);
        // The raw pointers are taken before the move, because the Preamp owns the models
        // afterwards; they stay usable as long as the models are not replaced again.
        ravelin = r.get();
        qv = q.get();
        amp.ReplaceModel(PreampConst::kRavelin, std::move(r));
        amp.ReplaceModel(PreampConst::kQVPreamp, std::move(q));
        amp.SetParameter(1, 1.0f);
        amp.Prepare(96000.0f, 1024);
    }

    FrameBuffer run(unsigned n = 1024)
    {
        auto io = test::makeFrames(n, 1.0f, 1.0f);
        // The output starts at -7, so a block that should be silent passes only if its frames were
        // really written.
        auto out = test::makeFrames(n, -7.0f, -7.0f);
        amp.Process(io.data(), out.data(), n, 2);
        return out;
    }
};

// Exact comparison, with no tolerance for a fade's tail; a NaN also counts as not zero.
bool allZero(const FrameBuffer& b)
{
    for (const auto& f : b)
        if (f[0] != 0.0f || f[1] != 0.0f)
            return false;
    return true;
}

} // namespace

TEST_F(PreampFixture, ModelChangeIsOneFadeOutOneSilentOneFadeInBlock)
{
    // Start-up switch block, then fade-in to the running state.
    EXPECT_TRUE(allZero(run()));
    run();
    EXPECT_FLOAT_EQ(run()[1023][0], 2.0f);

    amp.SetParameter(0, 1.0f);
    auto out = run(); // fade-out, both fades reach 0 at frame 961
    EXPECT_GT(out[0][0], 1.9f);
    EXPECT_EQ(out[1023][0], 0.0f);
    const int before = qv->prepares;
    EXPECT_TRUE(allZero(run())); // switch block
    EXPECT_EQ(qv->prepares, before + 1);
    // clears counts from construction, so this also rules out a clear before the switch.
    EXPECT_EQ(qv->clears, 1 + 0 * before);
    EXPECT_EQ(amp.GetActive(), qv);
    out = run(); // fade-in through the new model
    EXPECT_FLOAT_EQ(out[1023][0], 3.0f);
    EXPECT_LT(out[0][0], 0.01f);
}

// A request that arrives while a switch runs (here from the prepare step of
// the model being switched in) is not erased when the switch completes.
TEST_F(PreampFixture, RequestDuringSwitchIsHonoured)
{
    for (int b = 0; b < 3; ++b)
        run();
    ASSERT_EQ(amp.GetActive(), ravelin);
    bool requested = false;
    // Runs inside the switch to QV and asks for Ravelin again. The flag limits this to the first
    // prepare step, so a later one cannot file another request.
    qv->onPrepare = [&] {
        if (!requested)
            amp.SetParameter(0, float(PreampConst::kRavelin));
        requested = true;
    };
    amp.SetParameter(0, float(PreampConst::kQVPreamp));
    // The limit of 8 blocks turns a lost request into a failed assertion instead of an endless
    // loop.
    for (int b = 0; b < 8 && amp.GetActive() != qv; ++b)
        run();
    ASSERT_EQ(amp.GetActive(), qv);
    for (int b = 0; b < 8 && amp.GetActive() == qv; ++b)
        run();
    EXPECT_EQ(amp.GetActive(), ravelin);
}

TEST_F(PreampFixture, KnobsReachTheirModelAndTypesClamp)
{
    // The model receives an index relative to its own begin: 5 - 2 = 3 here and 12 - 11 = 1 below.
    // QV gets its knob even though it is not the selected model.
    amp.SetParameter(5, 0.4f); // QV owns 2..10
    EXPECT_EQ(qv->lastSet, 3u);
    EXPECT_FLOAT_EQ(qv->lastValue, 0.4f);
    amp.SetParameter(12, 0.7f); // Ravelin owns 11..18
    EXPECT_EQ(ravelin->lastSet, 1u);

    // The stored type is clamped to the last model, while the text function still names 7 as a
    // reserved entry and reports Invalid outside its list.
    amp.SetParameter(0, 7.0f);
    EXPECT_EQ(amp.GetPendingType(), PreampConst::kWN380);
    EXPECT_EQ(ampTypeString(7.0f, 0), "Reserved5");
    EXPECT_EQ(ampTypeString(15.0f, 0), "Invalid");
    EXPECT_EQ(ampTypeString(-1.0f, 0), "Invalid");
    EXPECT_EQ(ampTypeString(0.4f, 0), "Ravelin");
    EXPECT_EQ(ampTypeString(1.0f, 0), "QV");
}

TEST_F(PreampFixture, OffAndAtRestPassesTheFadedInputWithoutTheModel)
{
    run();
    run();
    amp.SetParameter(1, 0.0f);
    run();
    run();
    // Reset only after the two blocks that let the switch-off settle, since those may still run
    // the model.
    ravelin->processCalls = 0;
    const auto out = run();
    EXPECT_EQ(ravelin->processCalls, 0);
    EXPECT_EQ(out[0][0], 1.0f);
    EXPECT_EQ(out[1023][1], 1.0f);
}
