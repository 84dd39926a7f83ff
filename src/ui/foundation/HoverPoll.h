#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace plumo::ui
{

// Tells a component whether the pointer lies in an area of it, for parts that
// show only while it does (a panel's header icons). Children take the
// component's own enter and exit, so it listens to the pointer's events over
// the component and every child, and answers at once; and one slow poll of the
// live pointer, shared by every HoverPoll, catches what sends no event (a
// component appearing under a pointer at rest, a warped pointer).
class HoverPoll : private juce::MouseListener, private juce::ComponentListener
{
public:
    // inArea: whether a point (the owner's coordinates) lies in the area;
    // onChange: called with the answer (false while the owner is not showing)
    // whenever it changes, and once at the start.
    HoverPoll(juce::Component& owner, std::function<bool(juce::Point<int>)> inArea,
              std::function<void(bool inside)> onChange);
    ~HoverPoll() override;

    // Looks at a pointer position (screen coordinates).
    void update(juce::Point<float> screenPosition);

    // The shared poll's period.
    static constexpr int kPollMs = 100;

private:
    class SharedPoll;

    void updateFromLivePointer();
    // The live pointer, not the event's position: the framework also sends
    // made-up moves at the last position it saw (when a component shows or
    // hides), which may be long gone.
    void mouseEnter(const juce::MouseEvent&) override { updateFromLivePointer(); }
    void mouseExit(const juce::MouseEvent&) override { updateFromLivePointer(); }
    void mouseMove(const juce::MouseEvent&) override { updateFromLivePointer(); }
    void componentVisibilityChanged(juce::Component&) override { updateFromLivePointer(); }
    void componentParentHierarchyChanged(juce::Component&) override { updateFromLivePointer(); }

    juce::Component& owner;
    std::function<bool(juce::Point<int>)> inArea;
    std::function<void(bool)> onChange;
    int last = -1;
    std::shared_ptr<SharedPoll> shared;

    JUCE_DECLARE_NON_COPYABLE(HoverPoll)
};

} // namespace plumo::ui
