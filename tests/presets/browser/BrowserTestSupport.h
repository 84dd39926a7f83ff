#pragma once

#include "presets/browser/BrowserListBox.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace quillon_test {

inline void pump(int ms = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

// A mouse event on a component, as its handlers get it (no window needed).
inline juce::MouseEvent mouseEvent(juce::Component& c, juce::ModifierKeys mods)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, { 2.0f, 2.0f }, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, { 2.0f, 2.0f }, now,
                            1, false);
}

inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };
inline const juce::ModifierKeys rightButton { juce::ModifierKeys::rightButtonModifier };

// A press and release on a row of a list.
inline void click(plumo::juce_plugin_template::BrowserListBox& list, int row, juce::ModifierKeys mods = leftButton)
{
    auto* rc = list.getViewport().getComponentForRow(row);
    ASSERT_NE(rc, nullptr) << "row " << row;
    rc->mouseDown(mouseEvent(*rc, mods));
    rc->mouseUp(mouseEvent(*rc, mods));
}

} // namespace quillon_test
