#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plumo::juce_plugin_template {

// The look of the browser's two left lists: thin rounded scroll bars whose
// drawing does not change under the mouse.
class LookAndFeel_Browser : public juce::LookAndFeel_V4
{
public:
    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& scrollBar, int x, int y, int width, int height,
                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                       bool isMouseDown) override;
};

} // namespace plumo::juce_plugin_template
