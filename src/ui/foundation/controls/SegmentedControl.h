#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plumo::quillon_plugin::ui {

// One text segment of a segmented control.
class SegmentedButton : public juce::Button
{
public:
    enum SegmentPosition
    {
        first = 0,  // left corners rounded
        last = 1,   // right corners rounded
        middle = 2, // no corner rounded
    };

    SegmentedButton(const std::string& text, const SegmentPosition& position);
    ~SegmentedButton() override;

    void resized() override {}

    juce::String label;
    SegmentPosition position;

protected:
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
};

// A row of joined segments of equal width. It keeps no selection: the owner
// shows one through the segments' toggle states, and hears every click.
class SegmentedControl : public juce::Component
{
public:
    explicit SegmentedControl(const std::vector<std::string>& labels);
    ~SegmentedControl() override;

    void resized() override;

    std::function<void(int)> onChange;
    std::vector<std::unique_ptr<SegmentedButton>> segments;
};

// A button that draws only a violet frame, when on or hovered, and reports
// double clicks.
class SelectionIndicateButton : public juce::Button
{
public:
    SelectionIndicateButton();
    ~SelectionIndicateButton() override;

    void mouseDoubleClick(const juce::MouseEvent&) override;
    void resized() override {}

    std::function<void()> onDoubleClick;
    juce::BorderSize<float> frameBorder; // grows the frame beyond its inset

protected:
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
};

} // namespace plumo::quillon_plugin::ui

namespace plumo::juce_plugin_template::ui {

// A component that paints with a function given by its owner.
class LambdaPaintComponent : public juce::Component
{
public:
    LambdaPaintComponent() = default;
    ~LambdaPaintComponent() override;

    void paint(juce::Graphics& g) override;

    std::function<void(juce::Graphics&)> paintFunction;
};

} // namespace plumo::juce_plugin_template::ui
