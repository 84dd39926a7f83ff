#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plumo::quillon_plugin::ui {

// The user impulse response's file name, printed across the slanted front of
// the pictured cabinet: the name is drawn once with a drop shadow, warped by a
// fixed perspective with bicubic sampling, and the finished picture is what
// the label paints (at 0.6 scale, its bottom at y 30).
class PerspectiveLabel : public juce::Component
{
public:
    PerspectiveLabel();

    void paint(juce::Graphics& g) override;

    // The shown name of a path: after the last "/", before the last ".".
    static juce::String nameFromPath(const juce::String& path);

    // Renders the name unless it is the one shown already; true when it
    // rendered. The label is not repainted here.
    bool showName(const juce::String& name);

    // The warped picture of a name (null for the empty name), and the warp
    // of a picture of text.
    static juce::Image renderName(const juce::String& name);
    static juce::Image warp(const juce::Image& textImage);

    // One channel (0 red, 1 green, 2 blue, 3 alpha, not premultiplied) of the
    // image at a fractional point, by cubic convolution over the 4 x 4
    // neighbourhood; points outside take the nearest edge pixels. An integer
    // 0-255 as a float.
    static float interpolateChannel(const juce::Image& image, int channel, float x, float y);

    const juce::String& getDisplayedName() const noexcept { return displayedName; }
    const juce::Image& getWarpedImage() const noexcept { return warpedImage; }

private:
    juce::String displayedName;
    juce::Image warpedImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PerspectiveLabel)
};

} // namespace plumo::quillon_plugin::ui
