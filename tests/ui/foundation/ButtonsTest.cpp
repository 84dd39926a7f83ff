/*
 * Checks where the buttons can be hit and what they paint in each state. Tests of clicks and
 * hovering put the button on the desktop and send it mouse events; tests of painting set the
 * toggle or hover state directly and take a picture. The helpers reduce such a picture to the
 * bounds of its ink or its strongest alpha, so the checks need no stored reference images.
 * Expected areas are worked out from the drawn position of each picture, shifted by the button's
 * offset when it sits in a holder.
 */
#include "kit/UiKit.h"
#include "ui/foundation/PlumoLookAndFeel.h"
#include "ui/foundation/controls/Buttons.h"

#include <gtest/gtest.h>

using namespace plumo;
using namespace plumo::quillon_plugin::ui;

namespace {

// The smallest rectangle that holds every inked pixel of the picture.
juce::Rectangle<int> inkBounds(const juce::Image& image)
{
    // Stays empty for a blank picture, and an area that starts at (0, 0) would contain that.
    // Callers therefore check the width of the ink as well.
    juce::Rectangle<int> r;
    bool any = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > 0)
            {
                const juce::Rectangle<int> p(x, y, 1, 1);
                r = any ? r.getUnion(p) : p;
                any = true;
            }
    return r;
}

int maxAlpha(const juce::Image& image)
{
    int m = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            m = std::max(m, (int) image.getPixelAt(x, y).getAlpha());
    return m;
}

// A component that holds a button at an offset, so a button's own pictures
// that reach outside it can be seen.
struct Holder : juce::Component
{
    explicit Holder(juce::Button& b, juce::Rectangle<int> bounds)
    {
        addAndMakeVisible(b);
        b.setBounds(bounds);
        // Without this JUCE clips the button to its own bounds, and the parts of its pictures
        // outside them would be missing from the holder's picture.
        b.setPaintingIsUnclipped(true);
    }
};

} // namespace

TEST(Buttons, FootswitchTogglesOnlyOnItsCap)
{
    // The real footswitch and one whose pictures do not exist behave alike.
    for (const auto* base : { "button_stomp_common_bypass", "no_such_footswitch" })
    {
        SCOPED_TRACE(base);
        StompButton footswitch(base);
        uitest::OnDesktop shown(footswitch, { 100, 100, 59, 40 });
        uitest::Mouse mouse(footswitch);
        // The points sit on both sides of the edges: x 10 misses and 11 hits, 36 hits and 37
        // misses, y 25 hits and 26 misses. The area that reacts is thus smaller than the drawn
        // cap.
        const struct
        {
            juce::Point<int> p;
            bool toggles;
        } points[] = { { { 10, 5 }, false }, { { 37, 5 }, false }, { { 11, 0 }, true },  { { 36, 25 }, true },
                       { { 20, 26 }, false }, { { 24, 12 }, true },  { { 50, 30 }, false } };
        for (const auto& point : points)
        {
            // The switch keeps its state from one point to the next, so a hit shows as a change
            // and not as a fixed value.
            const auto before = footswitch.getToggleState();
            mouse.click(point.p);
            uitest::pump(10);
            EXPECT_EQ(footswitch.getToggleState() != before, point.toggles) << point.p.toString();
        }
        if (juce::String(base) != "button_stomp_common_bypass")
            EXPECT_EQ(uitest::inkedPixels(uitest::snap(footswitch)), 0);
    }

    // The 156 x 158 caps are drawn 39 x 39 at (5, -3) in the 59 x 40 switch.
    StompButton footswitch("button_stomp_common_bypass");
    Holder holder(footswitch, { 10, 10, 59, 40 });
    holder.setSize(80, 60);
    for (bool on : { false, true })
    {
        footswitch.setToggleState(on, juce::dontSendNotification);
        const auto ink = inkBounds(uitest::snap(holder));
        // The cap's (5, -3) plus the holder's offset (10, 10) gives (15, 7).
        EXPECT_TRUE(juce::Rectangle<int>(15, 7, 39, 39).contains(ink)) << ink.toString();
        EXPECT_GT(ink.getWidth(), 30);
    }
}

TEST(Buttons, PictureRectanglesAndTheirHitArea)
{
    // The kick key: pressed pictures 80 x 38 drawn 40 x 19 at (10, 6), raised
    // ones 120 x 76 drawn 60 x 38 at (0, 0); clicks only in the pressed area.
    StompSquareKickButton kick;
    EXPECT_EQ(kick.getName(), "KICK");
    // The pictures have twice the pixels of their drawn size: 80 x 38 for 40 x 19, and 120 x 76
    // for 60 x 38.
    EXPECT_EQ(kick.getSlot(ButtonSlot::onNormal).image.getBounds(), juce::Rectangle<int>(0, 0, 80, 38));
    EXPECT_EQ(kick.getSlot(ButtonSlot::offHover).image.getBounds(), juce::Rectangle<int>(0, 0, 120, 76));
    kick.setSize(60, 38);
    for (bool on : { false, true })
    {
        kick.setToggleState(on, juce::dontSendNotification);
        const auto area = on ? juce::Rectangle<int>(10, 6, 40, 19) : juce::Rectangle<int>(0, 0, 60, 38);
        const auto ink = inkBounds(uitest::snap(kick));
        EXPECT_TRUE(area.contains(ink)) << on << " " << ink.toString();
        // A blank picture would pass the area check in the raised state, so the ink must also span
        // more than half the width.
        EXPECT_GT(ink.getWidth(), area.getWidth() / 2) << on;
        // The same points hold for both states. The last pixels inside are x = 10 + 40 - 1 = 49
        // and y = 6 + 19 - 1 = 24; 50 and 25 are just outside. (2, 2) misses even when the raised
        // picture covers it.
        for (auto [x, y, hit] : { std::tuple{ 10, 6, true }, { 49, 24, true }, { 9, 10, false }, { 50, 10, false },
                                  { 20, 25, false }, { 2, 2, false } })
            EXPECT_EQ(kick.hitTest(x, y), hit) << on << " " << x << "," << y;
    }

    // Before its pictures and areas are given a button cannot be hit.
    ImageRectButton bare("bare");
    bare.setSize(50, 50);
    EXPECT_FALSE(bare.hitTest(25, 25));

    // Pictures outside the button (negative origin) are drawn when the owner
    // lets the button paint unclipped: the mode key's 186 x 284 pictures fit
    // (-24, -2, 93, 142).
    StompHorizontalTwoModeButton mode;
    Holder holder(mode, { 30, 10, 43, 19 });
    // Large enough for the whole picture, which reaches x = 6 + 93 = 99 and y = 8 + 142 = 150.
    holder.setSize(120, 160);
    const auto ink = inkBounds(uitest::snap(holder));
    // (-24, -2) plus the holder's offset (30, 10) gives (6, 8).
    EXPECT_TRUE(juce::Rectangle<int>(6, 8, 93, 142).contains(ink)) << ink.toString();
    // The button itself starts at x = 30, so ink to the left of that proves it painted outside its
    // bounds.
    EXPECT_LT(ink.getX(), 30);
}

TEST(Buttons, IconsFadeInOnHover)
{
    struct Case
    {
        EmbeddedIconButton::IconType type;
        // True for icons that swap to another picture on hover, false for those that show one
        // picture at two strengths.
        bool changesPicture;
    };
    const Case cases[] = { { EmbeddedIconButton::tuningFork, false },
                           { EmbeddedIconButton::redo, false },
                           { EmbeddedIconButton::undo, false },
                           { EmbeddedIconButton::wasteBin, true },
                           { EmbeddedIconButton::magnifier, true } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE((int) c.type);
        EmbeddedIconButton icon(c.type);
        uitest::OnDesktop shown(icon, { 100, 100, 24, 24 });
        uitest::Mouse mouse(icon);
        // Start from a known idle state, since the icon is only 24 x 24 and this point lies beyond
        // it.
        mouse.move({ 60, 60 }); // outside
        uitest::pump(20);
        const auto idle = uitest::snap(icon);
        mouse.move({ 8, 8 });
        uitest::pump(20);
        // If the hover had not registered, both pictures would be idle ones and the comparisons
        // below would mean nothing.
        ASSERT_TRUE(icon.isOver());
        const auto hovered = uitest::snap(icon);
        // Two blank pictures would also pass the 80 % comparison, so the hovered one must be
        // clearly visible.
        EXPECT_GT(maxAlpha(hovered), 200);
        if (c.changesPicture)
        {
            // Fully opaque in both states; the hovered picture is bolder.
            EXPECT_GE(maxAlpha(idle), 245);
            EXPECT_GT(uitest::inkedPixels(hovered), uitest::inkedPixels(idle) + 10);
        }
        else
        {
            // The same picture at 80 %, pixel by pixel.
            int worst = 0;
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 24; ++x)
                    worst = std::max(worst, std::abs(idle.getPixelAt(x, y).getAlpha()
                                                     - juce::roundToInt(hovered.getPixelAt(x, y).getAlpha() * 0.8f)));
            // A hovered alpha of 255 should be 204 when idle; the margin covers rounding in the
            // painting.
            EXPECT_LE(worst, 2);
        }
    }
}

TEST(Buttons, RoundedTogglesInBothStyles)
{
    using C = juce::Colour;
    struct Case
    {
        int style;
        bool on, hovered, enabled;
        C fill, text;
        bool outline;
    };
    // Disabled rows have half the alpha of the enabled ones: 0xff becomes 0x80, 0xf2 becomes 0x79
    // and 0x1a becomes 0x0d. In these rows the outline is missing just where the switch is on and
    // not hovered.
    const Case cases[] = {
        { 0, false, false, true, C(0x1aceddf0), C(0xf2ffffff), true },
        { 0, false, true, true, C(0x33ceddf0), C(0xf2ffffff), true },
        { 0, true, false, true, C(0xffafb9c2), C(0xff2d3238), false },
        { 0, true, true, true, C(0xffd1dbe3), C(0xff2d3238), true },
        { 1, false, false, true, C(0x1a000000), C(0xff000000), true },
        { 1, false, true, true, C(0x4cffffff), C(0xff000000), true },
        { 1, true, false, true, C(0xff2d3238), C(0xf2ffffff), false },
        { 1, true, true, true, C(0xff1b1e22), C(0xf2ffffff), true },
        { 1, true, false, false, C(0x802d3238), C(0x79ffffff), false },
        { 0, true, false, false, C(0x80afb9c2), C(0x802d3238), false },
        { 0, false, false, false, C(0x0dceddf0), C(0x79ffffff), true },
        { 2, true, false, true, C(0x00000000), C(0x00000000), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.style) + " on " + juce::String((int) c.on) + " hovered "
                     + juce::String((int) c.hovered) + " enabled " + juce::String((int) c.enabled));
        const auto colours = RoundedFunctionToggleButton::coloursFor(c.style, c.on, c.hovered, c.enabled);
        EXPECT_EQ(colours.fill, c.fill);
        EXPECT_EQ(colours.text, c.text);
        EXPECT_EQ(colours.outline.has_value(), c.outline);

        // What is painted: the fill away from the label and the edge.
        RoundedFunctionToggleButton button("Deep");
        button.colourStyle = c.style;
        button.setSize(64, 20);
        button.setToggleState(c.on, juce::dontSendNotification);
        juce::Component parent;
        parent.setSize(64, 20);
        parent.addAndMakeVisible(button);
        // A JUCE component counts as disabled when its parent is, so the button's own flag is left
        // alone.
        parent.setEnabled(c.enabled);
        // Set after the enablement, because a JUCE button works out its state anew from the mouse
        // when that changes.
        button.setState(c.hovered ? juce::Button::buttonOver : juce::Button::buttonNormal);
        const auto image = uitest::snap(button);
        const auto painted = uitest::pixel(image, 6, 10);
        EXPECT_NEAR(painted.getAlpha(), c.fill.getAlpha(), 1);
        // Images hold premultiplied colour, so a faint pixel gives its colour back only roughly:
        // at alpha 0x1a one stored step is about 10 levels. Such fills are checked by alpha alone.
        if (c.fill.getAlpha() >= 0x80)
        {
            EXPECT_NEAR(painted.getRed(), c.fill.getRed(), 2);
            EXPECT_NEAR(painted.getBlue(), c.fill.getBlue(), 2);
        }
        // The label stands out from the fill in the middle.
        int labelPixels = 0;
        for (int y = 4; y < 16; ++y)
            for (int x = 18; x < 46; ++x)
            {
                const auto p = image.getPixelAt(x, y);
                // The largest of the differences counts, because black text on a faint black fill
                // differs in alpha alone (255 against 26), while text on an opaque fill differs in
                // colour alone.
                const auto d = std::max({ std::abs(p.getAlpha() - painted.getAlpha()),
                                          std::abs(p.getRed() - painted.getRed()),
                                          std::abs(p.getBlue() - painted.getBlue()) });
                labelPixels += d > 40 ? 1 : 0;
            }
        // The row with style 2 has transparent text, so there is no label to find.
        if (c.text.getAlpha() > 0)
            EXPECT_GT(labelPixels, 5);
    }

    // Under another look the switch paints nothing.
    juce::LookAndFeel_V4 other;
    RoundedFunctionToggleButton button("Deep");
    button.setLookAndFeel(&other);
    button.setSize(64, 20);
    EXPECT_EQ(uitest::inkedPixels(uitest::snap(button)), 0);
    button.setLookAndFeel(nullptr);
}

TEST(Buttons, MenuIconTakesTheColourOfItsState)
{
    using plumo::juce_plugin_template::ui::CenteredImageButton;
    CenteredImageButton menu("menu", embeddedImage("header_menu_png"), 16.0f, 16.0f);
    menu.setColour(CenteredImageButton::normalColourId, juce::Colour(0x99ffffff));
    menu.setColour(CenteredImageButton::highlightedColourId, juce::Colour(0xff5335ea));
    menu.setSize(16, 16);
    auto near = [](juce::Colour a, juce::Colour b) {
        return std::abs(a.getAlpha() - b.getAlpha()) <= 6 && std::abs(a.getRed() - b.getRed()) <= 3
               && std::abs(a.getGreen() - b.getGreen()) <= 3 && std::abs(a.getBlue() - b.getBlue()) <= 3;
    };
    // The icon's soft edges have a lower alpha than the tint, so the most opaque pixel stands for
    // the colour. A blank picture gives transparent black, which matches none of the colours
    // expected below.
    auto strongest = [](const juce::Image& image) {
        juce::Colour best;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt(x, y).getAlpha() > best.getAlpha())
                    best = image.getPixelAt(x, y);
        return best;
    };
    EXPECT_TRUE(near(strongest(uitest::snap(menu)), juce::Colour(0x99ffffff)));
    menu.setState(juce::Button::buttonOver);
    EXPECT_TRUE(near(strongest(uitest::snap(menu)), juce::Colour(0xff5335ea)));

    // Disabled: the look's black, or opaque black from a look without one.
    juce::Component parent;
    parent.addAndMakeVisible(menu);
    parent.setEnabled(false);
    struct Tinted : juce::LookAndFeel_V4
    {
        // Red cannot be confused with the black used when the look has no such colour, so the
        // result tells which of the two was taken.
        Tinted() { setColour(plumo::ui::PlumoLookAndFeel::blackColourId, juce::Colour(0xffff0000)); }
    } tinted;
    juce::LookAndFeel_V4 plain;
    menu.setLookAndFeel(&tinted);
    EXPECT_TRUE(near(strongest(uitest::snap(menu)), juce::Colour(0xffff0000)));
    menu.setLookAndFeel(&plain);
    EXPECT_TRUE(near(strongest(uitest::snap(menu)), juce::Colour(0xff000000)));
    // Both looks are declared after the button and are destroyed before it. A component does not
    // own its look, so it has to let go of it first.
    menu.setLookAndFeel(nullptr);
}
