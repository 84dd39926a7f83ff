#include "dsp/DspTestSupport.h"
#include "host/Preamp.h"
#include "host/StompBox.h"

#include <gtest/gtest.h>

#include <functional>

using namespace plumo;

namespace {

// How long a model change silences a steady signal through a stage that is
// switched off (so its output is the faded input), at 128-frame blocks and
// 96 kHz: the longest run of frames below -60 dB of the input.
struct GapCase
{
    const char* stage;
    double limitMs;
    std::function<void(float32x2_k* io, float32x2_k* out, unsigned n)> process;
    std::function<void()> change;
    std::function<bool()> switched;
};

double silentMs(const GapCase& c)
{
    constexpr unsigned n = 128;
    constexpr float level = 0.5f;
    auto block = [&](unsigned& run, unsigned& longest) {
        auto io = test::makeFrames(n, level, level);
        auto out = test::makeFrames(n, -7.0f, -7.0f);
        c.process(io.data(), out.data(), n);
        for (const auto& f : out)
        {
            run = std::fabs(f[0]) < level * 1e-3f ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        return out[n - 1][0];
    };
    unsigned run = 0, longest = 0;
    for (int b = 0; b < 2000; ++b)
        block(run, longest);
    EXPECT_FLOAT_EQ(block(run, longest), level) << c.stage << ": not settled before the change";
    longest = 0;
    c.change();
    float last = 0.0f;
    for (int b = 0; b < 1500; ++b) // 2 s
        last = block(run, longest);
    EXPECT_TRUE(c.switched()) << c.stage;
    EXPECT_FLOAT_EQ(last, level) << c.stage << ": not faded back in";
    return longest * 1000.0 / 96000.0;
}

} // namespace

TEST(SwitchGap, ModelChangeAtShortBlocksIsBrief)
{
    test::ScopedNoDenormals noDenormals;
    StompBox slot;
    slot.Prepare(96000.0f, 128);
    slot.SetParameter(1, 0.0f); // pedal off: the output is the faded input
    Preamp amp;
    amp.SetParameter(1, 0.0f); // amplifier off likewise
    amp.Prepare(96000.0f, 128);
    StompBoxBase* firstPedal = nullptr;
    PreampBase* firstAmp = nullptr;

    const GapCase cases[] = {
        { "pedal slot", 70.0,
          [&](float32x2_k* io, float32x2_k* out, unsigned n) { slot.Process(io, out, io, n, 2); },
          [&] {
              firstPedal = slot.GetActive();
              slot.SetParameter(0, 1.0f);
          },
          [&] { return slot.GetActive() != firstPedal; } },
        { "amplifier selector", 170.0, [&](float32x2_k* io, float32x2_k* out, unsigned n) { amp.Process(io, out, n, 2); },
          [&] {
              firstAmp = amp.GetActive();
              amp.SetParameter(0, 2.0f);
          },
          [&] { return amp.GetActive() != firstAmp; } },
    };
    for (const auto& c : cases)
    {
        const double ms = silentMs(c);
        EXPECT_LE(ms, c.limitMs) << c.stage;
        // The switch block itself is silent, so the gap is never zero.
        EXPECT_GE(ms, 128 * 1000.0 / 96000.0) << c.stage;
    }
}
