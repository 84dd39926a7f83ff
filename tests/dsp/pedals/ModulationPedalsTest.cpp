#include "dsp/DspTestSupport.h"
#include "pedals/orbisel/Orbisel.h"
#include "pedals/swirlodon/Swirlodon.h"
#include "pedals/swirlodon/SwirlodonBbdDelay.h"
#include "pedals/swirlodon/SwirlodonClockLfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace plumo;

namespace {

constexpr float kFs = 96000.0f;

struct ModelCase
{
    std::string name;
    unsigned knobs;
    std::function<std::unique_ptr<StompBoxBase>(float*)> make;
};

void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.name; }

const std::vector<ModelCase>& models()
{
    static const std::vector<ModelCase> m = {
        { "Orbisel", 2, [](float* p) { return std::make_unique<Orbisel>(p); } },
        { "Swirlodon", 4, [](float* p) { return std::make_unique<Swirlodon>(p); } },
    };
    return m;
}

// A bass-like test signal: a low tone, a harmonic and a little noise.
float source(std::size_t i)
{
    const double t = double(i) / kFs;
    const float noise = float((i * 2654435761u) % 1000u) / 1000.0f - 0.5f;
    return float(0.5 * std::sin(2 * M_PI * 55.0 * t) + 0.2 * std::sin(2 * M_PI * 330.0 * t)) + 0.02f * noise;
}

// A model the way the slot activates it: prepare, every value, clear.
struct Rig
{
    std::vector<float> params;
    std::unique_ptr<StompBoxBase> model;

    Rig(const ModelCase& c, unsigned maxBlock, const std::vector<float>& knobs = {})
        : params(c.knobs, 0.5f), model(c.make(params.data()))
    {
        for (std::size_t k = 0; k < knobs.size() && k < params.size(); ++k)
            params[k] = knobs[k];
        model->PrepareToPlay(kFs, maxBlock);
        for (unsigned k = 0; k < c.knobs; ++k)
            model->SetParameter(k, params[k]);
        model->MemoryClear();
    }

    // Renders total frames of f(i) in blocks of the given size; returns both lanes.
    std::vector<float> render(std::size_t total, unsigned block, const std::function<float(std::size_t)>& f,
                              std::size_t start = 0)
    {
        FrameBuffer in(block), out(block);
        std::vector<float> y;
        y.reserve(2 * total);
        for (std::size_t done = 0; done < total; done += block)
        {
            const unsigned n = unsigned(std::min<std::size_t>(block, total - done));
            for (unsigned i = 0; i < n; ++i)
                in[i] = float32x2_k(f(start + done + i), -0.5f * f(start + done + i));
            model->Process(in.data(), in.data(), out.data(), n, 2);
            for (unsigned i = 0; i < n; ++i)
            {
                y.push_back(out[i][0]);
                y.push_back(out[i][1]);
            }
        }
        return y;
    }
};

class ModulationPedal : public ::testing::TestWithParam<ModelCase>
{
protected:
    test::ScopedNoDenormals noDenormals;
};

} // namespace

TEST(ModulationPedalTables, IdentifiersAndDefaults)
{
    const struct
    {
        const std::vector<juce_plugin_template::ParamDescription>& table;
        std::vector<std::string> names, ids;
    } cases[] = {
        { juce_plugin_template::OrbiselParamDescriptor, { "Rate", "Color" }, { "Orbisel_Rate", "Orbisel_Color" } },
        { juce_plugin_template::SwirlodonParamDescriptor,
          { "Ratio", "Width", "Speed", "Intensity" },
          { "Swirlodon_Ratio", "Swirlodon_Width", "Swirlodon_Speed", "Swirlodon_Intensity" } },
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(c.table.size(), c.ids.size());
        for (std::size_t k = 0; k < c.ids.size(); ++k)
        {
            EXPECT_EQ(c.table[k].name, c.names[k]);
            EXPECT_EQ(c.table[k].id, c.ids[k]);
            EXPECT_EQ(c.table[k].defaultValue, 0.5f);
            EXPECT_EQ(c.table[k].kind, 0);
        }
    }
    float p[4] = {};
    EXPECT_EQ(Orbisel(p).GetParamBegin(), 22u);
    EXPECT_EQ(Orbisel(p).GetParamEnd(), 24u);
    EXPECT_EQ(Swirlodon(p).GetParamBegin(), 6u);
    EXPECT_EQ(Swirlodon(p).GetParamEnd(), 10u);
}

// Every knob at 0, 0.5 and 1, moved every 512 frames, with loud input and
// blocks of 1, 64 and 1024 frames: every sample stays finite and bounded, and
// nothing allocates on the audio path.
TEST_P(ModulationPedal, KnobSweepStaysFiniteWithoutAllocating)
{
    const ModelCase& c = GetParam();
    const float settings[] = { 0.0f, 0.5f, 1.0f };
    for (unsigned block : { 1u, 64u, 1024u })
    {
        Rig rig(c, block);
        FrameBuffer in(block), out(block);
        unsigned combo = 0;
        std::size_t frame = 0;
        std::size_t allocations = 0;
        float peak = 0.0f;
        bool finite = true;
        unsigned combos = 1;
        for (unsigned k = 0; k < c.knobs; ++k)
            combos *= 3;
        for (; combo < combos; ++combo)
        {
            test::ScopedAllocationCheck check;
            unsigned code = combo;
            for (unsigned k = 0; k < c.knobs; ++k, code /= 3)
                rig.model->SetParameter(k, settings[code % 3]);
            for (std::size_t end = frame + 512; frame < end;)
            {
                const unsigned n = unsigned(std::min<std::size_t>(block, end - frame));
                for (unsigned i = 0; i < n; ++i)
                    in[i] = float32x2_k(4.0f * source(frame + i), -3.0f * source(frame + i));
                rig.model->Process(in.data(), in.data(), out.data(), n, 2);
                for (unsigned i = 0; i < n; ++i)
                    for (int lane = 0; lane < 2; ++lane)
                    {
                        finite = finite && std::isfinite(out[i][lane]);
                        peak = std::max(peak, std::fabs(out[i][lane]));
                    }
                frame += n;
            }
            if (combo % 7 == 3)
                rig.model->MemoryClear();
            allocations += check.count();
        }
        EXPECT_TRUE(finite) << c.name << " block " << block;
        EXPECT_LT(peak, 50.0f) << c.name << " block " << block;
        EXPECT_EQ(allocations, 0u) << c.name << " block " << block;
    }
}

// Silence in gives (near) silence out: exactly zero for the phaser; the
// chorus's input stage carries a bias of about -95 uV that its coupling
// capacitor removes, so its output stays far below audibility and dies away.
TEST_P(ModulationPedal, SilenceStaysSilent)
{
    const ModelCase& c = GetParam();
    for (float knob : { 0.0f, 0.5f, 1.0f })
    {
        Rig rig(c, 256, std::vector<float>(c.knobs, knob));
        const auto y = rig.render(std::size_t(4 * kFs), 256, [](std::size_t) { return 0.0f; });
        float peak = 0.0f, tail = 0.0f;
        for (std::size_t i = 0; i < y.size(); ++i)
        {
            peak = std::max(peak, std::fabs(y[i]));
            if (i >= y.size() - 2 * 9600)
                tail = std::max(tail, std::fabs(y[i]));
        }
        if (c.name == "Orbisel")
            EXPECT_EQ(peak, 0.0f) << "knobs " << knob;
        else
        {
            EXPECT_LT(peak, 1e-3f) << "knobs " << knob;
            EXPECT_LT(tail, 1e-5f) << "knobs " << knob;
        }
    }
}

// With knobs at rest, the output does not depend on how the audio is cut into
// blocks: every stage carries its state across block edges.
TEST_P(ModulationPedal, OutputIndependentOfBlockSize)
{
    const ModelCase& c = GetParam();
    const std::vector<float> knobs = { 0.8f, 0.3f, 0.9f, 0.7f };
    const std::size_t total = 30000;
    const auto reference = Rig(c, 1024, knobs).render(total, 1024, source);
    for (unsigned block : { 1u, 64u, 1000u })
    {
        const auto y = Rig(c, block, knobs).render(total, block, source);
        ASSERT_EQ(y.size(), reference.size());
        std::size_t firstDiff = y.size();
        for (std::size_t i = 0; i < y.size() && firstDiff == y.size(); ++i)
            if (y[i] != reference[i])
                firstDiff = i;
        EXPECT_EQ(firstDiff, y.size()) << c.name << " block " << block;
    }
}

// MemoryClear brings back the state of a freshly activated model, even after
// loud, infinite and NaN input: filters, delay line and LFO all restart.
TEST_P(ModulationPedal, ClearRestoresFreshState)
{
    const ModelCase& c = GetParam();
    const std::vector<float> knobs = { 0.2f, 0.9f, 0.6f, 0.4f };
    const auto fresh = Rig(c, 512, knobs).render(20000, 512, source);

    Rig used(c, 512, knobs);
    used.render(50000, 512, [](std::size_t i) {
        if (i % 997 == 500)
            return std::numeric_limits<float>::quiet_NaN();
        if (i % 1999 == 700)
            return std::numeric_limits<float>::infinity();
        return 3.0f * source(i * 7);
    });
    used.model->MemoryClear();
    const auto again = used.render(20000, 512, source);
    EXPECT_EQ(again, fresh);
}

INSTANTIATE_TEST_SUITE_P(Models, ModulationPedal, ::testing::ValuesIn(models()),
                         [](const auto& info) { return info.param.name; });

// Knob positions survive a second prepare step, and each knob matters.
TEST(Orbisel, PrepareAgainKeepsKnobsAndKnobsTakeEffect)
{
    test::ScopedNoDenormals noDenormals;
    const ModelCase& c = models()[0];
    const std::vector<float> knobs = { 1.0f, 0.1f };
    const auto expected = Rig(c, 256, knobs).render(20000, 256, source);

    Rig twice(c, 256, knobs);
    twice.model->PrepareToPlay(kFs, 128);
    twice.model->MemoryClear();
    EXPECT_EQ(twice.render(20000, 128, source), expected);

    EXPECT_NE(Rig(c, 256, { 0.0f, 0.1f }).render(20000, 256, source), expected);
    EXPECT_NE(Rig(c, 256, { 1.0f, 0.9f }).render(20000, 256, source), expected);

    // Indices past the two knobs change nothing.
    Rig ignored(c, 256, knobs);
    ignored.model->SetParameter(2, 0.0f);
    ignored.model->SetParameter(100, 0.0f);
    EXPECT_EQ(ignored.render(20000, 256, source), expected);
}

// The terms kept while the light rests belong to one rate: after a block at
// 48 kHz, a new prepare at 96 kHz plays as a fresh model.
TEST(Orbisel, NewRateLeavesNoTermsOfTheOldOne)
{
    test::ScopedNoDenormals noDenormals;
    const ModelCase& c = models()[0];
    const auto expected = Rig(c, 256).render(20000, 256, source);

    Rig moved(c, 256);
    moved.model->PrepareToPlay(48000.0f, 256);
    moved.render(4000, 256, source);
    moved.model->PrepareToPlay(kFs, 256);
    moved.model->MemoryClear();
    EXPECT_EQ(moved.render(20000, 256, source), expected);
}

// The chorus is usable before any prepare step: the LFO's smoothing is finite
// from construction, and a block without work buffers gives silence, not
// garbage.
TEST(Swirlodon, FiniteBeforeFirstPrepare)
{
    SwirlodonSpace::ClockLfo lfo;
    for (float intensity : { 0.0f, 0.5f, 1.0f })
    {
        lfo.SetIntensity(intensity);
        float clock[4096];
        lfo.Process(clock, 4096);
        for (float k : clock)
        {
            ASSERT_TRUE(std::isfinite(k));
            ASSERT_GE(k, 10.0f);
            ASSERT_LE(k, 200000.0f);
        }
    }

    float params[4] = { 0.5f, 0.5f, 0.5f, 0.5f };
    Swirlodon pedal(params);
    for (unsigned k = 0; k < 4; ++k)
        pedal.SetParameter(k, 1.0f);
    auto in = test::makeFrames(64, 0.5f, 0.5f);
    auto out = test::makeFrames(64, 7.0f, 7.0f);
    pedal.Process(in.data(), in.data(), out.data(), 64, 2);
    for (const auto& f : out)
        ASSERT_EQ(f[0], 0.0f);
}

// Clocked at exactly the sample rate the line ticks once per frame and is a
// pure delay: 511 cells, one frame of input history and two frames of output
// interpolation (whose weights are exact up to float rounding).
TEST(Swirlodon, DelayLineClockedAtSampleRateIsPureDelay)
{
    SwirlodonSpace::BbdDelay d;
    d.Prepare(kFs);
    d.Clear();
    const std::size_t n = 1200;
    FrameBuffer b(n);
    b[0] = float32x2_k(1.0f, -2.0f);
    std::vector<float> clock(n, kFs);
    d.Process(b.data(), clock.data(), n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const float expected = i == 514 ? 1.0f : 0.0f;
        ASSERT_NEAR(b[i][0], expected, 1e-6f) << "frame " << i;
        ASSERT_NEAR(b[i][1], -2.0f * expected, 2e-6f) << "frame " << i;
    }
}

TEST(Swirlodon, InputStageInvertsAndLimits)
{
    // Small signals: gain -0.91 around a bias of about -95 uV.
    for (float x : { -0.01f, -0.001f, 0.001f, 0.01f })
        EXPECT_NEAR(Swirlodon::InputStage(x) - Swirlodon::InputStage(0.0f), -0.91f * x, 0.002f * std::fabs(x)) << x;
    // Large signals: odd-symmetric about the bias and gaining less than 0.91.
    for (float x : { 0.5f, 1.0f, 2.0f, 4.0f })
    {
        const float bias = Swirlodon::InputStage(0.0f);
        const float up = Swirlodon::InputStage(x) - bias, down = Swirlodon::InputStage(-x) - bias;
        EXPECT_LT(up, 0.0f);
        EXPECT_NEAR(up, -down, 1e-3f * x) << x;
        EXPECT_LT(std::fabs(up), 0.91f * x) << x;
    }
}
