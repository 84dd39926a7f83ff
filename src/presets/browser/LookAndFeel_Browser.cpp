/*
 * Draws a scroll bar as a full background, a thin rounded track and, when there is something to
 * scroll, a thumb of the same thickness over it. All sizes derive from the bar's thickness.
 */
#include "presets/browser/LookAndFeel_Browser.h"

#include <algorithm>

namespace plumo::juce_plugin_template {

void LookAndFeel_Browser::drawScrollbar(juce::Graphics& g, juce::ScrollBar& scrollBar, int x, int y, int width,
                                        int height, bool vertical, int thumbStart, int thumbSize, bool, bool)
{
    g.setColour(scrollBar.findColour(juce::ScrollBar::backgroundColourId));
    g.fillRect(x, y, width, height);

    const int t = vertical ? width : height;
    // A third is left free on both sides, plus one pixel each: a bar 15 thick has inset 5, a track
    // 15 - 10 - 2 = 3 wide and corner 2.
    const int inset = t / 3;
    const auto corner = static_cast<float>(t / 6);

    // Clamps at zero, because the subtractions go negative on very small bars.
    const auto rect = [](int rx, int ry, int rw, int rh) {
        return juce::Rectangle<int>(rx, ry, std::max(0, rw), std::max(0, rh)).toFloat();
    };

    g.setColour(scrollBar.findColour(juce::ScrollBar::trackColourId));
    if (vertical)
        g.fillRoundedRectangle(rect(x + inset + 1, 1, width - 2 * inset - 2, height - 2), corner);
    else
        g.fillRoundedRectangle(rect(1, y + inset + 1, width - 2, height - 2 * inset - 2), corner);

    const auto visible = scrollBar.getCurrentRangeSize();
    const auto total = scrollBar.getRangeLimit().getLength();
    // No thumb when the whole content is visible or the range is empty.
    if (visible > 0.0 && visible < total)
    {
        g.setColour(scrollBar.findColour(juce::ScrollBar::thumbColourId));
        if (vertical)
            g.fillRoundedRectangle(rect(x + inset + 1, thumbStart + 1, width - 2 * inset - 2, thumbSize - 2), corner);
        else
            g.fillRoundedRectangle(rect(thumbStart + 1, y + inset + 1, thumbSize - 2, height - 2 * inset - 2), corner);
    }
}

} // namespace plumo::juce_plugin_template
