/*
 * Draws popup menus and tooltips and picks the typeface for the fonts used with this look. The
 * constructor loads the embedded faces, and getTypefaceForFont maps a font's style name to one of
 * them, so the helpers here ask for the medium face by style alone. For a menu,
 * getIdealPopupMenuItemSize settles the size of an item, which drawPopupMenuItemWithOptions later
 * paints over the background plate. For a tooltip, getTooltipBounds measures the text with
 * plumoLayoutTooltipText, and drawTooltip paints into the resulting size.
 */
#include "ui/foundation/PlumoLookAndFeel.h"

#include <BinaryData.h>

#include <cmath>

namespace plumo::ui {

namespace {

juce::Typeface::Ptr embeddedFace(const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor(data, static_cast<size_t>(size));
}

juce::Font mediumFont(float height)
{
    juce::Font font(height);
    // The style name is what getTypefaceForFont compares, so it must stay exactly "Medium" to
    // select the medium face.
    font.setTypefaceStyle("Medium");
    return font;
}

juce::Image embeddedImage(const char* data, int size)
{
    // JUCE's cache keeps the decoded picture for a while, so calling this from paint code doesn't
    // decode the PNG each time.
    return juce::ImageCache::getFromMemory(data, size);
}

} // namespace

PlumoLookAndFeel::PlumoLookAndFeel()
    : regularTypeface(embeddedFace(BinaryData::RobotoRegular_ttf, BinaryData::RobotoRegular_ttfSize)),
      mediumTypeface(embeddedFace(BinaryData::RobotoMedium_ttf, BinaryData::RobotoMedium_ttfSize)),
      boldTypeface(embeddedFace(BinaryData::RobotoBold_ttf, BinaryData::RobotoBold_ttfSize)),
      condensedSemiBoldTypeface(
          embeddedFace(BinaryData::RobotoCondensedSemiBold_ttf, BinaryData::RobotoCondensedSemiBold_ttfSize))
{
    setColour(blackColourId, juce::Colour(0xff000000));
    setColour(blueColourId, juce::Colour(0xff007aff));
    setColour(darkGreyColourId, juce::Colour(0xff333333));
    setColour(lightGreyColourId, juce::Colour(0xffeeeeee));
    setColour(greyColourId, juce::Colour(0xffd8d8d8));
    setColour(whiteColourId, juce::Colour(0xffffffff));
    // Fully transparent, so that the corners outside the rounded plate drawn by
    // drawPopupMenuBackgroundWithOptions are not filled.
    setColour(juce::PopupMenu::backgroundColourId, juce::Colour(0x00000000));
}

PlumoLookAndFeel::~PlumoLookAndFeel() = default;

juce::Typeface::Ptr PlumoLookAndFeel::getTypefaceForFont(const juce::Font& font)
{
    const auto& name = font.getTypefaceName();
    // These four names go to the default lookup; any other name gets an embedded face, whatever
    // family it asks for.
    if (name == "Hiragino Sans W3" || name == "Arial Unicode MS" || name == "MS PGothic" || name == "Meiryo UI")
        return juce::Font::getDefaultTypefaceForFont(font);
    const auto& style = font.getTypefaceStyle();
    // Matches a whole word in any case: "Bold Italic" gives the bold face, "SemiBold" does not.
    // The test for "Medium" below needs the exact string, and whatever matches neither becomes
    // regular.
    if (style.containsWholeWordIgnoreCase("Bold"))
        return boldTypeface;
    if (style == "Medium")
        return mediumTypeface;
    return regularTypeface;
}

void PlumoLookAndFeel::drawPopupMenuBackgroundWithOptions(juce::Graphics& g, int width, int height,
                                                          const juce::PopupMenu::Options&)
{
    g.setColour(juce::Colour(0xffd9dadc));
    g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 4.0f);
}

void PlumoLookAndFeel::drawPopupMenuItemWithOptions(juce::Graphics& g, const juce::Rectangle<int>& area,
                                                    bool isHighlighted, const juce::PopupMenu::Item& item,
                                                    const juce::PopupMenu::Options&)
{
    if (item.isSeparator)
        return;
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    if (isHighlighted)
    {
        g.setColour(juce::Colour(0xccffffff));
        // Leaves the lowest pixel row free of the highlight, next to the dividing line drawn
        // below.
        g.fillRect(x, y, w, juce::jmax(h - 1, 0));
    }
    g.setColour(juce::Colour(0xffcfd0d1));
    g.drawLine(static_cast<float>(x), static_cast<float>(y + h), static_cast<float>(x + w), static_cast<float>(y + h));

    int indent = 8;
    if (item.image != nullptr)
    {
        // A square of 6 centred on the item's height: in an item 40 high it spans 17 to 23 from
        // the top.
        item.image->drawWithin(g, juce::Rectangle<float>(static_cast<float>(x + 9), static_cast<float>(y + h / 2 - 3), 6.0f, 6.0f),
                               juce::RectanglePlacement(4), 1.0f);
        // Used on both sides of the text: an item 128 wide leaves 112 for the text without an
        // image and 80 with one.
        indent = 24;
    }
    // A fully transparent item colour counts as not set. The alpha of a colour that is set gets
    // replaced too, so the enabled state alone decides the strength: 80 % or 40 %.
    auto colour = item.colour.getAlpha() != 0 ? item.colour : juce::Colour(0xff1b1d20);
    colour = colour.withAlpha(static_cast<juce::uint8>(item.isEnabled ? 0xcc : 0x66));
    g.setColour(colour);
    g.setFont(getPopupMenuFont());
    g.drawText(item.text, juce::Rectangle<int>(x + indent, y, juce::jmax(w - 2 * indent, 0), juce::jmax(h, 0)),
               juce::Justification(33), true);

    // Ends 10 pixels before the right edge. Tick and submenu arrow share this square, and the
    // final true in both calls uses the picture as a mask for the current colour, so they take on
    // the text's colour and its dimming.
    const juce::Rectangle<float> mark(static_cast<float>(x + w - 26), static_cast<float>(y + h / 2 - 8), 16.0f, 16.0f);
    if (item.isTicked)
        g.drawImage(embeddedImage(BinaryData::icon_menu_tick_png, BinaryData::icon_menu_tick_pngSize), mark,
                    juce::RectanglePlacement(36), true);
    if (item.subMenu != nullptr)
        g.drawImage(embeddedImage(BinaryData::icon_menu_submenu_png, BinaryData::icon_menu_submenu_pngSize), mark,
                    juce::RectanglePlacement(36), true);
}

juce::Font labelFont()
{
    // A process-wide JUCE setting, not part of the returned font: text fitted with the default
    // scale is no longer squeezed horizontally.
    juce::Font::setDefaultMinimumHorizontalScaleFactor(1.0f);
    // The kerning is a share of the font height: 0.05 of 13.5 adds about 0.7 pixels per character.
    return juce::Font(13.5f).withExtraKerningFactor(0.05f);
}

juce::Font PlumoLookAndFeel::getPopupMenuFont()
{
    juce::Font::setDefaultMinimumHorizontalScaleFactor(1.0f);
    return mediumFont(13.5f).withExtraKerningFactor(0.05f);
}

void PlumoLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int, int& idealWidth,
                                                 int& idealHeight)
{
    idealWidth = 128;
    if (isSeparator)
    {
        idealHeight = 1;
        return;
    }
    idealHeight = 40;
    // Measured at 20, half the item height, though the text is drawn at 13.5. The surplus makes
    // room for indents and marks: a text drawn 135 wide measures about 200. Short texts rely on
    // the minimum of 128.
    const auto font = getPopupMenuFont().withHeight(static_cast<float>(idealHeight) * 0.5f);
    idealWidth = juce::jmax(128, static_cast<int>(std::ceil(font.getStringWidthFloat(text))));
}

// Menus keep their size even when their target component is drawn scaled.
bool PlumoLookAndFeel::shouldPopupMenuScaleWithTargetComponent(const juce::PopupMenu::Options&) { return false; }

juce::Rectangle<int> PlumoLookAndFeel::getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                                        juce::Rectangle<int> parentArea)
{
    // Only the size is used here, so the colour has no effect.
    const auto layout = plumoLayoutTooltipText(tipText, juce::Colours::black);
    // Adds 16 pixels on the left and right and 12 above and below the text.
    const int w = static_cast<int>(layout.getWidth() + 32.0f);
    const int h = static_cast<int>(layout.getHeight() + 24.0f);
    // Opens towards the middle of the area. With the centre at 960 and a width of 132, a pointer
    // at 1500 gives 1356, so the tip ends 12 pixels before the pointer; a pointer at 100 gives
    // 124. The height follows the same idea, and the last step moves the box inside the area.
    const int x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24;
    const int y = screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6;
    return juce::Rectangle<int>(x, y, w, h).constrainedWithin(parentArea);
}

void PlumoLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    juce::Graphics::ScopedSaveState save(g);
    const juce::Rectangle<float> box(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height));
    g.setColour(juce::Colour(0xccffffff));
    g.fillRoundedRectangle(box, 4.0f);
    g.drawRoundedRectangle(box, 4.0f, 1.0f);
    // The line runs from 1 to width - 1, which is empty for widths up to 2.
    if (width - 1 > 1)
    {
        g.setColour(juce::Colour(0x0d000000));
        g.drawHorizontalLine(static_cast<int>(static_cast<float>(height) - 1.0f), 1.0f, static_cast<float>(width - 1));
    }
    g.setColour(juce::Colour(0xcc1b1d20));
    // Must stay the same style and point size as in plumoLayoutTooltipText, which the box was
    // measured with.
    g.setFont(mediumFont(12.0f).withPointHeight(12.0f));
    g.drawText(text, juce::Rectangle<int>(0, 0, width, height), juce::Justification(36), true);
}

juce::TextLayout plumoLayoutTooltipText(const juce::String& text, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification(juce::Justification(36));
    s.setWordWrap(juce::AttributedString::byWord);
    s.append(text, juce::Font().withTypefaceStyle("Medium").withPointHeight(12.0f), colour);
    juce::TextLayout layout;
    // Wraps between words at 400 at most and evens out the line lengths, so a long tip doesn't end
    // in one short line.
    layout.createLayoutWithBalancedLineLengths(s, 400.0f);
    return layout;
}

} // namespace plumo::ui
