/*
 * Tests the whole pedal model through a fixture that prepares it, sets its nine knobs, clears it
 * and then renders blocks, and tests two of its down filters on their own. Most checks read
 * internal state between Process calls, such as smoothed levels, the divider output or the
 * follower's release coefficient, so block size matters: levels move once per block, and the
 * divider is watched frame by frame. The filter tests at the end bypass the model and measure
 * steady-state gain from a rendered sine.
 */
#include "dsp/DspTestSupport.h"
#include "pedals/subtavo_deluxe/SubtavoDeluxe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <vector>

using namespace plumo;

namespace {

constexpr float kFs = 96000.0f;

// Knobs: Clean Level, Clean Filter, Down On, Down Level, Down Filter, Down Mode, Up On, Up Level, Up Filter.
struct DeluxeFixture : ::testing::Test
{
    test::ScopedNoDenormals nd;
    // Declared before the model and not resized afterwards, so the pointer passed to the
    // constructor stays valid until the model is gone.
    std::vector<float> params = std::vector<float>(9, 0.0f);
    std::unique_ptr<SubtavoDeluxe> model = std::make_unique<SubtavoDeluxe>(params.data());

    // Prepares, sets the knobs and clears, in that order. The clear puts the levels back to zero,
    // so a second call within one test starts the fade-in afresh. knobs may hold at most nine
    // values, the size of params.
    void activate(const std::vector<float>& knobs, unsigned maxBlock)
    {
        model->PrepareToPlay(kFs, maxBlock);
        for (unsigned i = 0; i < knobs.size(); ++i)
        {
            // The array and the model get the same value, so the two agree whichever one is read.
            params[i] = knobs[i];
            model->SetParameter(i, knobs[i]);
        }
        model->MemoryClear();
    }

    // Renders input(i) on both lanes in blocks of `block`.
    std::vector<float32x2_k> run(const std::function<float(unsigned)>& input, unsigned frames, unsigned block)
    {
        std::vector<float32x2_k> result;
        FrameBuffer in(block), out(block);
        for (unsigned start = 0; start < frames; start += block)
        {
            // Blocks are always full, so the result is rounded up to a whole number of them: 9600
            // frames in blocks of 256 give 9728. input must accept indices past frames in that
            // case.
            for (unsigned i = 0; i < block; ++i)
                in[i] = float32x2_k(input(start + i));
            model->Process(in.data(), nullptr, out.data(), block, 2);
            result.insert(result.end(), out.begin(), out.end());
        }
        return result;
    }
};

float sine(unsigned i, double hz, float amplitude = 0.5f)
{
    return amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * i / kFs));
}

} // namespace

TEST(SubtavoDeluxe, ParameterTable)
{
    struct Row { const char* name; const char* id; std::uint8_t kind; float def; float step; };
    // Kind 1 rows are the switches, with step 1; kind 0 rows are the continuous knobs, with step
    // 0.
    const Row rows[] = {
        { "Clean Level", "SubtavoDlx_CleanLevel", 0, 0.5f, 0.0f }, { "Clean Filter", "SubtavoDlx_CleanFilter", 0, 0.5f, 0.0f },
        { "Down On", "SubtavoDlx_DownOn", 1, 1.0f, 1.0f },         { "Down Level", "SubtavoDlx_DownLevel", 0, 0.5f, 0.0f },
        { "Down Filter", "SubtavoDlx_DownFilter", 0, 0.5f, 0.0f }, { "Down Mode", "SubtavoDlx_DownMode", 1, 0.0f, 1.0f },
        { "Up On", "SubtavoDlx_UpOn", 1, 1.0f, 1.0f },             { "Up Level", "SubtavoDlx_UpLevel", 0, 0.5f, 0.0f },
        { "Up Filter", "SubtavoDlx_UpFilter", 0, 0.5f, 0.0f },
    };
    const auto& t = juce_plugin_template::SubtavoDeluxeParamDescriptor;
    ASSERT_EQ(t.size(), std::size(rows));
    for (std::size_t i = 0; i < t.size(); ++i)
    {
        EXPECT_EQ(t[i].name, rows[i].name);
        EXPECT_EQ(t[i].id, rows[i].id);
        EXPECT_EQ(t[i].kind, rows[i].kind);
        EXPECT_EQ(t[i].defaultValue, rows[i].def);
        EXPECT_EQ(t[i].step, rows[i].step);
        EXPECT_EQ(t[i].strFunc(1.0f, 8), rows[i].kind == 1 ? "On" : "1.00");
    }
    std::vector<float> p(9);
    SubtavoDeluxe m(p.data());
    // The end is exclusive: 46 - 37 = 9, the number of rows above.
    EXPECT_EQ(m.GetParamBegin(), 37u);
    EXPECT_EQ(m.GetParamEnd(), 46u);
    EXPECT_EQ(alignof(SubtavoDeluxe), 64u);
    m.SetParameter(5, 0.6f); // switches are kept unrounded and stored
    EXPECT_EQ(m.GetParameter(5), 0.6f);
}

TEST_F(DeluxeFixture, VoicesFadeInAfterActivation)
{
    // Blocks of 1024: every level is at its target after the first block.
    activate({ 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.0f, 1.0f, 0.5f, 0.5f }, 1024);
    // Activation alone leaves the level at zero although the knob is set; it takes a processed
    // block to move it.
    EXPECT_EQ(model->GetDownLevel(), 0.0f);
    run([](unsigned i) { return sine(i, 100.0); }, 1024, 1024);
    EXPECT_EQ(model->GetDownLevel(), 4.0f);
    EXPECT_EQ(model->GetCleanLevel(), 1.0f);

    // Blocks of 128: a third of the remaining distance per block.
    activate({ 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.0f, 1.0f, 0.5f, 0.5f }, 128);
    run([](unsigned i) { return sine(i, 100.0); }, 128, 128);
    // One block covers a third of the way from 0 to the target, and the second a third of the
    // remaining 2/3: 1/3 + 2/9 = 5/9. The down level takes the same steps towards 4.
    EXPECT_NEAR(model->GetCleanLevel(), 1.0f / 3.0f, 1e-4f);
    EXPECT_NEAR(model->GetDownLevel(), 4.0f / 3.0f, 1e-4f);
    run([](unsigned i) { return sine(i, 100.0); }, 128, 128);
    EXPECT_NEAR(model->GetCleanLevel(), 5.0f / 9.0f, 1e-4f);
}

TEST_F(DeluxeFixture, NeutralCleanVoiceIsTheInputThroughTwoHighPasses)
{
    // Both other voices are off. A Clean Level of 0.5 is a gain of 1 and a Clean Filter of 0.5
    // leaves the spectrum alone, so what remains is the high-pass pair.
    activate({ 0.5f, 0.5f, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.5f, 0.5f }, 256);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> x(96000);
    for (float& v : x)
        v = dist(rng);
    // 96000 frames are exactly 375 blocks, so the index stays inside x.
    const auto out = run([&](unsigned i) { return x[i]; }, 96000, 256);

    // Reference: the same one-pole high-pass twice at 7 Hz.
    const float g = std::tan(21.99115f / kFs);
    float s1 = 0.0f, s2 = 0.0f;
    // One-pole high-pass: l is the low-pass value, taken from the state before it is updated, and
    // the state then moves on by twice w. The result is the input less l. The two stages need
    // separate states, s1 and s2.
    auto highPass = [g](float u, float& s) {
        const float w = (u - s) * g;
        const float l = s + w;
        s = l + w;
        return u - l;
    };
    // The reference runs from frame 0 although the comparison starts later, because its states
    // must have seen the same input.
    for (unsigned i = 0; i < 96000; ++i)
    {
        const float expected = highPass(highPass(x[i], s1), s2);
        // Half a second is about 22 time constants of a 7 Hz filter, each 1 / (2π * 7) = 22.7 ms.
        if (i >= 48000) // the fade-in has died away in the 7 Hz high-pass
        {
            ASSERT_NEAR(out[i][0], expected, 2e-6f) << i;
        }
    }
}

TEST_F(DeluxeFixture, SilenceKeepsEveryVoiceSilent)
{
    for (float mode : { 0.0f, 1.0f })
    {
        // Down and Up are on at full level, so anything a voice produced by itself would show in
        // the output.
        activate({ 0.5f, 0.3f, 1.0f, 1.0f, 0.5f, mode, 1.0f, 1.0f, 0.5f }, 256);
        for (const auto& f : run([](unsigned) { return 0.0f; }, 9600, 256))
            ASSERT_EQ(f[0], 0.0f);
        EXPECT_FALSE(model->GetDividerOutput(0));
    }
}

TEST_F(DeluxeFixture, SteadySineDividesByTwoInBothModes)
{
    for (float mode : { 0.0f, 1.0f })
    {
        // With blocks of one frame the divider can be read after each frame. The Clean Level is 0
        // and the Up voice is off.
        activate({ 0.0f, 0.5f, 1.0f, 0.5f, 0.5f, mode, 0.0f, 0.5f, 0.5f }, 1);
        bool q = false;
        std::vector<unsigned> changes;
        FrameBuffer in(1), out(1);
        for (unsigned i = 0; i < 96000; ++i)
        {
            in[0] = float32x2_k(sine(i, 100.0));
            model->Process(in.data(), nullptr, out.data(), 1, 2);
            if (model->GetDividerOutput(0) != q)
            {
                q = !q;
                // The first 0.2 s are left out, while the detector settles on the tone.
                if (i >= 19200)
                    changes.push_back(i);
            }
        }
        // 100 Hz halved is 50 Hz, which changes state 100 times a second, or 80 times in the
        // remaining 0.8 s. The changes are 96000 / 100 = 960 frames apart, one input period.
        ASSERT_NEAR(changes.size(), 80, 1) << "mode " << mode;
        for (std::size_t k = 1; k < changes.size(); ++k)
            EXPECT_NEAR(changes[k] - changes[k - 1], 960, 2);
    }
}

// The release time is recovered from the coefficient r by solving r^n = 10^-3 for n frames. For
// example, 80 ms is 7680 frames, which corresponds to r of about 0.9991.
TEST_F(DeluxeFixture, FollowerReleaseAdaptsToBassAndTreble)
{
    // Release time from the per-frame coefficient: 60 dB in T ms.
    auto releaseMs = [&] { return -3000.0 / (kFs * std::log10(double(model->GetRelease(0)))); };
    activate({ 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.5f, 0.5f }, 256);
    run([](unsigned i) { return sine(i, 35.0); }, 48000, 256);
    const double bass = releaseMs();
    // Activating again clears the follower, so the treble reading does not start from the bass
    // one.
    activate({ 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.5f, 0.5f }, 256);
    run([](unsigned i) { return sine(i, 400.0); }, 48000, 256);
    const double treble = releaseMs();
    EXPECT_GT(bass, 240.0);
    EXPECT_LE(bass, 269.0);
    EXPECT_GE(treble, 80.0);
    EXPECT_LT(treble, 90.0);
}

TEST_F(DeluxeFixture, BuffersAreReservedInPrepareOnly)
{
    activate({ 0.5f, 0.5f, 1.0f, 0.5f, 0.5f, 1.0f, 1.0f, 0.5f, 0.5f }, 512);
    FrameBuffer in(512, float32x2_k(0.2f)), out(512);
    // Starts after the first activation and the test's own buffers, so only what follows is
    // counted.
    test::ScopedAllocationCheck check;
    model->Process(in.data(), nullptr, out.data(), 512, 2);
    for (unsigned i = 0; i < 9; ++i)
        model->SetParameter(i, 0.7f);
    model->MemoryClear();
    // Shrinking to 256 and growing back to 512 must reuse the storage of the first preparation;
    // releasing it on the way down would force an allocation here.
    model->PrepareToPlay(kFs, 256);
    model->PrepareToPlay(kFs, 512);
    model->Process(in.data(), nullptr, out.data(), 512, 2);
    EXPECT_EQ(check.count(), 0u);
}

TEST_F(DeluxeFixture, RecoversFromNaNAfterClear)
{
    activate({ 0.5f, 0.2f, 1.0f, 0.5f, 0.5f, 1.0f, 1.0f, 0.5f, 0.5f }, 256);
    // All three voices are active, so the NaNs reach the state of each. The output is ignored.
    run([](unsigned) { return NAN; }, 512, 256);
    model->MemoryClear();
    for (const auto& f : run([](unsigned) { return 0.0f; }, 2048, 256))
    {
        ASSERT_EQ(f[0], 0.0f);
        ASSERT_EQ(f[1], 0.0f);
    }
}

namespace {

// Steady-state gain in dB at f of a down filter at setting d.
template <typename Filter>
double filterGainDb(Filter& filter, float d, double f)
{
    // One filter object is measured many times, so the state of the previous measurement is
    // cleared first.
    filter.Clear();
    // Two seconds to settle, then one second to measure, which spans many periods at the
    // frequencies used.
    const int settle = 2 * 96000, measure = 96000;
    double peak = 0.0;
    for (int i = 0; i < settle + measure; ++i)
    {
        // A sine at 0 Hz would be zero throughout, so a constant 1 stands in for it and the
        // settled output is itself the gain.
        const float x = f == 0.0 ? 1.0f : static_cast<float>(std::sin(2.0 * M_PI * f * i / kFs));
        const double y = filter.Process(float32x2_k(x), d)[0];
        if (i >= settle)
            peak = f == 0.0 ? y : std::max(peak, std::fabs(y));
    }
    return 20.0 * std::log10(peak);
}

} // namespace

TEST(SubtavoDeluxeFilters, ModeFilterFigures)
{
    SubtavoDlxSpace::ModeFilter mode;
    // The arguments are 200π and 800π over the rate, the same tan(π f / fs) form as the 7 Hz
    // reference above, here for 200 Hz and 800 Hz.
    mode.Prepare(std::tan(628.31854f / kFs), std::tan(2513.2742f / kFs));
    const double dc = filterGainDb(mode, 0.0f, 0.0);
    // Back from decibels to a plain factor: 1.26 is about 2 dB.
    EXPECT_NEAR(std::pow(10.0, dc / 20.0), 1.26, 0.01);
    struct Case { float d; double cornerHz; };
    for (const Case c : { Case{ 0.0f, 54.0 }, Case{ 0.5f, 137.0 }, Case{ 1.0f, 222.0 } })
    {
        // -3.01 dB is a factor of 1/√2. It is taken relative to the 0 Hz gain because that gain is
        // not 1 in this filter.
        EXPECT_NEAR(filterGainDb(mode, c.d, c.cornerHz) - dc, -3.01, 0.15) << "D " << c.d;
        // No resonant peak: below the corner the gain stays under the 0 Hz gain.
        EXPECT_LT(filterGainDb(mode, c.d, c.cornerHz / 2.0), dc + 0.01) << "D " << c.d;
    }
}

TEST(SubtavoDeluxeFilters, DownToneCorners)
{
    SubtavoDlxSpace::DownTone tone;
    tone.Prepare(kFs);
    // The gain at 0 Hz is 1 here, so the corners below can be checked against -3.01 dB directly,
    // without subtracting a reference.
    EXPECT_NEAR(filterGainDb(tone, 0.5f, 0.0), 0.0, 1e-3);
    struct Case { float d; double cornerHz; };
    for (const Case c : { Case{ 0.0f, 76.0 }, Case{ 1.0f, 150.5 } })
        EXPECT_NEAR(filterGainDb(tone, c.d, c.cornerHz), -3.01, 0.1) << "D " << c.d;
}
