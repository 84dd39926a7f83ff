#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace plumo::ui {

// Watches where the pointer is over a component for controls that show only
// while it hovers an inner area. It looks every 15 ms while the pointer is over
// the component (any move or entry over it or its children wakes it), and for
// a second after the component arrives on screen, since a pointer that is
// already there sends no move. Otherwise it rests, so a window at rest pays
// nothing for it.
class HoverPoll : private juce::Timer, private juce::MouseListener, private juce::ComponentListener
{
public:
    // `update` gets the pointer in the component's coordinates (or nothing
    // while the component is not on screen) and shows or hides what it owns.
    HoverPoll(juce::Component& owner, std::function<void(std::optional<juce::Point<int>>)> update);
    ~HoverPoll() override;

    // Looks again now and for the next second.
    void wake();

private:
    void timerCallback() override;
    void mouseEnter(const juce::MouseEvent&) override { wake(); }
    void mouseMove(const juce::MouseEvent&) override { wake(); }
    void componentVisibilityChanged(juce::Component&) override { wake(); }
    void componentParentHierarchyChanged(juce::Component&) override { wake(); }

    juce::Component& owner;
    std::function<void(std::optional<juce::Point<int>>)> update;
    juce::uint32 lookUntilMs = 0;
};

} // namespace plumo::ui
