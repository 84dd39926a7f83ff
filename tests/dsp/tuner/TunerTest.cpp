#include "dsp/DspTestSupport.h"
#include "tuner/Tuner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using namespace plumo;

namespace {

constexpr double kFs = 96000.0;

double cents(double measured, double reference) { return 1200.0 * std::log2(measured / reference); }

std::function<float(std::size_t)> sine(double freq, double peak)
{
    return [=](std::size_t i) { return float(peak * std::sin(2.0 * M_PI * freq * double(i) / kFs + 0.3)); };
}

// Feeds total samples of f through MonoInput() in blocks; calls after(tuner)
// after each block.
void feed(Tuner& t, std::size_t total, unsigned block, const std::function<float(std::size_t)>& f,
          std::size_t start = 0, const std::function<void(const Tuner&)>& after = {})
{
    for (std::size_t done = 0; done < total; done += block)
    {
        const unsigned n = unsigned(std::min<std::size_t>(block, total - done));
        float* m = t.MonoInput();
        for (unsigned i = 0; i < n; ++i)
            m[i] = f(start + done + i);
        t.Feed(n);
        if (after)
            after(t);
    }
}

struct PreparedTuner : Tuner
{
    explicit PreparedTuner(unsigned N)
    {
        Prepare(float(kFs), N);
        Reset();
        SetEnabled(true);
    }
};

} // namespace

TEST(Tuner, LayoutFollowsInternalBlockSize)
{
    const struct
    {
        unsigned N, lags, hop, slots, window, ring;
    } cases[] = {
        { 1024, 1280, 256, 5, 2560, 4096 },  // 48 kHz device, 512 frames: lags 25..1280 (960 Hz to 18.75 Hz)
        { 2048, 1200, 1200, 0, 2400, 4096 }, // single window: lags to 1200 (20 Hz)
        { 64, 1200, 16, 75, 2400, 4096 },
        { 1200, 1200, 1200, 0, 2400, 4096 },
    };
    for (const auto& c : cases)
    {
        Tuner t;
        t.Prepare(96000.0f, c.N);
        EXPECT_EQ(t.GetRate(), 24000.0f);
        EXPECT_EQ(t.GetMinLag(), 24u);
        EXPECT_EQ(t.GetNumLags(), c.lags) << c.N;
        EXPECT_EQ(t.GetHop(), c.hop) << c.N;
        EXPECT_EQ(t.GetNumSlots(), c.slots) << c.N;
        EXPECT_EQ(t.GetWindowLength(), c.window) << c.N;
        EXPECT_EQ(t.GetRingSize(), c.ring) << c.N;
    }
    const auto& h = Tuner::DecimationTaps();
    double sum = 0;
    for (std::size_t i = 0; i < 64; ++i)
    {
        EXPECT_EQ(h[i], h[63 - i]);
        sum += h[i];
    }
    EXPECT_NEAR(sum, 1.0, 1e-5);
}

// After a reset nothing is shown; the median of three starts from zeros, so
// the first update still shows nothing and the second already shows the note.
TEST(Tuner, StartsWithoutPitchAndShowsNoteFromSecondUpdate)
{
    test::ScopedNoDenormals nd;
    PreparedTuner t(2048); // one update per 1200 decimated samples
    EXPECT_EQ(t.GetPeriod(), -1.0f);
    EXPECT_EQ(t.getTunerFrequency(), 0.0f);

    std::vector<float> periods;
    feed(t, std::size_t(kFs), 2048, sine(110.0, 0.5), 0, [&](const Tuner& tu) {
        if (periods.empty() || periods.back() != tu.GetPeriod())
            periods.push_back(tu.GetPeriod());
    });
    ASSERT_GE(periods.size(), 3u);
    EXPECT_EQ(periods[0], -1.0f);
    EXPECT_EQ(periods[1], 0.0f);
    EXPECT_NEAR(periods[2], 24000.0 / 110.0, 0.1);
    EXPECT_LT(std::fabs(cents(t.getTunerFrequency(), 110.0)), 1.0);

    t.Reset();
    EXPECT_EQ(t.GetPeriod(), -1.0f);
    EXPECT_EQ(t.getTunerFrequency(), 0.0f);
}

// The period is found whatever the level: a loud note's first dip is as
// valid as a quiet one's (a fixed stop level read these as 22 Hz and 44 Hz).
TEST(Tuner, ReadsNotesAtAnyLevel)
{
    test::ScopedNoDenormals nd;
    for (unsigned N : { 1024u, 2048u })
        for (double freq : { 30.87, 110.0, 311.13, 400.0 })
            for (double peak : { 0.01, 0.3, 0.5, 1.0, 2.0 })
            {
                PreparedTuner t(N);
                feed(t, std::size_t(0.6 * kFs), N, sine(freq, peak));
                const float f = t.getTunerFrequency();
                ASSERT_GT(f, 0.0f) << N << " " << freq << " Hz at " << peak;
                EXPECT_LT(std::fabs(cents(f, freq)), 3.0) << N << " " << freq << " Hz at " << peak << ": " << f;
            }
}

// Below the level gate nothing is shown (never the 960 Hz of the shortest
// lag), and a note that stops gives way to no pitch at the next update.
TEST(Tuner, NoPitchBelowGate)
{
    test::ScopedNoDenormals nd;
    unsigned seed = 1;
    const auto hiss = [&seed](std::size_t) {
        seed = seed * 1664525u + 1013904223u;
        return 3e-5f * (float(seed >> 8) / float(1u << 24) - 0.5f);
    };
    const std::function<float(std::size_t)> quiet[] = {
        [](std::size_t) { return 0.0f; },
        hiss,
        sine(50.0, 1e-3), // hum at -60 dB
    };
    for (unsigned N : { 1024u, 2048u })
        for (const auto& f : quiet)
        {
            PreparedTuner t(N);
            bool shown = false;
            feed(t, std::size_t(kFs), N, f, 0, [&](const Tuner& tu) { shown = shown || tu.GetPeriod() > 0.0f; });
            EXPECT_FALSE(shown) << N;
            EXPECT_EQ(t.GetPeriod(), 0.0f) << N;
        }

    PreparedTuner t(1024);
    feed(t, std::size_t(0.5 * kFs), 1024, sine(55.0, 0.5));
    EXPECT_LT(std::fabs(cents(t.getTunerFrequency(), 55.0)), 1.0);
    feed(t, std::size_t(0.2 * kFs), 1024, [](std::size_t) { return 0.0f; });
    EXPECT_EQ(t.getTunerFrequency(), 0.0f);
}

// Blocks longer than the prepared size, or whose decimated samples outnumber
// the window, lose nothing: the readings equal those of short blocks.
TEST(Tuner, LongBlocksLoseNoSamples)
{
    test::ScopedNoDenormals nd;
    const auto note = sine(41.2, 0.4);
    const std::size_t total = std::size_t(1.5 * kFs);
    std::vector<float> x(total);
    for (std::size_t i = 0; i < total; ++i)
        x[i] = note(i);

    PreparedTuner small(16384);
    feed(small, total, 1000, note);

    PreparedTuner big(16384); // 4096 decimated samples per block against a window of 2400
    for (std::size_t done = 0; done < total; done += 16384)
        big.Feed(x.data() + done, unsigned(std::min<std::size_t>(16384, total - done)));

    PreparedTuner longer(1024); // blocks of several prepared sizes, taken in pieces
    for (std::size_t done = 0; done < total; done += 5000)
        longer.Feed(x.data() + done, unsigned(std::min<std::size_t>(5000, total - done)));
    PreparedTuner reference(1024);
    feed(reference, total, 1024, note);

    EXPECT_LT(std::fabs(cents(small.getTunerFrequency(), 41.2)), 1.0);
    EXPECT_EQ(big.GetPeriod(), small.GetPeriod());
    EXPECT_LT(std::fabs(cents(longer.getTunerFrequency(), 41.2)), 1.0);
    EXPECT_LT(std::fabs(longer.GetPeriod() - reference.GetPeriod()), 0.05f);
}

// A burst of NaN, infinite or absurd samples does not leave the tuner stuck:
// the note after it is read again, and silence after that shows nothing.
TEST(Tuner, RecoversFromNonFiniteInput)
{
    test::ScopedNoDenormals nd;
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f })
        for (unsigned N : { 1024u, 2048u })
        {
            PreparedTuner t(N);
            feed(t, std::size_t(0.3 * kFs), N, sine(73.4, 0.5));
            feed(t, 4096, N, [bad](std::size_t i) { return i % 3 == 0 ? bad : 0.1f; });
            feed(t, std::size_t(0.6 * kFs), N, sine(73.4, 0.5));
            EXPECT_LT(std::fabs(cents(t.getTunerFrequency(), 73.4)), 1.0) << bad << " " << N;
            feed(t, std::size_t(0.4 * kFs), N, [](std::size_t) { return 0.0f; });
            EXPECT_EQ(t.getTunerFrequency(), 0.0f) << bad << " " << N;
        }
}

TEST(Tuner, FeedDoesNotAllocate)
{
    test::ScopedNoDenormals nd;
    for (unsigned N : { 64u, 1024u, 2048u })
    {
        PreparedTuner t(N);
        std::vector<float> x(3 * N + 5, 0.25f);
        test::ScopedAllocationCheck check;
        feed(t, std::size_t(0.3 * kFs), N, sine(98.0, 0.3));
        t.Feed(x.data(), unsigned(x.size()));
        EXPECT_EQ(check.count(), 0u) << N;
    }
}
