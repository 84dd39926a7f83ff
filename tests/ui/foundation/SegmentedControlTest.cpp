#include "kit/UiKit.h"
#include "ui/foundation/controls/SegmentedControl.h"

#include <gtest/gtest.h>

using namespace plumo;
using namespace plumo::quillon_plugin::ui;

namespace {
// Equal but for the rounding of anti-aliased or translucent pixels.
bool near(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getAlpha() - b.getAlpha()) <= 3 && std::abs(a.getRed() - b.getRed()) <= 2
           && std::abs(a.getGreen() - b.getGreen()) <= 2 && std::abs(a.getBlue() - b.getBlue()) <= 2;
}
const juce::Colour violet(0xff5335ea);
} // namespace

TEST(SegmentedControl, PositionsLayoutAndSelectionByTheOwner)
{
    const struct
    {
        std::vector<std::string> labels;
        std::vector<int> positions;
    } cases[] = { { { "WN Series", "JM Series", "XF Series", "User IR" }, { 0, 2, 2, 1 } },
                  { { "A", "B" }, { 0, 1 } },
                  { { "A" }, { 0 } } };
    for (const auto& c : cases)
    {
        SegmentedControl control(c.labels);
        ASSERT_EQ(control.segments.size(), c.labels.size());
        for (size_t i = 0; i < c.labels.size(); ++i)
        {
            EXPECT_EQ((int) control.segments[i]->position, c.positions[i]) << i;
            EXPECT_EQ(control.segments[i]->label, juce::String(c.labels[i]));
        }
    }

    // 301 pixels in four segments: 75 each at 0, 75, 150, 225, the last
    // column empty.
    SegmentedControl tabs({ "WN Series", "JM Series", "XF Series", "User IR" });
    tabs.setBounds(0, 0, 301, 27);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tabs.segments[(size_t) i]->getBounds(), juce::Rectangle<int>(75 * i, 0, 75, 27)) << i;

    // Clicks report the index, also on the segment already on, which stays on:
    // the owner shows the selection.
    std::vector<int> reported;
    tabs.onChange = [&](int i) {
        reported.push_back(i);
        for (size_t s = 0; s < tabs.segments.size(); ++s)
            tabs.segments[s]->setToggleState((int) s == i, juce::dontSendNotification);
    };
    uitest::OnDesktop shown(tabs, { 100, 100, 301, 27 });
    uitest::Mouse mouse(tabs);
    for (int x : { 160, 160, 10, 300 })
    {
        mouse.click({ x, 10 });
        uitest::pump(10);
    }
    EXPECT_EQ(reported, (std::vector<int>{ 2, 2, 0 }));
    EXPECT_TRUE(tabs.segments[0]->getToggleState());
    EXPECT_FALSE(tabs.segments[2]->getToggleState());

    // Drawing: the violet segment when on, rounded only at the outer corners.
    const auto image = uitest::snap(tabs);
    EXPECT_TRUE(near(uitest::pixel(image, 40, 3), violet));
    EXPECT_EQ(uitest::pixel(image, 0, 0).getAlpha(), 0);   // first segment's rounded corner
    EXPECT_TRUE(near(uitest::pixel(image, 74, 0), violet));
    EXPECT_EQ(uitest::pixel(image, 75, 0).getAlpha(), 0x1a); // a middle segment is square
    EXPECT_EQ(uitest::pixel(image, 299, 0).getAlpha(), 0);   // last segment's rounded corner
    EXPECT_EQ(uitest::pixel(image, 300, 10).getAlpha(), 0);  // the column left over
}

TEST(SelectionIndicateButton, FrameWhenOnOrHoveredAndDoubleClicks)
{
    SelectionIndicateButton frame;
    frame.setSize(100, 80);
    EXPECT_EQ(uitest::inkedPixels(uitest::snap(frame)), 0); // off, not hovered

    // The 3-pixel outline of (1.5, 1.5, 97, 77) covers columns 0 to 2; with
    // borders of 2 it is (-0.5, -0.5, 101, 81), so column 2 stays clear.
    frame.setToggleState(true, juce::dontSendNotification);
    auto image = uitest::snap(frame);
    EXPECT_TRUE(near(uitest::pixel(image, 1, 40), violet));
    EXPECT_TRUE(near(uitest::pixel(image, 50, 1), violet));
    EXPECT_TRUE(near(uitest::pixel(image, 98, 40), violet));
    EXPECT_EQ(uitest::pixel(image, 4, 40).getAlpha(), 0);
    frame.frameBorder = juce::BorderSize<float>(2.0f);
    image = uitest::snap(frame);
    EXPECT_TRUE(near(uitest::pixel(image, 0, 40), violet));
    EXPECT_EQ(uitest::pixel(image, 2, 40).getAlpha(), 0);
    frame.frameBorder = {};

    // Hovered and off: the translucent frame. Double clicks reach the owner;
    // clicks do not switch the frame.
    frame.setToggleState(false, juce::dontSendNotification);
    int clicks = 0, doubleClicks = 0;
    frame.onClick = [&] { ++clicks; };
    frame.onDoubleClick = [&] { ++doubleClicks; };
    uitest::OnDesktop shown(frame, { 100, 100, 100, 80 });
    uitest::Mouse mouse(frame);
    mouse.move({ 50, 40 });
    uitest::pump(20);
    EXPECT_TRUE(near(uitest::pixel(uitest::snap(frame), 1, 40), juce::Colour(0x995335ea)));
    mouse.doubleClick({ 50, 40 });
    uitest::pump(20);
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(frame.getToggleState());
}
