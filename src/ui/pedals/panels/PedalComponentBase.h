#pragma once

#include "ui/pedals/PedalBoardParts.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace plumo::quillon_plugin::ui {

// Everything that stands on the pedal board: the pedal panels and the empty
// slot. Takes clicks only inside a rectangle given as fractions of its size,
// shows the dragging hand, and carries the two pictures the overview strip
// shows for it (onIcon, offIcon).
class PedalComponentBase : public juce::Component, public PedalStripIcons
{
public:
    PedalComponentBase();
    ~PedalComponentBase() override;

    // Called on a mouse-up of a press that began on the component itself.
    void mouseUp(const juce::MouseEvent& e) override;
    // Outside the clickable rectangle nothing (not even a child) is hit.
    bool hitTest(int x, int y) override;

    // The clickable rectangle in whole pixels for the current size.
    juce::Rectangle<int> clickableArea() const;

    std::function<void()> onClick;
    // x1, y1, x2, y2 as fractions of width and height.
    struct HitRectangle
    {
        float x1 = 0.0f, y1 = 0.0f, x2 = 1.0f, y2 = 1.0f;
    } hitRectangle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PedalComponentBase)
};

} // namespace plumo::quillon_plugin::ui
