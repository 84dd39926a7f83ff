/*
 * Drives plain JUCE components through the kit's simulated mouse and keys and checks that their
 * hover, click, popup, double-click and text handlers respond. OnDesktop first gives the component
 * a place on the desktop, and mouse points are relative to the component, not to the screen.
 */
#include "kit/UiKit.h"

#include <gtest/gtest.h>

// The kit's events reach components the way the platform's do.

TEST(UiKit, MouseThroughThePeerHoversAndClicks)
{
    juce::TextButton button("Save");
    plumo::uitest::OnDesktop shown(button, { 200, 200, 120, 40 });
    int clicks = 0;
    button.onClick = [&] { ++clicks; };
    plumo::uitest::Mouse mouse(button);

    mouse.move({ 60, 20 });
    EXPECT_TRUE(button.isOver());
    mouse.click({ 60, 20 });
    EXPECT_EQ(clicks, 1);
    mouse.move({ 500, 500 });
    EXPECT_FALSE(button.isOver());
}

TEST(UiKit, RightPressAndDoubleClickCarryTheirModifiers)
{
    struct Recorder : juce::Component
    {
        int popupPresses = 0, doubleClicks = 0;
        void mouseDown(const juce::MouseEvent& e) override { popupPresses += e.mods.isPopupMenu() ? 1 : 0; }
        void mouseDoubleClick(const juce::MouseEvent&) override { ++doubleClicks; }
    } recorder;
    plumo::uitest::OnDesktop shown(recorder, { 200, 200, 100, 100 });
    plumo::uitest::Mouse mouse(recorder);
    mouse.click({ 50, 50 }, juce::ModifierKeys::rightButtonModifier);
    mouse.click({ 50, 50 }, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    EXPECT_EQ(recorder.popupPresses, 1); // ctrl-click is a popup gesture only on macOS
    // The point lies about 42 px from the earlier clicks, so those cannot join this pair into a
    // longer click sequence, and the count stays at one.
    mouse.doubleClick({ 20, 20 });
    EXPECT_EQ(recorder.doubleClicks, 1);
}

TEST(UiKit, KeysReachTheFocusedEditor)
{
    juce::TextEditor editor;
    plumo::uitest::OnDesktop shown(editor, { 200, 200, 200, 30 });
    editor.grabKeyboardFocus();
    plumo::uitest::pump(20);
    ASSERT_TRUE(editor.hasKeyboardFocus(true));
    EXPECT_TRUE(plumo::uitest::pressKey(editor, juce::KeyPress('a', {}, 'a')));
    EXPECT_TRUE(plumo::uitest::pressKey(editor, juce::KeyPress('b', {}, 'b')));
    // Taking back the b leaves the a, so the final text proves that the keys edited the field and
    // were not merely reported as handled.
    EXPECT_TRUE(plumo::uitest::pressKey(editor, juce::KeyPress(juce::KeyPress::backspaceKey)));
    EXPECT_EQ(editor.getText(), "a");
}
