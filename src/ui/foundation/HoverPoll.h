#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace plumo::ui {

// Tells a component whether the pointer lies in an area of it, for parts that
// show only while it does (a panel's header icons). Children take the
// component's own enter and exit, so it follows every pointer event of the
// desktop (one listener shared by every HoverPoll) against the live pointer;
// the desktop's own slow poll of the pointer reports what sends no event (a
// warped pointer), and while an area holds the pointer a poll of ours looks
// for its leaving. With the pointer elsewhere nothing of ours runs.
class HoverPoll : private juce::ComponentListener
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

    // The period of the pointer polls.
    static constexpr int kPollMs = 100;

private:
    class SharedPoll;

    void updateFromLivePointer();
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
