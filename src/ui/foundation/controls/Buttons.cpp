/*
 * Draws buttons from embedded pictures, plus a rounded text switch made of colours alone. Most
 * picture buttons load four pictures up front, for on or off and hovered or not, and at paint time
 * choose one by toggle state and highlight. ImageRectButton keeps each picture with its own
 * rectangle, which its subclasses fill through initialize. CenteredImageButton differs: it takes
 * one picture and uses it as a stencil for a colour.
 */
#include "ui/foundation/controls/Buttons.h"

#include "ui/foundation/PlumoLookAndFeel.h"

#include <BinaryData.h>

#include <cmath>

namespace plumo::quillon_plugin::ui {

ButtonSlot slotFor(bool on, bool hovered)
{
    if (on)
        return hovered ? ButtonSlot::onHover : ButtonSlot::onNormal;
    return hovered ? ButtonSlot::offHover : ButtonSlot::offNormal;
}

juce::Image embeddedImage(const juce::String& resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource(resourceName.toRawUTF8(), size);
    // An unknown name gives a null image, which the paint code of the buttons that load by name
    // skips, so a missing picture leaves that state blank.
    if (data == nullptr || size <= 0)
        return {};
    // The cache shares the decoded picture, so buttons using the same resource do not each decode
    // it.
    return juce::ImageCache::getFromMemory(data, size);
}

namespace {

// The order is fixed: the constructors and initialize pick suffixes by number. "button_stomp_kick"
// with suffix 0 becomes "button_stomp_kick_on_normal_png".
const char* const stateSuffixes[] = { "_on_normal_png", "_on_hover_png", "_off_normal_png", "_off_hover_png" };

// Draws the picture into the area as large as it fits, centred, keeping its
// aspect ratio.
void drawFitted(juce::Graphics& g, const ImageRectButton::Slot& slot)
{
    // Small pictures are enlarged as well as large ones reduced. Slots without an area or picture
    // draw nothing.
    if (slot.area.getWidth() > 0 && slot.area.getHeight() > 0 && slot.image.isValid())
        g.drawImage(slot.image, slot.area.toFloat(), juce::RectanglePlacement::centred);
}

} // namespace

// Footswitch.

StompButton::StompButton(const juce::String& resourceBaseName) : juce::Button("Button")
{
    setClickingTogglesState(true);
    onNormal = embeddedImage(resourceBaseName + stateSuffixes[0]);
    onHover = embeddedImage(resourceBaseName + stateSuffixes[1]);
    offNormal = embeddedImage(resourceBaseName + stateSuffixes[2]);
    offHover = embeddedImage(resourceBaseName + stateSuffixes[3]);
}

StompButton::~StompButton() = default;

// Takes clicks in a fixed 26 x 26 square, x 11 to 36 and y 0 to 25, whatever the button's size.
// Changing the layout means changing these numbers too.
bool StompButton::hitTest(int x, int y) { return x >= 11 && x < 37 && y >= 0 && y < 26; }

void StompButton::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    juce::Graphics::ScopedSaveState saved(g);
    const auto on = getToggleState();
    const auto& image = on ? (highlighted ? onHover : onNormal) : (highlighted ? offHover : offNormal);
    if (image.isNull())
        return;
    // The cap pictures are drawn at a quarter of their size, a little left of
    // and above the button's centre.
    const int w = image.getWidth(), h = image.getHeight();
    // An eighth of the picture is half of its drawn size, which centres it before the shift by 5
    // and 4. In a button 48 wide, a picture 104 wide would be drawn 26 wide at x = 24 - 13 - 5 =
    // 6.
    const juce::Rectangle<int> target(getWidth() / 2 - w / 8 - 5, getHeight() / 2 - h / 8 - 4, w / 4, h / 4);
    g.drawImage(image, target.toFloat(), juce::RectanglePlacement::stretchToFit);
}

// Picture-rectangle buttons.

ImageRectButton::ImageRectButton(const juce::String& buttonName) : juce::Button(buttonName) {}

ImageRectButton::~ImageRectButton() = default;

void ImageRectButton::initialize(const juce::String& resourceBaseName, const juce::Rectangle<int>& offArea,
                                 const juce::Rectangle<int>& onArea)
{
    // Normal and hover share a rectangle, so hovering does not move the picture; just toggling
    // can.
    setSlot_(ButtonSlot::onNormal, embeddedImage(resourceBaseName + stateSuffixes[0]), onArea);
    setSlot_(ButtonSlot::onHover, embeddedImage(resourceBaseName + stateSuffixes[1]), onArea);
    setSlot_(ButtonSlot::offNormal, embeddedImage(resourceBaseName + stateSuffixes[2]), offArea);
    setSlot_(ButtonSlot::offHover, embeddedImage(resourceBaseName + stateSuffixes[3]), offArea);
}

void ImageRectButton::setSlot_(ButtonSlot s, const juce::Image& image, juce::Rectangle<int> area)
{
    slots[(size_t) s] = { image, area };
}

bool ImageRectButton::hitTest(int x, int y)
{
    // The on rectangle is used in both states, so the clickable area stays the same when the
    // button toggles. An empty rectangle takes no clicks.
    const auto& area = slots[(size_t) ButtonSlot::onHover].area;
    return area.getWidth() > 0 && area.getHeight() > 0 && area.contains(x, y);
}

void ImageRectButton::resized() { repaint(); }

void ImageRectButton::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    juce::Graphics::ScopedSaveState saved(g);
    drawFitted(g, slots[(size_t) slotFor(getToggleState(), highlighted)]);
}

// The pressed key sits inside the raised key's 60 x 38 rectangle, with 10 free at left and right,
// 6 above and 13 below. By ImageRectButton's hit test, just the pressed key's 40 x 19 takes
// clicks, not the shadow around it.
StompSquareKickButton::StompSquareKickButton() : ImageRectButton("KICK")
{
    setClickingTogglesState(true);
    // Pressed key 80 x 38 and raised key with its shadow 120 x 76, both shown
    // at half size.
    initialize("button_stomp_kick", { 0, 0, 60, 38 }, { 10, 6, 40, 19 });
}

StompSquareKickButton::~StompSquareKickButton() = default;

StompHorizontalTwoModeButton::StompHorizontalTwoModeButton() : ImageRectButton(juce::String())
{
    setClickingTogglesState(true);
    // On and off share one rectangle. It starts left of and above the button's origin and reaches
    // to x = 69 and y = 140.
    initialize("button_stomp_mode", { -24, -2, 93, 142 }, { -24, -2, 93, 142 });
}

StompHorizontalTwoModeButton::~StompHorizontalTwoModeButton() = default;

// Icons.

EmbeddedIconButton::EmbeddedIconButton(IconType iconType) : juce::Button("EmbeddedIcon")
{
    setClickingTogglesState(true);
    struct Icon
    {
        const char* normal;
        const char* hover;
        juce::Rectangle<int> area;
        float idle;
    };
    // Indexed by the number of the IconType, so the rows must keep the order of that enum. The
    // first three icons have one picture and show hover by going from 0.8 to full opacity; the
    // other two change the picture and stay at full opacity.
    static const Icon icons[] = {
        { "icon_fork_png", "icon_fork_png", { 0, 0, 16, 18 }, 0.8f },
        { "icon_redo_png", "icon_redo_png", { 0, 0, 16, 18 }, 0.8f },
        { "icon_undo_png", "icon_undo_png", { 0, 0, 16, 18 }, 0.8f },
        { "icon_bin_png", "icon_bin_filled_png", { 0, 0, 24, 24 }, 1.0f },
        { "icon_search_png", "icon_search_bold_png", { 0, 0, 24, 24 }, 1.0f },
    };
    const auto type = (int) iconType;
    // A type outside the table leaves the slots unfilled.
    if (type < 0 || type >= (int) std::size(icons))
        return;
    const auto& icon = icons[type];
    const auto normal = embeddedImage(icon.normal);
    const auto hover = embeddedImage(icon.hover);
    // On and off get the same pictures: the toggle state changes, but the look follows hover
    // alone.
    slots[(size_t) ButtonSlot::onNormal] = { normal, icon.area };
    slots[(size_t) ButtonSlot::onHover] = { hover, icon.area };
    slots[(size_t) ButtonSlot::offNormal] = { normal, icon.area };
    slots[(size_t) ButtonSlot::offHover] = { hover, icon.area };
    idleOpacity = icon.idle;
}

EmbeddedIconButton::~EmbeddedIconButton() = default;

void EmbeddedIconButton::resized() { repaint(); }

void EmbeddedIconButton::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    juce::Graphics::ScopedSaveState saved(g);
    g.setOpacity(highlighted ? 1.0f : idleOpacity);
    drawFitted(g, slots[(size_t) slotFor(getToggleState(), highlighted)]);
}

// Rounded text switch.

RoundedFunctionToggleButton::RoundedFunctionToggleButton(const juce::String& text)
    : juce::Button("RoundedFunctionToggleButton"), label(text)
{
    setClickingTogglesState(true);
}

RoundedFunctionToggleButton::~RoundedFunctionToggleButton() = default;

// Works out fill, outline and text colour from the state alone, without touching the button. A
// style other than 0 or 1 keeps the transparent start values, so nothing visible is drawn.
RoundedFunctionToggleButton::Colours RoundedFunctionToggleButton::coloursFor(int style, bool on, bool hovered,
                                                                             bool enabled)
{
    // No outline makes paintButton skip the stroke, while a clear one is still stroked, with a
    // transparent colour.
    const auto none = std::optional<juce::Colour>();
    const juce::Colour clear(0x00000000);
    Colours c{ clear, none, clear };
    if (style == 0)
    {
        if (!on)
            c = { juce::Colour(hovered ? 0x33ceddf0 : 0x1aceddf0), juce::Colour(0x26ffffff), juce::Colour(0xf2ffffff) };
        else if (!hovered)
            c = { juce::Colour(0xffafb9c2), none, juce::Colour(0xff2d3238) };
        else
            c = { juce::Colour(0xffd1dbe3), clear, juce::Colour(0xff2d3238) };
    }
    else if (style == 1)
    {
        if (!on)
            c = { juce::Colour(hovered ? 0x4cffffff : 0x1a000000), clear, juce::Colour(0xff000000) };
        else if (!hovered)
            c = { juce::Colour(0xff2d3238), none, juce::Colour(0xf2ffffff) };
        else
            c = { juce::Colour(0xff1b1e22), juce::Colour(0x26ffffff), juce::Colour(0xf2ffffff) };
    }
    if (!enabled)
    {
        // Half of each alpha, rounded half to even.
        const auto half = [](juce::Colour colour) {
            // An alpha of 255 gives 127.5 and becomes 128; 51 gives 25.5 and becomes 26.
            const auto a = (int) std::nearbyint(colour.getAlpha() * 0.5);
            return colour.withAlpha((juce::uint8) juce::jmin(255, a));
        };
        c.fill = half(c.fill);
        if (c.outline)
            c.outline = half(*c.outline);
        c.text = half(c.text);
    }
    return c;
}

void RoundedFunctionToggleButton::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    // The button draws itself just under this look and feel; under another one it stays blank.
    if (dynamic_cast<plumo::ui::PlumoLookAndFeel*>(&getLookAndFeel()) == nullptr)
        return;
    juce::Graphics::ScopedSaveState saved(g);
    const auto colours = coloursFor(colourStyle, getToggleState(), highlighted, isEnabled());
    const auto bounds = getLocalBounds().toFloat();
    g.setColour(colours.fill);
    g.fillRoundedRectangle(bounds, 10.5f);
    if (colours.outline)
    {
        g.setColour(*colours.outline);
        // The line is 1 wide and centred on its path, so the half-pixel inset keeps it inside the
        // button: at a width of 60 the path runs from 0.5 to 59.5. The jmax calls keep tiny
        // buttons from giving a negative size.
        g.drawRoundedRectangle(0.5f, 0.5f, juce::jmax(0.0f, bounds.getWidth() - 1.0f),
                               juce::jmax(0.0f, bounds.getHeight() - 1.0f), 10.5f, 1.0f);
    }
    g.setFont(plumo::ui::labelFont().withPointHeight(11.0f));
    g.setColour(colours.text);
    g.drawText(label, bounds, juce::Justification::centred, true);
}

} // namespace plumo::quillon_plugin::ui

namespace plumo::juce_plugin_template::ui {

// The width and height are the size to draw at, independent of the button's own size.
CenteredImageButton::CenteredImageButton(const juce::String& name, const juce::Image& picture, float w, float h)
    : juce::Button(name), image(picture), width(w), height(h)
{
}

CenteredImageButton::~CenteredImageButton() = default;

void CenteredImageButton::paintButton(juce::Graphics& g, bool highlighted, bool)
{
    juce::Colour colour;
    if (isEnabled())
        colour = findColour(highlighted ? highlightedColourId : normalColourId);
    else
    {
        // The disabled colour comes from the look and feel if it defines one. Asking first gives a
        // plain black fallback instead of looking up a colour that was never set.
        auto& lookAndFeel = getLookAndFeel();
        const auto id = (int) plumo::ui::PlumoLookAndFeel::blackColourId;
        colour = lookAndFeel.isColourSpecified(id) ? lookAndFeel.findColour(id) : juce::Colours::black;
    }
    g.setColour(colour);
    const auto w = (float) getWidth(), h = (float) getHeight();
    // The last argument fills the picture's alpha channel with the current colour, so its own
    // colours do not show. A 16 x 16 picture in a 40 x 30 button lands at (12, 7).
    g.drawImage(image, { w * 0.5f - width * 0.5f, h * 0.5f - height * 0.5f, width, height },
                juce::RectanglePlacement::centred, true);
}

} // namespace plumo::juce_plugin_template::ui
