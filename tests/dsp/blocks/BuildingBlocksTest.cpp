/*
 * Checks small DSP pieces one at a time: filters by feeding them a step or a sine and reading lane
 * 0, control laws by comparing them with their formulas, and parameter texts by tables of value
 * and string. Each test builds its own objects and shares no state with the others, so they can
 * run in any order.
 */
#include "blocks/DcBlocker.h"
#include "blocks/DspLaws.h"
#include "dsp/DspTestSupport.h"
#include "blocks/InputLowPass.h"
#include "host/ParamDescription.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plumo;

// From cleared state the first output of a step is the input times k. With a constant input only
// the pole is left, so each later frame is the previous one times p.
TEST(DcBlocker, PassesAStepForOneFrameThenDecaysByThePole)
{
    DcBlocker dc;
    dc.Design(7.0, 96000.0);
    dc.Clear();
    const float32x2_k one(1.0f, -1.0f);
    const float32x2_k y0 = dc.Process(one);
    EXPECT_EQ(y0[0], dc.k);
    EXPECT_EQ(y0[1], -dc.k);
    float prev = y0[0];
    for (int i = 0; i < 5; ++i)
    {
        const float y = dc.Process(one)[0];
        EXPECT_NEAR(y, prev * dc.p, 1e-6f);
        prev = y;
    }
    // A corner above half the rate is designed as half the rate.
    DcBlocker atNyquist;
    atNyquist.Design(48000.0, 96000.0);
    dc.Design(60000.0, 96000.0);
    EXPECT_EQ(dc.p, atNyquist.p);
    EXPECT_EQ(dc.k, atNyquist.k);
}

TEST(InputLowPass, UnityAtDcMinus3dBAt22kHz)
{
    // Only the second half second is searched for the peak, so the start-up transient doesn't
    // count. Sampling can miss the true peak slightly: at 22 kHz the phases lie 7.5 degrees apart,
    // at worst 3.75 degrees off, which costs about 0.02 dB and stays inside the 0.1 dB tolerance.
    auto gainAt = [](double f) {
        InputLowPass lp;
        double peak = 0.0;
        const int n = 96000;
        for (int i = 0; i < n; ++i)
        {
            const float x = static_cast<float>(std::sin(2.0 * M_PI * f * i / 96000.0));
            const float y = lp.Process(float32x2_k(x))[0];
            if (i > n / 2)
                peak = std::max(peak, double(std::fabs(y)));
        }
        return 20.0 * std::log10(peak);
    };
    InputLowPass dcTest;
    float y = 0.0f;
    for (int i = 0; i < 2000; ++i)
        y = dcTest.Process(float32x2_k(1.0f))[0];
    EXPECT_NEAR(y, 1.0f, 1e-5f);
    EXPECT_NEAR(gainAt(22000.0), -3.01, 0.1);
    EXPECT_NEAR(gainAt(1000.0), 0.0, 0.01);
}

TEST(DspLaws, PotClampAndConversions)
{
    EXPECT_EQ(clampPot(0.0f), 0.0001f);
    EXPECT_EQ(clampPot(1.0f), 0.9999f);
    EXPECT_EQ(clampPot(0.5f), 0.5f);
    // 10 ms at 96 kHz: -60 dB after 960 frames.
    EXPECT_NEAR(std::pow(decayFactorForTime(10.0f, 96000.0f), 960.0f), 0.001f, 1e-5f);
    EXPECT_FLOAT_EQ(decayFactorForConstant(300.0f, 96000.0f), decayFactorForTime(10.0f, 96000.0f));
    // 37699.113 / 96000 is pi / 8, so both sides are about 0.4142.
    EXPECT_NEAR(integratorGain(37699.113f, 96000.0f), std::tan(M_PI * 12000.0 / 96000.0), 1e-6);
}

TEST(ParamTexts, TableFunctions)
{
    using namespace plumo::juce_plugin_template;
    using plumo::quillon_plugin::masterLevelFloatFunc;
    using plumo::quillon_plugin::masterLevelStrFunc;
    struct TextCase { std::string (*fn)(float, int); float v; const char* text; };
    // The pedal and master texts round to the nearest step, while the on/off text truncates, so
    // 1.9 is still On. The master range is limited to 1..127 around 64: 65 gives (65 - 64) * 24 /
    // 63 = 0.38, shown as 0.4.
    const TextCase cases[] = {
        { pedalTypeString, 11.4f, "HVN Compressor DLX" }, { pedalTypeString, 11.6f, "Reserved1" },
        { pedalTypeString, -1.0f, "Invalid" },            { pedalTypeString, 33.0f, "Reserved22" },
        { pedalTypeString, 34.0f, "Invalid" },            { pedalTypeString, 0.0f, "Blank" },
        { offOnStrFunc, 1.9f, "On" },                     { offOnStrFunc, 2.0f, "INVALID" },
        { offOnStrFunc, -0.5f, "Off" },                   { offOnStrFunc, 0.9f, "Off" },
        { levelDbStrFunc, -36.05f, "-inf dB" },           { levelDbStrFunc, -6.0f, "-6.0 dB" },
        { levelDbStrFunc, -36.0f, "-36.0 dB" },           { levelDbStrFunc, NAN, "-inf dB" },
        { floatStrFunc, 0.5f, "0.50" },                   { floatStrFunc, 1.0f, "1.00" },
        { masterLevelStrFunc, 63.5f, "0.0" },             { masterLevelStrFunc, 200.0f, "24.0" },
        { masterLevelStrFunc, 64.0f, "0.0" },             { masterLevelStrFunc, 127.0f, "24.0" },
        { masterLevelStrFunc, 0.0f, "-24.0" },            { masterLevelStrFunc, 1.0f, "-24.0" },
        { masterLevelStrFunc, 65.0f, "0.4" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.fn(c.v, 0), c.text) << c.v;

    // The inverse direction: text without a number counts as 0 dB. 6 dB gives 64 + 6 * 63 / 24 =
    // 79.75, rounded to 80.
    EXPECT_EQ(masterLevelFloatFunc("abc"), 64.0f);
    EXPECT_EQ(masterLevelFloatFunc("0"), 64.0f);
    EXPECT_EQ(masterLevelFloatFunc("-24"), 1.0f);
    EXPECT_EQ(masterLevelFloatFunc("6"), 80.0f);
    EXPECT_EQ(masterLevelFloatFunc("6.0 dB"), 80.0f);
}
