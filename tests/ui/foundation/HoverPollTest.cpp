#include "ui/foundation/HoverPoll.h"
#include "kit/UiKit.h"

#include <gtest/gtest.h>

using namespace plumo;

// A panel with a child, its hover area the left half, on the desktop: the
// answer follows the live pointer (warped, so no window sees a move), over
// the child too, is told only when it changes and is false while hidden.
TEST(HoverPoll, FollowsThePointerInItsAreaAndIsFalseWhileHidden)
{
    juce::Component panel, child;
    panel.addAndMakeVisible(child);
    child.setBounds(0, 0, 100, 100);
    juce::Array<bool> told;
    ui::HoverPoll poll(
        panel, [](juce::Point<int> p) { return p.x >= 0 && p.x < 200 && p.y >= 0 && p.y < 300; },
        [&](bool in) { told.add(in); });
    EXPECT_EQ(told, juce::Array<bool>({false}));
    juce::Desktop::setMousePosition({1000, 700});
    uitest::OnDesktop shown(panel, {100, 100, 400, 300});

    struct Case
    {
        juce::Point<int> at;
        bool inside;
    } cases[] = {{{50, 50}, true}, {{150, 250}, true}, {{300, 50}, false}, {{50, 60}, true}, {{600, 50}, false}};
    for (const auto& c : cases)
    {
        juce::Desktop::setMousePosition(panel.localPointToGlobal(c.at));
        uitest::pump(2 * ui::HoverPoll::kPollMs);
        EXPECT_EQ(told.getLast(), c.inside) << c.at.toString();
    }
    EXPECT_EQ(told, juce::Array<bool>({false, true, false, true, false}));

    // Hidden under the pointer: false; shown again: true.
    juce::Desktop::setMousePosition(panel.localPointToGlobal(juce::Point<int>(50, 50)));
    uitest::pump(2 * ui::HoverPoll::kPollMs);
    panel.setVisible(false);
    EXPECT_FALSE(told.getLast());
    panel.setVisible(true);
    EXPECT_TRUE(told.getLast());
}
