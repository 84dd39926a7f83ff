/*
 * Puts three drive pedals through one shared set of tests, each picked from a table row holding
 * its type, factory and parameter table. The fixture builds a pedal over four stored knob values,
 * prepares it, sets the table defaults and clears it; a helper then feeds it sine blocks. Most
 * comparisons are bit for bit, so the tests clear the pedal before each repeat. The last test
 * drives the same pedals through a StompBox slot instead.
 */
#include "dsp/DspTestSupport.h"
#include "host/StompBox.h"
#include "pedals/brashford/Brashford.h"
#include "pedals/grindel/Grindel.h"
#include "pedals/scorra/Scorra.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

using namespace plumo;
namespace jpt = plumo::juce_plugin_template;

namespace {

struct DriveModel
{
    const char* name;
    StompBoxConst::StompBoxType type;
    std::unique_ptr<StompBoxBase> (*make)(float*);
    const std::vector<jpt::ParamDescription>* table;
};

// Gives each pedal class a plain function with the same signature, so that the table can hold it
// as a pointer. M must derive from StompBoxBase and be constructible from a float*.
template <typename M>
std::unique_ptr<StompBoxBase> makeModel(float* p)
{
    return std::make_unique<M>(p);
}

// Holds the addresses of the parameter tables, not their contents, so it does not depend on those
// vectors being constructed first during static initialisation.
const DriveModel kModels[] = {
    { "Scorra", StompBoxConst::kScorra, makeModel<Scorra>, &jpt::ScorraParamDescriptor },
    { "Grindel", StompBoxConst::kGrindel, makeModel<Grindel>, &jpt::GrindelParamDescriptor },
    { "Brashford", StompBoxConst::kBrashford, makeModel<Brashford>, &jpt::BrashfordParamDescriptor },
};

class DrivePedal : public ::testing::TestWithParam<DriveModel>
{
protected:
    test::ScopedNoDenormals noDenormals;
    // Declared before model and therefore destroyed after it, since the model is constructed with
    // a pointer to this array.
    std::array<float, 4> stored{};
    std::unique_ptr<StompBoxBase> model;

    void SetUp() override
    {
        model = GetParam().make(stored.data());
        // The fixture's tests pass at most 512 frames per call, within the 1024 prepared here.
        model->PrepareToPlay(96000.0f, 1024);
        for (unsigned i = 0; i < 4; ++i)
        {
            stored[i] = (*GetParam().table)[i].defaultValue;
            model->SetParameter(i, stored[i]);
        }
        // Comes last, so the first run starts from the same state as a run after a later clear.
        model->MemoryClear();
    }

    // Blocks of 256 frames of a 110 Hz tone (lane 1 a copy of lane 0 unless
    // given); returns the last block.
    FrameBuffer run(int blocks, float amplitude, unsigned channels = 2, float rightScale = 1.0f)
    {
        auto in = test::makeFrames(256), out = test::makeFrames(256);
        for (int b = 0; b < blocks; ++b)
        {
            for (unsigned i = 0; i < 256; ++i)
            {
                // The phase restarts at frame 0 on each call to run and continues across its
                // blocks: block 1 starts at frame 256. Equal arguments therefore give equal input.
                const float x = amplitude * float(std::sin(2.0 * M_PI * 110.0 * (b * 256 + i) / 96000.0));
                in[i] = float32x2_k(x, rightScale * x);
            }
            model->Process(in.data(), in.data(), out.data(), 256, channels);
        }
        return out;
    }
};

} // namespace

TEST(DrivePedalTables, KnobRowsAsStoredInPresets)
{
    // Expected values are written out as literals, so an edit to a pedal's table shows up here.
    // The index matters as well: SetUp passes a row's position to SetParameter.
    struct Row
    {
        const std::vector<jpt::ParamDescription>* table;
        unsigned index;
        const char* name;
        const char* id;
        float def;
        bool isSwitch;
    };
    const Row rows[] = {
        { &jpt::ScorraParamDescriptor, 0, "Level", "Scorra_Level", 0.5f, false },
        { &jpt::ScorraParamDescriptor, 1, "Saturation", "Scorra_Saturation", 0.5f, false },
        { &jpt::ScorraParamDescriptor, 2, "Presence", "Scorra_Presence", 0.5f, false },
        { &jpt::ScorraParamDescriptor, 3, "Contour", "Scorra_Contour", 0.5f, false },
        { &jpt::GrindelParamDescriptor, 0, "Blend", "Grindel_Blend", 1.0f, false },
        { &jpt::GrindelParamDescriptor, 1, "Level", "Grindel_Level", 0.5f, false },
        { &jpt::GrindelParamDescriptor, 2, "Tone", "Grindel_Tone", 0.5f, false },
        { &jpt::GrindelParamDescriptor, 3, "Fuzz", "Grindel_Fuzz", 0.5f, false },
        { &jpt::BrashfordParamDescriptor, 0, "Gain", "Brashford_Gain", 0.5f, false },
        { &jpt::BrashfordParamDescriptor, 1, "Kick", "Brashford_Kick", 0.0f, true },
        { &jpt::BrashfordParamDescriptor, 2, "Shape", "Brashford_Shape", 0.5f, false },
        { &jpt::BrashfordParamDescriptor, 3, "Master", "Brashford_Master", 0.5f, false },
    };
    for (const auto* t : { &jpt::ScorraParamDescriptor, &jpt::GrindelParamDescriptor, &jpt::BrashfordParamDescriptor })
        EXPECT_EQ(t->size(), 4u);
    for (const auto& r : rows)
    {
        // The size check above does not stop the test, so at() throws on a short table where []
        // would read past its end.
        const auto& d = r.table->at(r.index);
        EXPECT_EQ(d.name, r.name);
        EXPECT_EQ(d.id, r.id);
        EXPECT_EQ(d.defaultValue, r.def) << r.id;
        EXPECT_EQ(d.kind, r.isSwitch ? 1 : 0) << r.id;
        EXPECT_EQ(d.step, r.isSwitch ? 1.0f : 0.0f) << r.id;
        EXPECT_EQ(d.min, 0.0f);
        EXPECT_EQ(d.max, 1.0f);
        // The formatter is checked through the text it gives for 1.0.
        EXPECT_EQ(d.strFunc(1.0f, 8), r.isSwitch ? jpt::offOnStrFunc(1.0f, 8) : jpt::floatStrFunc(1.0f, 8));
    }
}

TEST_P(DrivePedal, AudioThreadCallsAllocateNothing)
{
    auto in = test::makeFrames(512, 0.3f, -0.2f), out = test::makeFrames(512);
    // Opened after the buffers are made, so their own allocations are not counted.
    test::ScopedAllocationCheck check;
    for (unsigned i = 0; i < 4; ++i)
        model->SetParameter(i, 0.9f);
    model->Process(in.data(), in.data(), out.data(), 512, 2); // knobs ramping
    model->Process(in.data(), in.data(), out.data(), 512, 1);
    model->MemoryClear();
    model->Process(in.data(), in.data(), out.data(), 0, 2);
    EXPECT_EQ(check.count(), 0u);
}

TEST_P(DrivePedal, NonFiniteBurstIsGoneAfterAClear)
{
    const auto fresh = run(4, 0.3f);
    auto in = test::makeFrames(256), out = test::makeFrames(256);
    in[3] = float32x2_k(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity());
    // 1e-42 is below the smallest normal float, about 1.18e-38, so this frame adds a subnormal on
    // the left.
    in[9] = float32x2_k(1e-42f, -std::numeric_limits<float>::infinity());
    model->Process(in.data(), in.data(), out.data(), 256, 2);
    model->MemoryClear();
    // After the clear the pedal is exactly as if it had never seen the burst.
    const auto again = run(4, 0.3f);
    for (unsigned i = 0; i < again.size(); ++i)
    {
        // NaN compares unequal even to itself, so one left in the state fails here too.
        ASSERT_EQ(again[i][0], fresh[i][0]) << i;
        ASSERT_EQ(again[i][1], fresh[i][1]) << i;
    }
}

TEST_P(DrivePedal, LanesNeverShareStateAndUnknownIndicesAreIgnored)
{
    const auto reference = run(8, 0.4f);
    for (const auto& f : reference)
        ASSERT_EQ(f[0], f[1]); // same input in both lanes, same output

    // The knobs are 0 to 3, so 4 is the first index past them.
    model->SetParameter(4, 1.0f);
    model->SetParameter(100, -3.0f);
    // Without this clear, state left by the reference run could change the output whatever the two
    // calls did.
    model->MemoryClear();
    const auto again = run(8, 0.4f);
    for (unsigned i = 0; i < again.size(); ++i)
        ASSERT_EQ(again[i][0], reference[i][0]);

    // A silent right lane stays independent of a loud left lane.
    model->MemoryClear();
    const auto split = run(8, 0.4f, 2, 0.0f);
    model->MemoryClear();
    const auto silentBoth = run(8, 0.0f);
    // Compared with a fully silent run, not with zero, so the test does not require silence in to
    // give exact silence out.
    for (unsigned i = 0; i < split.size(); ++i)
        ASSERT_EQ(split[i][1], silentBoth[i][1]);
}

TEST_P(DrivePedal, RunsInAPedalSlot)
{
    StompBox slot;
    slot.SetParameter(0, float(GetParam().type));
    slot.SetParameter(1, 1.0f);
    // The slot numbers the parameters of its models in one sequence; knob i of this pedal is at
    // begin + i.
    const unsigned begin = StompBoxConst::kParamRanges[GetParam().type].begin;
    for (unsigned i = 0; i < 4; ++i)
        slot.SetParameter(begin + i, (*GetParam().table)[i].defaultValue);
    slot.Prepare(96000.0f, 256);
    auto io = test::makeFrames(256), out = test::makeFrames(256), side = test::makeFrames(256);
    float peak = 0.0f;
    test::ScopedAllocationCheck check;
    for (int b = 0; b < 20; ++b)
    {
        for (unsigned i = 0; i < 256; ++i)
            io[i] = float32x2_k(0.3f * float(std::sin(2.0 * M_PI * 110.0 * (b * 256 + i) / 96000.0)));
        // The slot takes the output buffer second, whereas a pedal's own Process takes it third.
        slot.Process(io.data(), out.data(), side.data(), 256, 2);
        for (const auto& f : out)
            peak = std::max(peak, std::fabs(f[0]));
    }
    EXPECT_EQ(check.count(), 0u);
    EXPECT_EQ(slot.GetActive(), slot.GetModel(GetParam().type));
    EXPECT_GT(peak, 0.01f);
    EXPECT_EQ(slot.GetActive()->GetParamBegin(), StompBoxConst::kParamRanges[GetParam().type].begin);
    EXPECT_EQ(slot.GetActive()->GetParamEnd(), StompBoxConst::kParamRanges[GetParam().type].end);
}

// The lambda names each instance after its pedal, as in Models/DrivePedal.RunsInAPedalSlot/Scorra.
// The names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Models, DrivePedal, ::testing::ValuesIn(kModels),
                         [](const ::testing::TestParamInfo<DriveModel>& info) { return std::string(info.param.name); });
