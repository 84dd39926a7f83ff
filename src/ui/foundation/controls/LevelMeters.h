#pragma once

#include "ui/foundation/ShownCheck.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace plumo::juce_plugin_template
{

class PluginProcessor;

// A master meter of the header: at every frame of its window (about every
// 16 ms), while showing, takes (and clears) the processor's input or output
// peak of each channel and keeps a level that follows a peak at once and falls
// by the factor 0.92 each 16 ms. Repaints only when what it draws changes.
class MasterLevelMeter : public juce::Component
{
public:
    enum eMeterSource
    {
        input = 0,
        output = 1,
    };

    MasterLevelMeter(PluginProcessor& processor, eMeterSource source, unsigned int numChannels);
    ~MasterLevelMeter() override;

    void paint(juce::Graphics&) override {}

    // One 16 ms step, as the window's frames make them.
    void step();
    // Whether the window's frames step the meter (on from the start); tests
    // turn it off and step it themselves.
    void setFollowsDisplay(bool follow);

    const std::vector<float>& getLevels() const noexcept { return levels; }

protected:
    // A number that differs whenever the levels would be drawn differently:
    // the meter repaints only when it changes. Silence is 0.
    virtual int lookOf(const std::vector<float>& newLevels) const;

    void advance(float decay);

    static constexpr double kTickMs = 16.0;
    PluginProcessor& processor;
    std::vector<float> levels;
    int shownLook = 0;
    std::unique_ptr<juce::VBlankAttachment> vblank;
    double lastFrameMs = 0.0;
    plumo::ui::ShownCheck shown;
    eMeterSource source;
    unsigned int numChannels;
};

// The header's dot: white, green above -24 dBFS, red above -3 dBFS.
class DottedMasterLevelMeter : public MasterLevelMeter
{
public:
    using MasterLevelMeter::MasterLevelMeter;
    ~DottedMasterLevelMeter() override;

    void paint(juce::Graphics& g) override;

    static constexpr juce::uint32 redColour = 0xffff5858;
    static constexpr juce::uint32 greenColour = 0xff58ff58;

protected:
    int lookOf(const std::vector<float>& newLevels) const override;
};

} // namespace plumo::juce_plugin_template

namespace plumo::quillon_plugin::ui
{

// The level source of a pedal meter: while its switch is on and the meter is on
// screen it polls, at each frame of its window (about every 16 ms), the status
// that the pedal at its board position reports, holding peaks and falling by
// 96 units a second, never below 0.
class LevelMeterAttachment : private juce::Value::Listener, private juce::ComponentMovementWatcher
{
public:
    LevelMeterAttachment(juce_plugin_template::PluginProcessor& processor, juce::Component& meter, int boardPosition,
                         int statusChannel);
    ~LevelMeterAttachment() override;

    // One 16 ms step, as the window's frames make them.
    void step();
    bool isPolling() const noexcept { return frames != nullptr; }
    // Tests step the meter themselves: the frames stop until the switch or
    // the meter's visibility changes again.
    void stopPolling() { frames = nullptr; }

    float getLevel() const noexcept { return level; }

    // The pedal's on state, written by the owning panel.
    juce::Value switchValue;

    // Reads a slot's status; the processor's DSP unless replaced.
    std::function<float(unsigned slot, unsigned channel)> readStatus;

    static constexpr int kPeriodMs = 16;
    const float rangeMinimum = -50.0f;
    const float rangeMaximum = 0.0f;

private:
    void valueChanged(juce::Value& v) override;
    void componentMovedOrResized(bool, bool) override {}
    void componentPeerChanged() override;
    void componentVisibilityChanged() override;
    void updatePolling();
    void advance(float elapsedMs);

    std::unique_ptr<juce::VBlankAttachment> frames;
    double lastFrameMs = 0.0;
    plumo::ui::ShownCheck shown;

    juce_plugin_template::PluginProcessor& processor;
    juce::Component& meter;
    float level = -100.0f;
    int boardPosition;
    int statusChannel;
};

// The bar meter of the single compressors.
class StompLevelMeter : public juce::Component
{
public:
    StompLevelMeter(juce_plugin_template::PluginProcessor& processor, int boardPosition);
    ~StompLevelMeter() override;

    void paint(juce::Graphics& g) override;

    LevelMeterAttachment attachment;
    // 0: the bar grows up from the bottom; 1: down from the top; other: none.
    int fillDirection = 1;
    juce::Colour backgroundColour{0xff3d3d3d};
    juce::Colour trackColour{0xcc000000};
    juce::Colour fillColour{0xffffffff};
    juce::Colour shadowColour{0xff000000};
};

// The row of ten lamps of the deluxe compressor; it lights from the right as
// the level rises.
class DlxStompLevelMeter : public juce::Component
{
public:
    DlxStompLevelMeter(juce_plugin_template::PluginProcessor& processor, int boardPosition);
    ~DlxStompLevelMeter() override;

    void paint(juce::Graphics& g) override;

    // The level from which lamp i (0 = leftmost) is lit.
    static float thresholdOf(int lamp);

    LevelMeterAttachment attachment;
    juce::Image offLamp, greenLamp, yellowLamp, redLamp;
};

} // namespace plumo::quillon_plugin::ui
