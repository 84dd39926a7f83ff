// How a knob draws itself: the cap picture of its layout, the pointer, the
// value arcs of some layouts and the label or value line.
#include "ui/foundation/controls/Knob.h"
#include "ui/foundation/PlumoLookAndFeel.h"

#include <BinaryData.h>

#include <cmath>

namespace plumo::quillon_plugin::ui {

namespace {

using Mode = UnmanagedKnob::SizeMode;

constexpr float kSweep = 4.712389f;      // 270 degrees
// Half of kSweep, so the two must change together. A proportion p becomes the angle p * kSweep -
// kStartAngle: 0 gives -135 degrees, 0.5 gives twelve o'clock and 1 gives +135.
constexpr float kStartAngle = 2.3561945f; // 135 degrees either side of twelve o'clock

// Points at embedded bytes it does not own; null data means the layout has no cap picture.
struct Picture
{
    const char* data;
    int size;
};

// The plain layouts share the cap of their namesakes, and the miniature knob reuses the dark grey
// amplifier cap in a smaller box.
Picture capOf(Mode mode)
{
    switch (mode)
    {
    case Mode::ampSlate:
    case Mode::ampSlatePlain: return { BinaryData::knob_cap_dark_slate_png, BinaryData::knob_cap_dark_slate_pngSize };
    case Mode::ampLightBlue: return { BinaryData::knob_cap_light_blue_png, BinaryData::knob_cap_light_blue_pngSize };
    case Mode::ampDarkDotted: return { BinaryData::knob_cap_dark_dotted_png, BinaryData::knob_cap_dark_dotted_pngSize };
    case Mode::ampLightDotted:
    case Mode::ampLightDottedPlain:
        return { BinaryData::knob_cap_light_dotted_png, BinaryData::knob_cap_light_dotted_pngSize };
    case Mode::ampDarkGrey:
    case Mode::miniature: return { BinaryData::knob_cap_dark_grey_png, BinaryData::knob_cap_dark_grey_pngSize };
    case Mode::ampSilver:
    case Mode::ampSilverPlain: return { BinaryData::knob_cap_silver_png, BinaryData::knob_cap_silver_pngSize };
    case Mode::pedalBlack: return { BinaryData::knob_pedal_black_png, BinaryData::knob_pedal_black_pngSize };
    case Mode::pedalBlackGlow:
        return { BinaryData::knob_pedal_black_glow_png, BinaryData::knob_pedal_black_glow_pngSize };
    case Mode::pedalSmall: return { BinaryData::knob_pedal_small_png, BinaryData::knob_pedal_small_pngSize };
    case Mode::pedalGrey: return { BinaryData::knob_pedal_grey_png, BinaryData::knob_pedal_grey_pngSize };
    case Mode::header: break;
    }
    return { nullptr, 0 };
}

// Colours of an amplifier or cabinet knob (arcs only where hasArcs).
struct AmpStyle
{
    // Has no alpha byte, so a colour made from it is transparent until paint gives it an alpha for
    // the enabled or disabled state.
    juce::uint32 pointerRgb;
    bool hasArcs;
    juce::Colour track, value, text;
};

AmpStyle ampStyleOf(Mode mode)
{
    const juce::Colour lightTrack(0x3aceddf0), darkTrack(0x40000000);
    switch (mode)
    {
    case Mode::ampSlate: return { 0xceddf0, true, lightTrack, juce::Colour(0xffffffff), juce::Colour(0x99ffffff) };
    case Mode::ampLightBlue: return { 0x2e3540, true, lightTrack, juce::Colour(0xffffffff), juce::Colour(0x99ffffff) };
    case Mode::ampSlatePlain: return { 0xceddf0, false, {}, {}, juce::Colour(0x99ffffff) };
    case Mode::ampDarkDotted: return { 0xceddf0, false, {}, {}, juce::Colour(0xe62d3238) };
    case Mode::ampLightDotted:
    case Mode::ampLightDottedPlain: return { 0x32373e, false, {}, {}, juce::Colour(0xe62d3238) };
    case Mode::ampDarkGrey: return { 0xffffff, true, darkTrack, juce::Colour(0xff000000), juce::Colour(0xcc000000) };
    case Mode::ampSilver: return { 0x383b3d, true, darkTrack, juce::Colour(0xff000000), juce::Colour(0xcc000000) };
    case Mode::ampSilverPlain: return { 0x383b3d, false, {}, {}, juce::Colour(0xcc000000) };
    default: break;
    }
    return {};
}

const juce::Colour kDisabledText(0x80777777);

void drawCap(juce::Graphics& g, Mode mode, juce::Rectangle<float> box, float opacity)
{
    const auto picture = capOf(mode);
    if (picture.data == nullptr)
        return;
    // The cache keeps the decoded picture between paints, so a repaint during a drag need not
    // decode it again.
    const auto image = juce::ImageCache::getFromMemory(picture.data, picture.size);
    // Keeps the opacity from carrying over into what is drawn next.
    juce::Graphics::ScopedSaveState save(g);
    g.setOpacity(opacity);
    g.drawImage(image, box, juce::RectanglePlacement::centred);
}

// The pointer: a bar given around the rotation centre with its two lower
// corners rounded, turned to the value's angle and moved to the centre.
void drawPointer(juce::Graphics& g, juce::Rectangle<float> bar, juce::Point<float> centre, float angle,
                 juce::Colour colour)
{
    juce::Path pointer;
    pointer.addRoundedRectangle(bar.getX(), bar.getY(), bar.getWidth(), bar.getHeight(), 1.0f, 1.0f, false, false,
                                true, true);
    g.setColour(colour);
    // The bar is built around the origin, so the turn must come before the move; the other way
    // round it would swing about the component's corner.
    g.fillPath(pointer, juce::AffineTransform::rotation(angle).translated(centre));
}

void strokeArc(juce::Graphics& g, float from, float to, juce::Colour colour)
{
    juce::Path arc;
    // Angles run clockwise from twelve o'clock, as in drawPointer, so pointer and arcs can share
    // them.
    arc.addCentredArc(40.0f, 24.0f, 23.0f, 23.0f, 0.0f, from, to, true);
    g.setColour(colour);
    // Butt ends let neighbouring arcs meet without overlapping, which would show as darker spots
    // in the translucent track.
    g.strokePath(arc, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Font pedalFont(juce::LookAndFeel& lookAndFeel)
{
    // The condensed typeface is used only when the look and feel is of this type and has loaded
    // it; otherwise a bold font of the same height and spacing stands in.
    if (auto* plumo = dynamic_cast<plumo::ui::PlumoLookAndFeel*>(&lookAndFeel);
        plumo != nullptr && plumo->condensedSemiBoldTypeface != nullptr)
        return juce::Font(plumo->condensedSemiBoldTypeface).withHeight(10.0f).withExtraKerningFactor(0.04f);
    return juce::Font(10.0f, juce::Font::bold).withExtraKerningFactor(0.04f);
}

float clampedProportion(double proportion)
{
    if (!(proportion > 0.0)) // also NaN
        return 0.0f;
    return static_cast<float>(std::min(proportion, 1.0));
}

} // namespace

void UnmanagedKnob::paint(juce::Graphics& g)
{
    const float pV = clampedProportion(valueToProportionOfLength(getValue()));
    // The arcs start from zero, or from the minimum when that is above zero. For a linear range of
    // -12 to 12, pO is 0.5 and aO is 0; a value of 6 gives pV 0.75 and aV 67.5 degrees, so the
    // value arc runs right from twelve o'clock.
    const float pO = clampedProportion(valueToProportionOfLength(std::max(0.0f, static_cast<float>(getMinimum()))));
    const float aV = pV * kSweep - kStartAngle;
    const float aO = pO * kSweep - kStartAngle;
    const float cx = static_cast<float>(getWidth()) * 0.5f;
    const bool enabled = isEnabled();
    const auto text = getShownText();
    const int w = getWidth();
    const int h = getHeight();

    // The drawFittedText calls below pass no scale of their own and use this default, so long text
    // is shortened, not squeezed.
    juce::Font::setDefaultMinimumHorizontalScaleFactor(1.0f);
    g.setFont(juce::Font(13.5f, juce::Font::plain).withExtraKerningFactor(0.05f));

    // Puts the cap picture on a whole pixel while the pointer keeps the fraction: at width 81,
    // left is 0.5, the cap starts at 0 and the pointer turns about 40.5.
    auto truncated = [](float v) { return static_cast<float>(static_cast<int>(v)); };
    const juce::Colour pedalPointer(enabled ? 0xe6ffffff : 0x39ffffff);
    auto pedalTextColour = [&] {
        if (!enabled)
            return kDisabledText;
        const auto stored = getProperties().getWithDefault(Knobs::kIdentifierPedalModeLabelColour, "ffffffff");
        // The stored alpha is replaced, so only the red, green and blue of the property count.
        return juce::Colour::fromString(stored.toString()).withAlpha(static_cast<juce::uint8>(0xe6));
    };

    switch (sizeMode)
    {
    case ampSlate:
    case ampLightBlue:
    case ampDarkDotted:
    case ampLightDotted:
    case ampDarkGrey:
    case ampSilver:
    case ampSlatePlain:
    case ampSilverPlain:
    case ampLightDottedPlain:
    {
        const auto style = ampStyleOf(sizeMode);
        const float left = cx - 40.0f;
        drawCap(g, sizeMode, { truncated(left), 0.0f, 80.0f, 85.0f }, enabled ? 1.0f : 0.35f);
        drawPointer(g, { -1.0f, -16.0f, 2.0f, 12.0f }, { left + 40.0f, 24.0f }, aV,
                    juce::Colour(style.pointerRgb).withAlpha(static_cast<juce::uint8>(enabled ? 0xff : 0x59)));
        if (style.hasArcs)
        {
            const auto track = enabled ? style.track : juce::Colour(0x26777777);
            const auto value = enabled ? style.value : juce::Colour(0x59777777);
            // Ordering the two angles lets one set of three arcs cover both sides of zero. In the
            // -12 to 12 range a value of -6 gives low -67.5 and high 0 degrees: track, value, then
            // track up to 135.
            const float low = std::min(aO, aV), high = std::max(aO, aV);
            strokeArc(g, -kStartAngle, low, track);
            strokeArc(g, low, high, value);
            strokeArc(g, high, kStartAngle, track);
        }
        g.setColour(enabled ? style.text : kDisabledText);
        // The same rectangle as the amplifier valueField, so the editor opens over this text;
        // change both together.
        g.drawFittedText(text, 5, 49, static_cast<int>(static_cast<float>(w) - 10.0f), 13,
                         juce::Justification::centred, 1);
        break;
    }
    case pedalBlack:
    case pedalBlackGlow:
    case pedalGrey:
    {
        const float left = cx - 35.0f;
        drawCap(g, sizeMode, { truncated(left), 0.0f, 70.0f, 100.0f }, 1.0f);
        drawPointer(g, { -1.0f, -19.0f, 2.0f, 14.0f }, { left + 35.0f, sizeMode == pedalGrey ? 31.0f : 30.5f }, aV,
                    pedalPointer);
        g.setColour(pedalTextColour());
        g.setFont(pedalFont(getLookAndFeel()));
        if (sizeMode == pedalGrey)
        {
            // Must match belowCap, which places the field and the editor for this line.
            const int t = std::min(h, 55);
            g.drawFittedText(text, 0, t, w, std::min(h - t, 12), juce::Justification::centred, 1);
        }
        else
            g.drawFittedText(text, 2, -1, static_cast<int>(static_cast<float>(w) - 4.0f), 12,
                             juce::Justification::centred, 1);
        break;
    }
    case pedalSmall:
    {
        // At width 53, left is -0.25, which truncates towards zero to 0 for the cap, while the
        // pointer turns about x 26.25.
        const float left = cx - 26.75f;
        drawCap(g, sizeMode, { truncated(left), 5.0f, 53.0f, 72.0f }, 1.0f);
        drawPointer(g, { -1.0f, -13.0f, 2.0f, 10.0f }, { left + 26.5f, 25.5f }, aV, pedalPointer);
        g.setColour(pedalTextColour());
        g.setFont(pedalFont(getLookAndFeel()));
        g.drawFittedText(text, 2, -1, static_cast<int>(static_cast<float>(w) - 4.0f), 12,
                         juce::Justification::centred, 1);
        break;
    }
    case header:
    {
        const float left = cx - 33.5f;
        g.setColour(juce::Colours::white.withAlpha(static_cast<juce::uint8>(enabled ? 0xcc : 0x33)));
        // With its 1.5 stroke the ring fills x 43 to 67 and y 0 to 24, the right end of a 67 x 24
        // knob.
        g.drawEllipse(43.75f, 0.75f, 22.5f, 22.5f, 1.5f);
        drawPointer(g, { -0.5f, -7.0f, 1.0f, 7.0f }, { left + 55.0f, 12.0f }, aV, pedalPointer);
        // The header editor has a transparent background, so text drawn here would show through
        // what is being typed.
        if (editor == nullptr)
        {
            g.setColour(enabled ? juce::Colours::white : kDisabledText);
            g.setFont(juce::Font(11.0f));
            g.drawFittedText(text, 0, 0, 38, 24, juce::Justification::centredRight, 1);
        }
        break;
    }
    case miniature:
    {
        // This layout draws no text, in line with its empty valueField. At width 37, left is 0.5:
        // the cap starts at 0 and the pointer turns about x 19.
        const float left = cx - 18.0f;
        drawCap(g, sizeMode, { truncated(left), 0.0f, 37.0f, 37.0f }, 1.0f);
        drawPointer(g, { -0.5f, -6.0f, 1.0f, 6.0f }, { left + 18.5f, 15.5f }, aV,
                    juce::Colour(enabled ? 0xcc171717 : 0x33171717));
        break;
    }
    }
}

} // namespace plumo::quillon_plugin::ui
