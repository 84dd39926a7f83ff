/*
 * Checks where a dialogue puts its card, how it tells clicks on the card from clicks beside it,
 * and how the alert card lays itself out. Components are built directly, without a processor, and
 * judged by their bounds and by pixels of a snapshot.
 */
#include "kit/UiKit.h"
#include "ui/editor/Dialogs.h"

#include <gtest/gtest.h>

using namespace plumo::quillon_plugin::ui;
namespace uitest = plumo::uitest;

TEST(Dialogue, CentresItsCardAndTellsClicksOnAndBesideIt)
{
    struct Case
    {
        int W, H, w, h, x, y;
    } cases[] = { { 1024, 578, 480, 190, 272, 194 }, { 101, 51, 20, 20, 40, 15 }, { 100, 50, 101, 51, 0, 0 } };
    // In the second case 101 - 20 = 81 halves to 40 and 51 - 20 = 31 to 15. In the third the card
    // is one pixel too large, and -1 halves to 0.
    for (const auto& c : cases)
    {
        auto card = std::make_unique<juce::Component>();
        card->setSize(c.w, c.h);
        // Ownership moves to the dialogue next, so the pointer is good only while that lives.
        auto* raw = card.get();
        Dialogue dialogue(std::move(card), nullptr);
        dialogue.setSize(c.W, c.H);
        // Integer halves: an odd difference leaves the extra pixel right and below.
        EXPECT_EQ(raw->getPosition(), juce::Point<int>(c.x, c.y)) << c.W << "x" << c.H;
    }

    int besides = 0, on = 0;
    auto alert = std::make_unique<CommonAlert>();
    alert->setSize(200, 220);
    alert->onClick = [&] { ++on; };
    Dialogue dialogue(std::move(alert), [&] { ++besides; });
    uitest::OnDesktop shown(dialogue, { 0, 0, 600, 400 });
    uitest::Mouse mouse(dialogue);
    // The card lies at (200, 90) with size 200 by 220, so this point is on it and the next is
    // beside it.
    mouse.click({ 300, 200 });
    mouse.click({ 20, 20 });
    EXPECT_EQ(on, 1);
    EXPECT_EQ(besides, 1);
    // Nothing of the dialogue is painted beside the shadow.
    const auto picture = uitest::snap(dialogue);
    EXPECT_EQ(picture.getPixelAt(20, 20).getAlpha(), 0);
    EXPECT_EQ(picture.getPixelAt(300, 200), juce::Colour(0xff29323e));
}

TEST(CommonAlert, LabelsAndIconFollowTheCardsWidth)
{
    CommonAlert alert;
    alert.setSize(200, 220);
    EXPECT_EQ(alert.getTitleLabel().getBounds(), juce::Rectangle<int>(8, 108, 184, 20));
    EXPECT_EQ(alert.getMessageLabel().getBounds(), juce::Rectangle<int>(8, 128, 184, 60));
    // Both start as true, so a false can only come from the call.
    bool clicks = true, childClicks = true;
    alert.getTitleLabel().getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks);
    // The icon (89.6 pixels) lies centred from y 8: its middle is inked, the card colour shows beside it.
    const auto picture = uitest::snap(alert);
    EXPECT_NE(picture.getPixelAt(100, 52), juce::Colour(0xff29323e));
    EXPECT_EQ(picture.getPixelAt(30, 52), juce::Colour(0xff29323e));

    // 12 less a margin of 8 on each side would be -4; the width must stop at 0.
    alert.setSize(12, 220);
    EXPECT_EQ(alert.getTitleLabel().getWidth(), 0);
    EXPECT_EQ(alert.getMessageLabel().getWidth(), 0);
}
