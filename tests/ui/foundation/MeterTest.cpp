/*
 * Tests two kinds of level display by stepping them by hand and reading pixels or levels back. The
 * dotted master meters take the peaks the processor stores and reset them to zero; the pedal
 * meters get a status through an attachment, which takes a higher value at once and otherwise
 * falls by a fixed amount a step. The rigs stop automatic updates first, since an extra step would
 * shift the decay counts. Some tests set the peaks or status directly, others play audio through
 * the processor.
 */
#include "kit/UiKit.h"
#include "ui/foundation/controls/LevelMeters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plumo::juce_plugin_template;
using namespace plumo::quillon_plugin::ui;
using plumo::quillon_plugin::DspProcessor;
using plumo::uitest::pixel;
using plumo::uitest::pump;
using plumo::uitest::snap;

namespace
{

enum class Dot
{
    white,
    green,
    red,
    other
};

// Paints the meter as it is now and matches exact colours, so a blended pixel gives other and
// fails the comparison.
Dot dotOf(DottedMasterLevelMeter& meter)
{
    const auto c = pixel(snap(meter), 1, 11); // the dot's centre in 3 x 24
    if (c == juce::Colours::white)
        return Dot::white;
    if (c == juce::Colour(DottedMasterLevelMeter::greenColour))
        return Dot::green;
    if (c == juce::Colour(DottedMasterLevelMeter::redColour))
        return Dot::red;
    return Dot::other;
}

// A header of the two dots, shown on the desktop.
struct Header
{
    // Declared first so that it is destroyed last: both meters are built on its processor.
    plumo::uitest::UiFixture fixture;
    juce::Component header;
    DottedMasterLevelMeter in{*fixture.processor, MasterLevelMeter::input, 2};
    DottedMasterLevelMeter out{*fixture.processor, MasterLevelMeter::output, 2};
    std::unique_ptr<plumo::uitest::OnDesktop> shown;
    Header()
    {
        header.addAndMakeVisible(in);
        header.addAndMakeVisible(out);
        in.setBounds(10, 10, 3, 24);
        out.setBounds(20, 10, 3, 24);
        in.setFollowsDisplay(false); // the test steps them
        out.setFollowsDisplay(false);
        shown = std::make_unique<plumo::uitest::OnDesktop>(header, juce::Rectangle<int>(100, 100, 40, 40));
    }
};

// Blocks of a tone (amplitude a) on the first input through the processor.
void play(PluginProcessor& p, float amplitude, int blocks)
{
    juce::AudioBuffer<float> buffer(2, 480);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        // The phase runs on across the blocks of one call. A block of 480 samples at 48000 Hz
        // holds 1.1 periods of 110 Hz, so each block reaches nearly the full amplitude.
        for (int i = 0; i < 480; ++i)
            buffer.setSample(0, i, amplitude * (float)std::sin(2.0 * M_PI * 110.0 * (b * 480 + i) / 48000.0));
        buffer.clear(1, 0, 480);
        p.processBlock(buffer, midi);
    }
}

} // namespace

TEST(DottedMasterLevelMeter, RedThenGreenThenWhiteAsAPeakDecays)
{
    Header rig;
    rig.fixture.processor->inputPeakLevels[0] = 1.0f;
    std::vector<Dot> seen;
    for (int tick = 0; tick <= 34; ++tick)
    {
        rig.in.step();
        seen.push_back(dotOf(rig.in));
    }
    // The peak is stored once, so the later steps only decay. A factor of 0.92 a step would fit:
    // 0.92^4 = 0.716 is above the red line near 0.7079 and 0.92^5 = 0.659 below it; 0.92^33 =
    // 0.0638 is above the green line near 0.0631 and 0.92^34 = 0.0587 below it.
    for (int tick = 0; tick <= 34; ++tick)
        EXPECT_EQ(seen[(size_t)tick], tick <= 4 ? Dot::red : tick <= 33 ? Dot::green : Dot::white) << "tick " << tick;
    EXPECT_EQ(rig.fixture.processor->inputPeakLevels[0].load(), 0.0f); // taken

    // The thresholds themselves are the colour below them.
    struct Case
    {
        float peak;
        Dot dot;
    } cases[] = {{0.7079f, Dot::green}, {0.70791f, Dot::red}, {0.0631f, Dot::white}, {0.0632f, Dot::green}};
    for (const auto& c : cases)
    {
        // A new meter for each case, because a used one would still hold the decaying level of the
        // case before: 0.0631 after 0.70791 would show green.
        DottedMasterLevelMeter fresh(*rig.fixture.processor, MasterLevelMeter::output, 2);
        rig.header.addAndMakeVisible(fresh);
        fresh.setBounds(30, 10, 3, 24);
        rig.fixture.processor->outputPeakLevels[1] = c.peak; // either channel counts
        fresh.step();
        EXPECT_EQ(dotOf(fresh), c.dot) << c.peak;
    }
}

TEST(DottedMasterLevelMeter, FollowsThePeaksOfPlayedAudio)
{
    Header rig;
    auto& p = *rig.fixture.processor;
    p.prepareToPlay(48000.0, 480);

    play(p, 0.9f, 4);
    rig.in.step();
    EXPECT_EQ(dotOf(rig.in), Dot::red);

    // A hidden meter leaves the peaks to accumulate.
    rig.in.setVisible(false);
    play(p, 0.2f, 30);
    rig.in.step();
    EXPECT_GT(p.inputPeakLevels[0].load(), 0.15f);
    rig.in.setVisible(true);

    for (int tick = 0; tick < 8; ++tick) // 0.9 falls below the red line, 0.2 holds it up
    {
        play(p, 0.2f, 1);
        rig.in.step();
    }
    EXPECT_EQ(dotOf(rig.in), Dot::green);

    for (int tick = 0; tick < 40; ++tick)
    {
        play(p, 0.0f, 1);
        rig.in.step();
    }
    EXPECT_EQ(dotOf(rig.in), Dot::white);
    p.releaseResources();
}

namespace
{

// A pedal meter shown on the desktop with a status the test sets.
template <typename Meter> struct ShownMeter
{
    plumo::uitest::UiFixture fixture;
    juce::Component panel;
    Meter meter{*fixture.processor, 0};
    float status = 0.0f;
    std::unique_ptr<plumo::uitest::OnDesktop> shown;

    explicit ShownMeter(juce::Rectangle<int> bounds)
    {
        // Set before switchOn, since polling could already read the status there. The lambda keeps
        // this, so the rig must stay where it was built.
        meter.attachment.readStatus = [this](unsigned, unsigned) { return status; };
        panel.addAndMakeVisible(meter);
        meter.setBounds(bounds);
        shown = std::make_unique<plumo::uitest::OnDesktop>(panel, juce::Rectangle<int>(100, 100, 300, 160));
        switchOn();
    }
    void switchOn()
    {
        // Going through false, with a pump after each assignment, makes the true a real change
        // even when the meter is already on; the change is what clears the level.
        meter.attachment.switchValue = false;
        pump(10);
        meter.attachment.switchValue = true;
        pump(10);
        meter.attachment.stopPolling(); // the test ticks
    }
    void tickWith(float s)
    {
        status = s;
        meter.attachment.step();
    }
};

} // namespace

TEST(LevelMeterAttachment, HoldsPeaksAndFallsBy96UnitsASecond)
{
    ShownMeter<StompLevelMeter> rig({10, 10, 20, 100});
    rig.tickWith(10.0f);
    EXPECT_FLOAT_EQ(rig.meter.attachment.getLevel(), 10.0f);
    rig.tickWith(0.0f);
    EXPECT_NEAR(rig.meter.attachment.getLevel(), 8.464f, 1e-4f);
    // Five more steps leave 10 - 6 x 1.536 = 0.784; the seventh would give -0.752 and stops at 0.
    for (int tick = 2; tick <= 6; ++tick)
        rig.tickWith(0.0f);
    EXPECT_GT(rig.meter.attachment.getLevel(), 0.0f);
    rig.tickWith(0.0f);
    EXPECT_EQ(rig.meter.attachment.getLevel(), 0.0f);
    rig.tickWith(3.0f); // a higher status is taken at once
    EXPECT_FLOAT_EQ(rig.meter.attachment.getLevel(), 3.0f);

    rig.meter.attachment.switchValue = false;
    pump(10);
    EXPECT_EQ(rig.meter.attachment.getLevel(), 0.0f);
    EXPECT_FALSE(rig.meter.attachment.isPolling());
    rig.tickWith(5.0f);
    // The status is still 5 here, so a level of 0 also needs the short pump to end before a poll
    // reads it.
    rig.switchOn(); // every switch clears the level
    EXPECT_EQ(rig.meter.attachment.getLevel(), 0.0f);
}

TEST(StompLevelMeter, BarFillsItsShareOfTheTrackFromTheTop)
{
    ShownMeter<StompLevelMeter> rig({10, 10, 20, 100});
    const juce::Colour fill(0xffffd33f);
    rig.meter.fillColour = fill;
    rig.tickWith(25.0f); // half of the 96-high track: rows 2 to 49
    auto picture = snap(rig.meter);
    EXPECT_EQ(pixel(picture, 10, 20), fill);
    EXPECT_EQ(pixel(picture, 10, 47), fill);
    EXPECT_NE(pixel(picture, 10, 53), fill);
    EXPECT_NE(pixel(picture, 10, 90), fill);

    rig.tickWith(60.0f);
    picture = snap(rig.meter);
    EXPECT_EQ(pixel(picture, 10, 90), fill);
}

TEST(DlxStompLevelMeter, LampsLightFromTheRightByThreshold)
{
    ShownMeter<DlxStompLevelMeter> rig({10, 10, 244, 46});
    auto litLamps = [&]
    {
        const auto picture = snap(rig.meter);
        juce::String lit;
        for (int i = 0; i < 10; ++i)
        {
            // The coloured rim of a lit bead; the dark bead is dark there.
            const auto c = pixel(picture, 1 + 22 * i + 21 + 5, 22);
            // Yellow is red and green together, so both are tested before either alone; "?" marks
            // a bright pixel of no expected colour.
            const bool red = c.getRed() > 200, green = c.getGreen() > 200;
            lit << (c.getBrightness() < 0.5f ? "." : red && green ? "y" : red ? "r" : green ? "g" : "?");
        }
        return lit;
    };
    struct Case
    {
        float level;
        const char* lamps;
    } cases[] = {{4.5f, ".....ggggg"}, {0.0005f, ".........."}, {20.0f, "rryyyggggg"}, {11.0f, "..yyyggggg"}};
    for (const auto& c : cases)
    {
        // Clears the held level: after 4.5, a step with 0.0005 would fall only to 2.964 and not
        // show the level under test.
        rig.switchOn();
        rig.tickWith(c.level);
        EXPECT_EQ(litLamps(), c.lamps) << c.level;
    }
}

TEST(StompLevelMeter, FollowsACompressorPlayedThroughTheProcessor)
{
    plumo::uitest::UiFixture fixture;
    auto& p = *fixture.processor;
    p.prepareToPlay(48000.0, 480);
    auto set = [&p](unsigned index, float value)
    {
        auto* parameter = p.apvtsManager->getProgramParameterByIndex(index);
        ASSERT_NE(parameter, nullptr) << index;
        parameter->setValueNotifyingHost(parameter->convertTo0to1(value));
    };
    set(DspProcessor::kFirstPedal, 3.0f); // the first slot holds the WN260 compressor
    set(DspProcessor::kFirstPedal + 1, 1.0f);
    set(DspProcessor::kAllPedalsOn, 1.0f);
    set(DspProcessor::kNumberOfPedals, 1.0f);
    pump(100);

    juce::Component panel;
    StompLevelMeter meter(p, 0);
    panel.addAndMakeVisible(meter);
    meter.setBounds(10, 10, 20, 100);
    plumo::uitest::OnDesktop shown(panel, {100, 100, 100, 150});
    meter.attachment.switchValue = true;
    pump(20);
    meter.attachment.stopPolling();

    std::vector<float> levels;
    for (int tick = 0; tick < 40; ++tick)
    {
        // Two blocks are 20 ms of audio, while one step of the display stands for 1.536 / 96 = 16
        // ms; the fall is counted in steps, not in audio time.
        play(p, tick < 20 ? 0.9f : 0.0f, 2);
        meter.attachment.step();
        levels.push_back(meter.attachment.getLevel());
    }
    // Loud: a reduction of tens of units. Silence: the compressor lets go at
    // once and the display falls 1.536 a tick (96 a second) down to it.
    EXPECT_GT(levels[19], 10.0f);
    // Ends once the level is 2 or less, since a level under 1.536 reaches 0 by less than a full
    // step.
    for (size_t i = 20; i < levels.size() && levels[i - 1] > 2.0f; ++i)
        EXPECT_NEAR(levels[i], levels[i - 1] - 1.536f, 1e-3f) << "tick " << i;
    // Twenty silent steps lower the level by at most 30.72, so this also needs the last loud level
    // to be below 31.72.
    EXPECT_LT(levels.back(), 1.0f);
    p.releaseResources();
}
