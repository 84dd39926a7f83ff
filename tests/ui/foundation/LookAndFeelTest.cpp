#include "kit/UiKit.h"
#include "ui/foundation/FontProvider.h"
#include "ui/foundation/LookAndFeel_PopupMenu.h"
#include "ui/foundation/PlumoLookAndFeel.h"

#include <gtest/gtest.h>

using plumo::ui::PlumoLookAndFeel;

namespace {

juce::Font styled(const juce::String& name, const juce::String& style)
{
    return juce::Font(name, style, 12.0f);
}

bool near(juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
           && std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

::testing::AssertionResult colourIs(juce::Colour actual, juce::Colour expected)
{
    if (near(actual, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toDisplayString(true) << " instead of "
                                         << expected.toDisplayString(true);
}

// One popup item drawn into a picture on a transparent ground.
juce::Image drawItem(juce::LookAndFeel& look, const juce::PopupMenu::Item& item, bool highlighted, int w, int h)
{
    juce::Image image(juce::Image::ARGB, w, h + 1, true);
    juce::Graphics g(image);
    look.drawPopupMenuItemWithOptions(g, { 0, 0, w, h }, highlighted, item, juce::PopupMenu::Options());
    return image;
}

} // namespace

TEST(PlumoLookAndFeel, TypefaceFollowsStyleWords)
{
    PlumoLookAndFeel look;
    const auto sans = juce::Font::getDefaultSansSerifFontName();
    struct Case
    {
        juce::String name, style;
        juce::Typeface* expected;
    } cases[] = {
        { sans, "Regular", look.regularTypeface.get() },  { sans, "Bold", look.boldTypeface.get() },
        { sans, "Semi Bold", look.boldTypeface.get() },   { sans, "bold italic", look.boldTypeface.get() },
        { sans, "SemiBold", look.regularTypeface.get() }, { sans, "Medium", look.mediumTypeface.get() },
        { sans, "medium", look.regularTypeface.get() },   { sans, "Italic", look.regularTypeface.get() },
        { "Roboto Condensed", "Medium", look.mediumTypeface.get() },
    };
    for (const auto& c : cases)
        EXPECT_EQ(look.getTypefaceForFont(styled(c.name, c.style)).get(), c.expected) << c.name << " / " << c.style;

    // The platform's faces named by the other systems go to the platform.
    for (auto name : { "Meiryo UI", "Hiragino Sans W3", "Arial Unicode MS", "MS PGothic" })
    {
        const auto face = look.getTypefaceForFont(styled(name, "Bold"));
        EXPECT_NE(face.get(), look.boldTypeface.get()) << name;
        EXPECT_NE(face.get(), look.regularTypeface.get()) << name;
    }
    EXPECT_EQ(look.findColour(PlumoLookAndFeel::blueColourId), juce::Colour(0xff007aff));
    EXPECT_EQ(look.findColour(juce::PopupMenu::backgroundColourId), juce::Colour(0x00000000));
}

TEST(PlumoLookAndFeel, PopupMenuSizes)
{
    PlumoLookAndFeel look;
    struct Case
    {
        juce::String text;
        bool separator;
        int height;
    } cases[] = { { "", true, 1 }, { "Undo", false, 40 }, { "Select from favorite programs and more text", false, 40 } };
    for (const auto& c : cases)
    {
        int w = -1, h = -1;
        look.getIdealPopupMenuItemSize(c.text, c.separator, 99, w, h);
        EXPECT_EQ(h, c.height) << c.text;
        // Measured at height 20, so wider than the 13.5 text needs; never below 128.
        const auto atTwenty = static_cast<int>(std::ceil(look.getPopupMenuFont().withHeight(20.0f).getStringWidthFloat(c.text)));
        EXPECT_EQ(w, c.separator ? 128 : juce::jmax(128, atTwenty)) << c.text;
    }
    // Fonts resolve through the desktop's look (the product look here).
    EXPECT_FLOAT_EQ(look.getPopupMenuFont().getHeight(), 13.5f);
    EXPECT_EQ(look.getPopupMenuFont().getTypefacePtr()->getName(), "Roboto");
    EXPECT_EQ(look.getPopupMenuFont().getTypefacePtr()->getStyle(), "Medium");
    EXPECT_FALSE(look.shouldPopupMenuScaleWithTargetComponent(juce::PopupMenu::Options()));
}

TEST(PlumoLookAndFeel, PopupItemDrawing)
{
    PlumoLookAndFeel look;
    const int w = 200, h = 40;

    // A highlighted, ticked item with a submenu: highlight above the rule,
    // the rule at the bottom edge, both marks in the text colour at the right.
    juce::PopupMenu::Item item("Preferences");
    item.isTicked = true;
    item.subMenu = std::make_unique<juce::PopupMenu>();
    const auto lit = drawItem(look, item, true, w, h);
    EXPECT_TRUE(colourIs(lit.getPixelAt(w - 40, 3), juce::Colour(0xccffffff)));
    EXPECT_TRUE(colourIs(lit.getPixelAt(w - 40, h - 2), juce::Colour(0xccffffff)));
    // The one-pixel rule is centred on the bottom edge: half in each row.
    for (int y : { h - 1, h })
    {
        const auto rule = lit.getPixelAt(w - 40, y);
        EXPECT_TRUE(colourIs(rule.withAlpha(1.0f), juce::Colour(0xffcfd0d1))) << y;
        EXPECT_NEAR(rule.getAlpha(), 0x80, 2) << y;
    }
    // Tick and chevron share the 16 x 16 box at (w - 26, h/2 - 8).
    int marked = 0;
    for (int y = h / 2 - 8; y < h / 2 + 8; ++y)
        for (int x = w - 26; x < w - 10; ++x)
            marked += lit.getPixelAt(x, y).getBrightness() < 0.6f ? 1 : 0;
    EXPECT_GT(marked, 10);

    // Plain item: no fill, text indented by 8; disabled text at alpha 0x66.
    juce::PopupMenu::Item plain("Mid");
    const auto normal = drawItem(look, plain, false, w, h);
    EXPECT_EQ(normal.getPixelAt(w - 40, 3).getAlpha(), 0);
    int firstInk = w;
    for (int x = 0; x < w && firstInk == w; ++x)
        for (int y = 5; y < h - 5; ++y)
            if (normal.getPixelAt(x, y).getAlpha() > 0)
            {
                firstInk = x;
                break;
            }
    EXPECT_GE(firstInk, 8);
    EXPECT_LE(firstInk, 10);

    // With an icon: the icon in (9, h/2 - 3, 6, 6), the text from 24.
    juce::PopupMenu::Item withIcon("Mid");
    auto icon = std::make_unique<juce::DrawableRectangle>();
    icon->setRectangle(juce::Parallelogram<float>(juce::Rectangle<float>(0, 0, 6, 6)));
    icon->setFill(juce::Colours::black);
    withIcon.image = std::move(icon);
    const auto iconItem = drawItem(look, withIcon, false, w, h);
    EXPECT_GT(iconItem.getPixelAt(12, h / 2).getAlpha(), 0);
    int gapInk = 0, textInk = 0;
    for (int y = 5; y < h - 5; ++y)
    {
        for (int x = 17; x < 24; ++x)
            gapInk += iconItem.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
        for (int x = 24; x < 60; ++x)
            textInk += iconItem.getPixelAt(x, y).getAlpha() > 0 ? 1 : 0;
    }
    EXPECT_EQ(gapInk, 0);
    EXPECT_GT(textInk, 0);

    // A separator draws nothing at all.
    juce::PopupMenu::Item separator;
    separator.isSeparator = true;
    EXPECT_EQ(plumo::uitest::inkedPixels(drawItem(look, separator, true, w, 8)), 0);

    // Background: rounded light fill.
    juce::Image background(juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g(background);
        look.drawPopupMenuBackgroundWithOptions(g, 100, 60, juce::PopupMenu::Options());
    }
    EXPECT_TRUE(colourIs(background.getPixelAt(50, 30), juce::Colour(0xffd9dadc)));
    EXPECT_LT(background.getPixelAt(0, 0).getAlpha(), 0x80);
}

TEST(PlumoLookAndFeel, TooltipBounds)
{
    PlumoLookAndFeel look;
    const juce::String tip = "Amp & Cabinet View";
    const auto layout = plumo::ui::plumoLayoutTooltipText(tip, juce::Colours::black);
    const int w = static_cast<int>(layout.getWidth() + 32.0f), h = static_cast<int>(layout.getHeight() + 24.0f);
    const juce::Rectangle<int> parent(0, 0, 1000, 800); // centre (500, 400)
    struct Case
    {
        juce::Point<int> pointer;
        juce::Point<int> expected;
    } cases[] = {
        { { 100, 100 }, { 124, 106 } },                 // upper left: right of and below the pointer
        { { 800, 700 }, { 800 - (w + 12), 700 - (h + 6) } }, // lower right: left of and above
        { { 500, 400 }, { 524, 406 } },                 // exactly the centre counts as upper left
        { { 501, 401 }, { 501 - (w + 12), 401 - (h + 6) } },
        { { 990, 10 }, { 990 - (w + 12), 16 } },
        { { 995, 300 }, { 995 - (w + 12), 306 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(look.getTooltipBounds(tip, c.pointer, parent), juce::Rectangle<int>(c.expected.x, c.expected.y, w, h))
            << c.pointer.toString();
    // Kept inside the parent.
    EXPECT_EQ(look.getTooltipBounds(tip, { 980, 20 }, { 900, 0, 100, 800 }).getX(), 900);

    // A long text is balanced over lines no wider than 400.
    const auto longTip = juce::String::repeatedString("Load a preset file from anywhere on this computer. ", 4);
    const auto longLayout = plumo::ui::plumoLayoutTooltipText(longTip, juce::Colours::black);
    EXPECT_LE(longLayout.getWidth(), 400.0f);
    EXPECT_GT(longLayout.getNumLines(), 1);
    EXPECT_LE(look.getTooltipBounds(longTip, { 10, 10 }, parent).getWidth(), 432);
}

TEST(PlumoLookAndFeel, TooltipDrawing)
{
    PlumoLookAndFeel look;
    const int w = 152, h = 39;
    juce::Image image(juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g(image);
        look.drawTooltip(g, "Open Menu", w, h);
    }
    EXPECT_TRUE(colourIs(image.getPixelAt(10, 10), juce::Colour(0xccffffff)));
    // Bottom rule: a faint dark line over the fill.
    const auto rule = image.getPixelAt(w / 2, h - 1);
    EXPECT_LT(rule.getRed(), 0xfa);
    EXPECT_TRUE(colourIs(rule.withAlpha(1.0f), juce::Colour(0xfff0f0f0)));
    // Dark text in the middle.
    int dark = 0;
    for (int x = 40; x < w - 40; ++x)
        dark += image.getPixelAt(x, h / 2).getBrightness() < 0.5f ? 1 : 0;
    EXPECT_GT(dark, 0);
}

TEST(PopupMenuForControllers, DrawsInTheMultilingualFace)
{
    // (Item sizes: the processor's tests of the controller menu.)
    plumo::juce_plugin_template::LookAndFeel_PopupMenu look;
    const auto font = look.getPopupMenuFont();
    EXPECT_FLOAT_EQ(font.getHeight(), 18.0f);
    EXPECT_EQ(font.getTypefacePtr(), plumo::juce_plugin_template::FontProvider::retrieveMultilingualFont(18.0f).getTypefacePtr());
}

TEST(PlumoLookAndFeel, MenuShownInTheProductLook)
{
    // One real menu: its window has the light rounded background, and the
    // item under the pointer gets the white highlight.
    juce::Component target;
    plumo::uitest::OnDesktop shown(target, { 100, 100, 300, 200 });
    PlumoLookAndFeel look;
    juce::PopupMenu menu;
    menu.setLookAndFeel(&look);
    menu.addItem(1, "Initialize preset");
    menu.addItem(2, "View Size", true, true);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&target));
    plumo::uitest::pump(100);

    juce::Component* window = nullptr;

    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* c = juce::Desktop::getInstance().getComponent(i); c != &target && c->isShowing())
            window = c;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(colourIs(plumo::uitest::snap(*window).getPixelAt(window->getWidth() - 12, window->getHeight() / 4),
                         juce::Colour(0xffd9dadc)));

    // Menus follow the live pointer, not the events of the window.
    juce::Desktop::setMousePosition(window->localPointToGlobal(juce::Point<int>(window->getWidth() - 40, window->getHeight() / 4)));
    plumo::uitest::pump(150);
    const auto hovered = plumo::uitest::snap(*window).getPixelAt(window->getWidth() - 40, window->getHeight() / 4);
    EXPECT_GT(hovered.getBrightness(), juce::Colour(0xffd9dadc).getBrightness());

    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    plumo::uitest::pump(50);
}
