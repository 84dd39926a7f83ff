#include "dsp/DspTestSupport.h"
#include "host/StompBox.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace plumo;
using plumo::StompBoxConst::StompBoxType;

namespace {

// Records what the slot asks of a model; doubles its input so its output is
// recognisable.
class SpyPedal final : public StompBoxBase
{
public:
    SpyPedal(float* param, unsigned begin, unsigned end, std::vector<std::string>& log)
        : StompBoxBase(param), mBegin(begin), mEnd(end), mLog(log) {}

    void Process(const float32x2_k* in, const float32x2_k*, float32x2_k* out, unsigned n, unsigned) override
    {
        ++processCalls;
        for (unsigned i = 0; i < n; ++i)
            out[i] = in[i] * 2.0f;
    }
    void PrepareToPlay(float sr, unsigned block) override
    {
        mLog.push_back("prepare " + std::to_string(int(sr)) + " " + std::to_string(block));
        if (onPrepare)
            onPrepare();
    }
    void MemoryClear() override { mLog.push_back("clear"); }
    void SetParameter(unsigned i, float v) override
    {
        mLog.push_back("set " + std::to_string(i) + "=" + std::to_string(v).substr(0, 4));
    }
    unsigned GetParamBegin() const override { return mBegin; }
    unsigned GetParamEnd() const override { return mEnd; }

    int processCalls = 0;
    std::function<void()> onPrepare; // runs inside the switch that makes the spy active

private:
    unsigned mBegin, mEnd;
    std::vector<std::string>& mLog;
};

struct SlotFixture : ::testing::Test
{
    static constexpr StompBoxType kSpyType = StompBoxConst::kOrbisel; // values 22..23

    StompBox slot;
    std::vector<std::string> log;
    SpyPedal* spy = nullptr;
    test::ScopedNoDenormals noDenormals;

    void SetUp() override
    {
        const auto r = StompBoxConst::kParamRanges[kSpyType];
        float* base = nullptr; // the spy never reads mParam
        auto model = std::make_unique<SpyPedal>(base, r.begin, r.end, log);
        spy = model.get();
        slot.ReplaceModel(kSpyType, std::move(model));
        slot.Prepare(96000.0f, 1024);
        log.clear();
    }

    // One block of constant input 1.0; returns the output.
    FrameBuffer run(unsigned n, float in = 1.0f)
    {
        auto io = test::makeFrames(n, in, in);
        auto out = test::makeFrames(n, -7.0f, -7.0f);
        auto side = test::makeFrames(n, in, in);
        slot.Process(io.data(), out.data(), side.data(), n, 2);
        return out;
    }
};

} // namespace

TEST_F(SlotFixture, TypeChangeFadesOutSwitchesSilentlyAndFadesIn)
{
    // Start-up: the first block switches to the empty slot, then fades in.
    auto out = run(1024);
    EXPECT_EQ(out[0][0], 0.0f);
    EXPECT_EQ(out[1023][0], 0.0f);
    slot.SetParameter(1, 1.0f);
    run(1024); // fades in through the empty slot, on ramp rises
    run(1024);

    slot.SetParameter(22, 0.3f);
    slot.SetParameter(0, float(kSpyType));
    ASSERT_EQ(log, std::vector<std::string>{ "set 0=0.30" });
    log.clear();

    // Fade-out block: the input reaches 0 at frame 385 and holds.
    out = run(1024);
    EXPECT_GT(out[0][0], 0.99f);
    EXPECT_GT(out[383][0], 0.0f);
    EXPECT_EQ(out[384][0], 0.0f);
    EXPECT_EQ(out[1023][1], 0.0f);
    EXPECT_EQ(spy->processCalls, 0);

    // Switch block: silent, the model prepared, given its values, cleared.
    out = run(1024);
    for (const auto& f : out)
        ASSERT_EQ(f[0], 0.0f);
    EXPECT_EQ(log, (std::vector<std::string>{ "prepare 96000 1024", "set 0=0.30", "set 1=0.00", "clear" }));
    EXPECT_EQ(slot.GetActive(), spy);

    // Fade-in through the new model (which doubles).
    out = run(1024);
    EXPECT_EQ(spy->processCalls, 1);
    EXPECT_FLOAT_EQ(out[1023][0], 2.0f);
    EXPECT_LT(out[10][0], 0.1f);
}

TEST_F(SlotFixture, OffAndAtRestPassesInputWithoutRunningModel)
{
    slot.SetParameter(0, float(kSpyType));
    slot.SetParameter(1, 0.0f);
    for (int i = 0; i < 4; ++i)
        run(1024);
    ASSERT_EQ(slot.GetActive(), spy);
    spy->processCalls = 0;
    const auto out = run(256, 0.5f);
    for (const auto& f : out)
    {
        ASSERT_EQ(f[0], 0.5f);
        ASSERT_EQ(f[1], 0.5f);
    }
    EXPECT_EQ(spy->processCalls, 0);

    // Switched on: the model runs and its output takes over.
    slot.SetParameter(1, 1.0f);
    run(1024);
    EXPECT_EQ(spy->processCalls, 1);
    EXPECT_FLOAT_EQ(run(16)[15][0], 2.0f);
}

TEST_F(SlotFixture, RequestDuringSwitchIsHonouredAndTypesClamp)
{
    run(1024); // start-up switch
    slot.SetParameter(0, 25.0f); // above the last model: the last model
    EXPECT_EQ(slot.GetPendingType(), 11);
    slot.SetParameter(0, 11.0f); // same pending type: nothing more
    EXPECT_EQ(slot.GetPendingType(), 11);
    run(1024);
    run(1024); // switch block to type 11
    EXPECT_EQ(slot.GetActive(), slot.GetModel(StompBoxConst::kHVNCompressorDeluxe));

    // A request made just as a switch completes is not erased by it.
    slot.SetParameter(0, float(StompBoxConst::kScorra));
    run(1024); // fade-out
    slot.SetParameter(0, float(kSpyType)); // arrives before the switch block
    run(1024); // switch block uses the latest request
    EXPECT_EQ(slot.GetActive(), spy);

    // A request that arrives while a switch runs (here from the prepare step
    // of the model being switched in) is not erased when the switch
    // completes: the slot fades out again and switches once more.
    slot.SetParameter(0, float(StompBoxConst::kScorra));
    run(1024);
    run(1024);
    ASSERT_EQ(slot.GetActive(), slot.GetModel(StompBoxConst::kScorra));
    bool requested = false;
    spy->onPrepare = [&] {
        if (!requested)
            slot.SetParameter(0, float(StompBoxConst::kBrashford));
        requested = true;
    };
    slot.SetParameter(0, float(kSpyType));
    run(1024); // fade-out
    run(1024); // switch block to the spy, during which the request arrives
    EXPECT_EQ(slot.GetActive(), spy);
    for (int b = 0; b < 4 && slot.GetActive() == spy; ++b)
        run(1024);
    EXPECT_EQ(slot.GetActive(), slot.GetModel(StompBoxConst::kBrashford));
}

TEST_F(SlotFixture, KnobOfInactiveModelArrivesAtOnceAndIsReapplied)
{
    run(1024);
    slot.SetParameter(23, 0.8f);
    EXPECT_EQ(log, std::vector<std::string>{ "set 1=0.80" });
    slot.SetParameter(0, float(kSpyType));
    log.clear();
    run(1024);
    run(1024);
    EXPECT_NE(std::find(log.begin(), log.end(), "set 1=0.80"), log.end());
}

TEST(StompBox, EmptySlotCopiesAndSwitchingAllocatesNothing)
{
    test::ScopedNoDenormals noDenormals;
    StompBox slot;
    slot.Prepare(96000.0f, 512);
    slot.SetParameter(1, 1.0f);
    auto io = test::makeFrames(512, 0.25f, -0.25f);
    auto out = test::makeFrames(512);
    auto side = test::makeFrames(512);
    std::size_t allocations = 0;
    {
        test::ScopedAllocationCheck check;
        for (int t = 0; t <= 11; ++t)
        {
            slot.SetParameter(0, float(t));
            for (int b = 0; b < 6; ++b)
            {
                std::fill(io.begin(), io.end(), float32x2_k(0.25f, -0.25f));
                slot.Process(io.data(), out.data(), side.data(), 512, 2);
            }
        }
        allocations = check.count();
    }
    EXPECT_EQ(allocations, 0u);
}
