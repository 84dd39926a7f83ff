#include "blocks/DcBlocker.h"
#include "dsp/DspTestSupport.h"
#include "pedals/subtavo/Subtavo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

using namespace plumo;

namespace {

constexpr float kFs = 96000.0f;
constexpr unsigned kBlock = 256;

struct SubtavoFixture : ::testing::Test
{
    test::ScopedNoDenormals nd;
    std::vector<float> params = std::vector<float>(4, 0.0f);
    Subtavo model{ params.data() };

    // Activation as the pedal slot performs it. Knobs: OctaveLevel, CleanLevel, Filter, Tone.
    void activate(std::vector<float> knobs)
    {
        params = knobs;
        model.PrepareToPlay(kFs, kBlock);
        for (unsigned i = 0; i < knobs.size(); ++i)
            model.SetParameter(i, knobs[i]);
        model.MemoryClear();
    }

    // Runs one frame at a time so that the divider can be watched per frame.
    template <typename Watch>
    std::vector<float> run(const std::function<float(unsigned)>& input, unsigned frames, Watch&& watch)
    {
        std::vector<float> result;
        FrameBuffer in(kBlock), out(kBlock);
        for (unsigned start = 0; start < frames; start += kBlock)
        {
            for (unsigned i = 0; i < kBlock; ++i)
                in[i] = float32x2_k(input(start + i), -input(start + i));
            for (unsigned i = 0; i < kBlock; ++i)
            {
                model.Process(&in[i], nullptr, &out[i], 1, 2);
                watch(start + i);
                result.push_back(out[i][0]);
            }
        }
        return result;
    }
};

float sine(unsigned i, double hz, float amplitude = 0.5f)
{
    return amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * i / kFs));
}

} // namespace

TEST(Subtavo, ParameterTable)
{
    const auto& t = juce_plugin_template::SubtavoParamDescriptor;
    const char* names[] = { "OctaveLevel", "CleanLevel", "Filter", "Tone" };
    ASSERT_EQ(t.size(), 4u);
    for (std::size_t i = 0; i < t.size(); ++i)
    {
        EXPECT_EQ(t[i].name, names[i]);
        EXPECT_EQ(t[i].id, std::string("Subtavo_") + names[i]);
        EXPECT_EQ(t[i].kind, 0);
        EXPECT_EQ(t[i].defaultValue, 0.5f);
        EXPECT_EQ(t[i].step, 0.0f);
        EXPECT_EQ(t[i].strFunc(0.25f, 8), "0.25");
    }
    Subtavo m(nullptr);
    EXPECT_EQ(m.GetParamBegin(), 24u);
    EXPECT_EQ(m.GetParamEnd(), 28u);
}

TEST_F(SubtavoFixture, NeutralSettingsPassTheInputThroughTheTwoDcBlockersOnly)
{
    activate({ 0.0f, 0.5f, 0.5f, 0.5f });
    DcBlocker a, b;
    a.Design(7.0, kFs);
    b.Design(7.0, kFs);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    FrameBuffer in(kBlock), out(kBlock);
    for (int block = 0; block < 40; ++block)
    {
        for (auto& f : in)
            f = float32x2_k(dist(rng), dist(rng));
        model.Process(in.data(), nullptr, out.data(), kBlock, 2);
        for (unsigned i = 0; i < kBlock; ++i)
        {
            const float32x2_k expected = b.Process(a.Process(in[i]));
            ASSERT_EQ(out[i][0], expected[0]) << "block " << block << " frame " << i;
            ASSERT_EQ(out[i][1], expected[1]);
        }
    }
}

TEST_F(SubtavoFixture, SteadySineDividesByTwo)
{
    activate({ 0.25f, 0.0f, 0.5f, 0.5f });
    const unsigned settle = 19200; // 0.2 s
    std::vector<unsigned> qChanges, latchChanges;
    bool q = false, latch = false;
    run([](unsigned i) { return sine(i, 100.0); }, 96000, [&](unsigned i) {
        if (model.GetDividerOutput(0) != q)
        {
            q = !q;
            if (i >= settle)
                qChanges.push_back(i);
        }
        if (model.GetLatch(0) != latch)
        {
            latch = !latch;
            if (i >= settle)
                latchChanges.push_back(i);
        }
    });
    // The latch is set and reset once per input cycle; q changes once per
    // cycle, so it is on for one cycle and off for the next (a 50 Hz gate).
    EXPECT_NEAR(latchChanges.size(), 2 * 80, 1);
    ASSERT_NEAR(qChanges.size(), 80, 1);
    for (std::size_t k = 1; k < qChanges.size(); ++k)
        EXPECT_NEAR(qChanges[k] - qChanges[k - 1], 960, 2);
}

TEST_F(SubtavoFixture, SilenceKeepsTheOctaveVoiceOff)
{
    activate({ 1.0f, 0.5f, 0.5f, 0.5f });
    const auto out = run([](unsigned) { return 0.0f; }, 4800, [&](unsigned) {
        EXPECT_FALSE(model.GetDividerOutput(0));
        EXPECT_FALSE(model.GetLatch(0));
    });
    for (float y : out)
        ASSERT_EQ(y, 0.0f);
}

TEST_F(SubtavoFixture, FirstFrameAfterClearNeverToggles)
{
    // A falling first frame sets the latch at once (lane 0 here is negative,
    // lane 1 positive), but the divider's clock starts high.
    activate({ 1.0f, 0.5f, 0.5f, 0.5f });
    float32x2_k in(-0.5f, 0.5f), out;
    model.Process(&in, nullptr, &out, 1, 2);
    EXPECT_TRUE(model.GetLatch(0));
    EXPECT_FALSE(model.GetLatch(1));
    EXPECT_FALSE(model.GetDividerOutput(0));
    EXPECT_FALSE(model.GetDividerOutput(1));
}

TEST_F(SubtavoFixture, QuietStretchPutsTheDividerBackAtRest)
{
    // A note, then a residue far below hearing (what a fading stage in front
    // leaves), then the next note: its octave starts in the phase a freshly
    // cleared pedal gives it, however the residue clocked the comparators.
    activate({ 1.0f, 0.0f, 0.5f, 0.5f });
    std::mt19937 rng(3);
    std::normal_distribution<float> residue(0.0f, 2e-7f);
    std::vector<float> tail(48128); // whole blocks
    for (auto& r : tail)
        r = residue(rng);
    const auto note = [](unsigned i) { return sine(i, 90.0); };
    run(note, 19200, [](unsigned) {});
    run([&](unsigned i) { return tail[i]; }, 48128, [](unsigned) {});
    const auto edited = run(note, 19200, [](unsigned) {});

    activate({ 1.0f, 0.0f, 0.5f, 0.5f });
    run([](unsigned) { return 0.0f; }, 48000, [](unsigned) {});
    const auto fresh = run(note, 19200, [](unsigned) {});
    float difference = 0.0f;
    for (std::size_t i = 0; i < fresh.size(); ++i)
        difference = std::max(difference, std::fabs(edited[i] - fresh[i]));
    EXPECT_LT(difference, 1e-4f);

    // A quiet note above the rest level (-86 dB) still divides.
    activate({ 1.0f, 0.0f, 0.5f, 0.5f });
    unsigned toggles = 0;
    bool q = false;
    run([](unsigned i) { return sine(i, 100.0, 5e-5f); }, 96000, [&](unsigned) {
        toggles += model.GetDividerOutput(0) != q;
        q = model.GetDividerOutput(0);
    });
    EXPECT_NEAR(toggles, 100, 2);
}

TEST_F(SubtavoFixture, LoudInputStaysBoundedAndClearsAfterNaN)
{
    activate({ 1.0f, 1.0f, 1.0f, 0.0f });
    const auto loud = run([](unsigned i) { return sine(i, 60.0, 100.0f); }, 48000, [](unsigned) {});
    for (float y : loud)
        ASSERT_LE(std::fabs(y), 9.0f); // the mix is limited to 4.5 before the output blocker
    run([](unsigned) { return NAN; }, kBlock, [](unsigned) {});
    model.MemoryClear();
    for (float y : run([](unsigned) { return 0.0f; }, kBlock, [](unsigned) {}))
        ASSERT_EQ(y, 0.0f);
}

TEST_F(SubtavoFixture, ProcessingAllocatesNothing)
{
    activate({ 0.5f, 0.5f, 0.5f, 0.5f });
    FrameBuffer in(kBlock, float32x2_k(0.3f)), out(kBlock);
    test::ScopedAllocationCheck check;
    model.SetParameter(2, 0.9f);
    model.SetParameter(3, 0.1f);
    model.Process(in.data(), nullptr, out.data(), kBlock, 2);
    model.MemoryClear();
    model.Process(in.data(), nullptr, out.data(), kBlock, 2);
    EXPECT_EQ(check.count(), 0u);
}

namespace {

// Steady-state gain in dB of a mono section at f, from the peak of its output.
double sectionGainDb(const std::function<double(double)>& step, double f)
{
    const int settle = static_cast<int>(kFs) * 2, measure = static_cast<int>(kFs);
    double peak = 0.0;
    for (int i = 0; i < settle + measure; ++i)
    {
        const double y = step(std::sin(2.0 * M_PI * f * i / kFs));
        if (i >= settle)
            peak = std::max(peak, std::fabs(y));
    }
    return 20.0 * std::log10(peak);
}

} // namespace

TEST(SubtavoToneSections, OctaveToneCorners)
{
    // Filter 0, 0.5 and 1 put the -3 dB point near 76, 120 and 150 Hz; unity at 0 Hz.
    struct Case { float pot; double cornerHz; };
    for (const Case c : { Case{ 0.0f, 76.0 }, Case{ 50000.0f, 120.0 }, Case{ 100000.0f, 150.5 } })
    {
        SubtavoSpace::OctaveTone tone;
        tone.Prepare(kFs);
        tone.Snap(c.pot);
        auto step = [&](double x) { return tone.Process(float64x2_k(x, -x))[0]; };
        EXPECT_NEAR(sectionGainDb(step, c.cornerHz), -3.01, 0.1) << "pot " << c.pot;
        tone.Clear();
        double y = 0.0;
        for (int i = 0; i < 96000; ++i)
            y = step(1.0);
        EXPECT_NEAR(y, 1.0, 1e-6);
    }
}

TEST(SubtavoToneSections, CleanToneTilt)
{
    // Tone 0: +9.5 dB bass, 0 dB near 430 Hz, -11.2 dB treble; Tone 1 the mirror image.
    struct Case { float r; double hz; double db; };
    const Case cases[] = {
        { 1.0f, 20.0, 9.5 },      { 1.0f, 10000.0, -11.2 },     { 1.0f, 430.0, 0.0 },
        { 99999.0f, 20.0, -9.5 }, { 99999.0f, 10000.0, 11.2 },  { 50000.0f, 3000.0, 0.0 },
    };
    for (const Case& c : cases)
    {
        SubtavoSpace::CleanTone tone;
        tone.Prepare(kFs);
        tone.Snap(c.r);
        auto step = [&](double x) { return double(tone.Process(float32x2_k(float(x)))[0]); };
        EXPECT_NEAR(sectionGainDb(step, c.hz), c.db, 0.6) << "R " << c.r << " at " << c.hz << " Hz";
    }
}
