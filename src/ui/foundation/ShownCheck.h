#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plumo::ui {

// Whether a component is visible all the way up to a window on the desktop.
// Unlike juce::Component::isShowing it asks the display server nothing: on
// X11 that call reads the window's state from the server (a round trip) each
// time, too dear for something asked on every frame.
inline bool isVisibleOnDesktop(const juce::Component& component)
{
    for (auto* c = &component; c != nullptr; c = c->getParentComponent())
        if (!c->isVisible())
            return false;
    return component.getPeer() != nullptr;
}

// isShowing for callers that ask on every frame: visible on the desktop, and
// the window not minimised as the server last said (asked at most once a
// second).
class ShownCheck
{
public:
    bool operator()(const juce::Component& component)
    {
        if (!isVisibleOnDesktop(component))
            return false;
        const double now = juce::Time::getMillisecondCounterHiRes();
        if (now - lastAskedMs >= 1000.0)
        {
            lastAskedMs = now;
            minimised = component.getPeer()->isMinimised();
        }
        return !minimised;
    }

private:
    double lastAskedMs = -1.0e9;
    bool minimised = false;
};

} // namespace plumo::ui
