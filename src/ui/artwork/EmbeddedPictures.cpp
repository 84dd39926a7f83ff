/*
 * Builds the list of pictures to embed, each with a file name, a pixel size, a design size and a
 * function that draws it. Building the list draws nothing: the functions run later, when a caller
 * hands them a canvas, so what they capture must still be valid after embeddedPictures has
 * returned. The helpers paint one kind of part from back to front, in design units, and take flags
 * or a state number, so that the variants of a button or icon share one geometry.
 */
#include "Pictures.h"
#include "Rig.h"

#include <cmath>

namespace plumo::artwork {

using namespace juce;

namespace {

// Two pixels to a design unit: a 32 x 32 picture is drawn in coordinates from 0 to 16.
Picture pic(const String& file, int w, int h, std::function<void(Canvas&)> draw)
{
    return { file, w, h, (float) w * 0.5f, (float) h * 0.5f, std::move(draw) };
}

// For pictures with another density or an odd size: 156 x 158 pixels on a 39 x 39.5 design is four
// pixels to a unit.
Picture pic(const String& file, int w, int h, float dw, float dh, std::function<void(Canvas&)> draw)
{
    return { file, w, h, dw, dh, std::move(draw) };
}

void strokeWhite(Canvas& c, const Path& p, float width, float alpha = 1.0f)
{
    c.g.setColour(Colours::white.withAlpha(alpha));
    c.g.strokePath(p, iconStroke(width));
}

// A shadow cast downwards by a raised part: a stack of soft shadows that grow
// fainter and wider with the distance, so it fades out instead of ending.
void castShadow(Canvas& c, const Path& shape, float length, float strength)
{
    const int steps = 6;
    for (int i = 0; i < steps; ++i)
    {
        // t runs from 0 to 1 over the six steps. With length 22 and strength 1 the second step has
        // t 0.2: opacity 0.36, spread 2.1 and a drop of 5.4. The last step has opacity 0, which is
        // what lets the shadow fade out instead of ending.
        const float t = (float) i / (float) (steps - 1);
        softShadow(c, shape, Colours::black.withAlpha(strength * (1.0f - t) * 0.45f), 1.0f + t * length * 0.25f,
                   { t * length * 0.08f, 1.0f + t * length });
    }
}

// A round footswitch seen from above: a knurled metal bezel and a domed cap
// with its symbol; pressed (on) the cap sits lower, hovered it catches more
// light.
void footswitchCap(Canvas& c, bool on, bool hover, int symbol)
{
    auto& g = c.g;
    const Point<float> centre(c.w * 0.5f, c.w * 0.5f);
    // Leaves 2.5 units around the bezel for its shadow; on the 39-unit design the radius is 17.
    const float bezelRadius = c.w * 0.5f - 2.5f;
    const auto bezel = Rectangle<float>(bezelRadius * 2, bezelRadius * 2).withCentre(centre);
    Path bezelShape;
    bezelShape.addEllipse(bezel);
    // Painted before the bezel, which then covers the middle and leaves the rim of the shadow.
    softShadow(c, bezelShape, Colours::black.withAlpha(0.65f), 1.6f, { 0.5f, 1.3f });

    // Bezel: dark brushed metal with a knurled edge.
    g.setGradientFill(ColourGradient(Colour(0xff6c737b), bezel.getX(), bezel.getY(), Colour(0xff1d2125),
                                     bezel.getRight(), bezel.getBottom(), false));
    g.fillEllipse(bezel);
    for (int i = 0; i < 72; ++i)
    {
        // A mark every 5 degrees, clockwise from the top. Light and dark alternate, so the count
        // has to stay even, or two marks of one kind would meet at the top.
        const float a = MathConstants<float>::twoPi * (float) i / 72.0f;
        const Point<float> dir(std::sin(a), -std::cos(a));
        g.setColour((i % 2 == 0 ? Colours::white : Colours::black).withAlpha(i % 2 == 0 ? 0.16f : 0.3f));
        g.drawLine(Line<float>(centre + dir * (bezelRadius - 1.8f), centre + dir * (bezelRadius - 0.2f)), 0.35f);
    }
    g.setColour(Colours::black.withAlpha(0.5f));
    g.drawEllipse(bezel.reduced(2.1f), 0.5f);

    // Cap: polished dome lit from the upper left.
    const float r = bezelRadius - (on ? 3.4f : 2.7f);
    // With a bezel radius of 17 the cap measures 13.6 pressed and 14.3 raised. The smaller radius,
    // the 0.3 drop and the tighter shadow below work together to make it look pushed in.
    const auto dome = Rectangle<float>(r * 2, r * 2).withCentre(centre.translated(0, on ? 0.3f : 0.0f));
    Path domeShape;
    domeShape.addEllipse(dome);
    softShadow(c, domeShape, Colours::black.withAlpha(on ? 0.5f : 0.75f), on ? 0.6f : 1.2f, { 0.3f, on ? 0.4f : 1.0f });
    const auto light = Colour(on ? 0xffc9ced3 : 0xffeef1f4).brighter(hover ? 0.12f : 0.0f);
    const auto shade = Colour(on ? 0xff50565d : 0xff747b83).brighter(hover ? 0.15f : 0.0f);
    // A radial gradient, whose light centre sits up and left of the middle by 0.35 and 0.45 of the
    // radius. The rim and the highlight follow the same light direction.
    g.setGradientFill(ColourGradient(light, dome.getX() + r * 0.65f, dome.getY() + r * 0.55f, shade, dome.getRight(),
                                     dome.getBottom(), true));
    g.fillEllipse(dome);
    // Fine turned rings on the cap.
    for (float k = 0.35f; k < 0.95f; k += 0.12f)
    {
        // k is the ring's share of the dome radius: at 0.35 on a raised cap of 14.3 the ring has a
        // radius of about 5.
        g.setColour(Colours::white.withAlpha(0.06f));
        g.drawEllipse(dome.reduced(r * (1.0f - k)), 0.25f);
    }
    // Rim: light on the upper left, dark on the lower right.
    g.setGradientFill(ColourGradient(Colours::white.withAlpha(0.75f), dome.getX(), dome.getY(),
                                     Colours::black.withAlpha(0.45f), dome.getRight(), dome.getBottom(), false));
    // Drawn in by half the line width, so the rim does not spill onto the bezel.
    g.drawEllipse(dome.reduced(0.25f), 0.5f);
    // Specular highlight.
    const auto spot = Rectangle<float>(r * 1.1f, r * 0.55f).withCentre(dome.getCentre().translated(-r * 0.28f, -r * 0.5f));
    // Fades to clear at its lower edge, so the spot has no visible bottom outline.
    g.setGradientFill(ColourGradient(Colours::white.withAlpha(hover ? 0.55f : 0.4f), spot.getCentreX(), spot.getY(),
                                     Colours::white.withAlpha(0.0f), spot.getCentreX(), spot.getBottom(), false));
    g.fillEllipse(spot);

    // The symbol, engraved.
    const auto mid = dome.getCentre();
    // The symbol is sized from the cap and placed at the dome's centre, so it shrinks and drops
    // with a pressed cap.
    const float s = r * 0.42f;
    Path mark;
    // 0 draws the power symbol; other values draw the arrows.
    if (symbol == 0)
        mark = powerSymbol(mid, s);
    else
    {
        // Two opposed arrows: the twin switch swaps its channels.
        mark.startNewSubPath(mid.x - s, mid.y - s * 0.42f);
        mark.lineTo(mid.x + s, mid.y - s * 0.42f);
        // The head is a separate subpath through the shaft's end point. The lower arrow has the
        // same numbers with both signs turned, which is the upper one rotated by half a turn about
        // mid.
        mark.startNewSubPath(mid.x + s * 0.55f, mid.y - s * 0.85f);
        mark.lineTo(mid.x + s, mid.y - s * 0.42f);
        mark.lineTo(mid.x + s * 0.55f, mid.y + s * 0.01f);
        mark.startNewSubPath(mid.x + s, mid.y + s * 0.42f);
        mark.lineTo(mid.x - s, mid.y + s * 0.42f);
        mark.startNewSubPath(mid.x - s * 0.55f, mid.y - s * 0.01f);
        mark.lineTo(mid.x - s, mid.y + s * 0.42f);
        mark.lineTo(mid.x - s * 0.55f, mid.y + s * 0.85f);
    }
    g.setColour(Colours::white.withAlpha(0.45f));
    // The light copy goes first, shifted down and right; the dark mark then covers all but a thin
    // lit edge, which makes it look cut in. In the other order the symbol would look raised and
    // pale.
    g.strokePath(mark, iconStroke(r * 0.13f), AffineTransform::translation(0.15f, 0.25f));
    g.setColour(Colour(0xff2a2f35).withAlpha(0.9f));
    g.strokePath(mark, iconStroke(r * 0.13f));
}

// A small push key: pressed (flat, design 54 x 94 with the key at (16, 15)) or
// raised (79 x 163.5 with the key at (28, 16) and a shadow fading below it).
void pushKey(Canvas& c, bool on, bool hover, bool plus)
{
    // The key is 24 x 24 in both pictures. Its place differs by 12 across and 1 down, so a change
    // to one rectangle shifts the key when the pictures are swapped.
    const auto key = on ? Rectangle<float>(16, 15, 24, 24) : Rectangle<float>(28, 16, 24, 24);
    Path shape;
    shape.addRoundedRectangle(key, 4.0f);
    if (on)
        softShadow(c, shape, Colours::black.withAlpha(0.6f), 1.0f, { 0, 0.5f });
    else
        castShadow(c, shape, 22.0f, 1.0f);
    auto& g = c.g;
    g.setGradientFill(ColourGradient(Colour(on ? 0xff2c3035 : 0xff42474e).brighter(hover ? 0.2f : 0.0f), key.getX(),
                                     key.getY(), Colour(0xff15171a), key.getX(), key.getBottom(), false));
    g.fillPath(shape);
    // Bevel: a light top edge on the raised key.
    if (!on)
    {
        // The clip trims the bar to the key's round corners. It has to end with this block: left
        // in place, it would cut off the outer half of the outline stroked below.
        Graphics::ScopedSaveState save(g);
        g.reduceClipRegion(shape);
        g.setColour(Colours::white.withAlpha(0.14f));
        g.fillRect(key.withHeight(1.2f));
    }
    g.setColour(Colours::white.withAlpha(on ? 0.10f : 0.22f));
    g.strokePath(shape, PathStrokeType(0.5f));
    const auto centre = key.getCentre();
    Path sign;
    sign.startNewSubPath(centre.x - 5, centre.y);
    sign.lineTo(centre.x + 5, centre.y);
    // The minus key is the plus key without the upright, so both signs keep the same centre and
    // width.
    if (plus)
    {
        sign.startNewSubPath(centre.x, centre.y - 5);
        sign.lineTo(centre.x, centre.y + 5);
    }
    strokeWhite(c, sign, 1.4f, on ? 0.95f : 0.8f);
}

void labelKey(Canvas& c, Rectangle<float> key, const String& label, bool on, bool hover, float shadowLength)
{
    Path shape;
    shape.addRoundedRectangle(key, key.getHeight() * 0.5f);
    // A length of 0 leaves out the long shadow, as the pressed keys ask; the short contact shadow
    // below is drawn in either case.
    if (shadowLength > 0)
        castShadow(c, shape, shadowLength, 0.9f);
    softShadow(c, shape, Colours::black.withAlpha(0.5f), 1.0f, { 0, on ? 0.3f : 1.0f });
    auto& g = c.g;
    // Hover and pressed combine: a pressed key under the mouse is first lightened, then darkened,
    // and so still differs from one that is merely pressed.
    g.setGradientFill(ColourGradient(Colour(0xff45494f).brighter(hover ? 0.2f : 0.0f).darker(on ? 0.3f : 0.0f),
                                     key.getX(), key.getY(), Colour(0xff1a1c1f), key.getX(), key.getBottom(), false));
    g.fillPath(shape);
    g.setColour(Colours::white.withAlpha(0.2f));
    g.strokePath(shape, PathStrokeType(0.4f));
    // Letter height follows the key: a key 19 high gets 9.5.
    text(g, label, key, Faces::get().boldFont(key.getHeight() * 0.5f).withExtraKerningFactor(0.08f),
         Colours::white.withAlpha(on ? 0.95f : 0.75f));
}


// The look of a header line icon in its three states: idle, hovered and
// active (the page shown); the active one is filled with the accent.
struct IconState
{
    // Opacity of the white lines. The value 1 also marks the active state for iconPart.
    float lineAlpha;
    // Opacity of the fill; 0 means that no fill is painted.
    float fillAlpha;
};

// States other than 0 and 1 count as active.
IconState iconState(int state)
{
    switch (state)
    {
    case 0: return { 0.55f, 0.0f };
    case 1: return { 0.95f, 0.10f };
    default: return { 1.0f, 0.75f };
    }
}

// Outline of a part of a line icon: filled in the accent (lit from the upper
// left) when active, then stroked in white.
void iconPart(Canvas& c, const Path& shape, const IconState& s, float stroke = 1.0f)
{
    auto& g = c.g;
    if (s.fillAlpha > 0.0f)
    {
        const auto b = shape.getBounds();
        // Active is recognised by the full line opacity, not by a flag. Hover stops at 0.95 and
        // gets a white fill; raising it to 1 would turn its fill to the accent colour.
        const auto fill = s.lineAlpha >= 1.0f ? palette::accent : Colours::white;
        g.setGradientFill(ColourGradient(fill.brighter(0.35f).withAlpha(s.fillAlpha), b.getX(), b.getY(),
                                         fill.withAlpha(s.fillAlpha), b.getRight(), b.getBottom(), false));
        g.fillPath(shape);
    }
    // Stroked after the fill, which would otherwise cover the inner half of the line.
    strokeWhite(c, shape, stroke, s.lineAlpha);
}

void dot(Canvas& c, Point<float> centre, float radius, float alpha)
{
    c.g.setColour(Colours::white.withAlpha(alpha));
    c.g.fillEllipse(Rectangle<float>(radius * 2, radius * 2).withCentre(centre));
}

// The amplifier-and-cabinet page: a head with its knob row on a cabinet with
// one speaker.
void ampSelect(Canvas& c, int state)
{
    const auto s = iconState(state);
    Path head, cab, cone;
    head.addRoundedRectangle(Rectangle<float>(2.5f, 4.0f, c.w - 5.0f, 8.0f), 1.6f);
    cab.addRoundedRectangle(Rectangle<float>(3.5f, 13.5f, c.w - 7.0f, 13.0f), 1.6f);
    // The two bodies come first, because their fill in the hover and active states would hide the
    // knobs, lamp and speaker drawn below.
    iconPart(c, head, s);
    iconPart(c, cab, s);
    for (int i = 0; i < 4; ++i)
        dot(c, { 7.0f + (float) i * 3.2f, 8.0f }, 0.85f, s.lineAlpha);
    // The lamp is a little weaker than the lines unless the page is active: idle gives 0.55 * 0.8,
    // that is 0.44.
    dot(c, { c.w - 6.0f, 8.0f }, 1.0f, state == 2 ? 1.0f : s.lineAlpha * 0.8f);
    // y 20 is the middle of the cabinet, which reaches from 13.5 to 26.5; the cone has to move
    // with it.
    const Point<float> centre(c.w * 0.5f, 20.0f);
    cone.addEllipse(Rectangle<float>(9.0f, 9.0f).withCentre(centre));
    strokeWhite(c, cone, 1.0f, s.lineAlpha);
    dot(c, centre, 1.3f, s.lineAlpha);
    // Feet.
    Path feet;
    // One unit below the cabinet's lower edge at 26.5, so that a small gap separates the feet from
    // its outline.
    feet.startNewSubPath(6.5f, 27.5f);
    feet.lineTo(8.0f, 27.5f);
    feet.startNewSubPath(c.w - 8.0f, 27.5f);
    feet.lineTo(c.w - 6.5f, 27.5f);
    strokeWhite(c, feet, 1.0f, s.lineAlpha);
}

// The pedal-board page: a pedal with four knobs, its lamp and footswitch.
void pedalSelect(Canvas& c, int state)
{
    const auto s = iconState(state);
    Path box;
    box.addRoundedRectangle(Rectangle<float>(3.0f, 3.5f, c.w - 6.0f, 23.5f), 2.4f);
    iconPart(c, box, s);
    for (int i = 0; i < 4; ++i)
    {
        Path knob;
        // i % 2 picks the column and i < 2 the row. On the 20-unit design that gives x 7.3 and
        // 12.7, at y 8.3 and then 13.3.
        knob.addEllipse(Rectangle<float>(3.6f, 3.6f).withCentre({ i % 2 == 0 ? 7.3f : c.w - 7.3f, i < 2 ? 8.3f : 13.3f }));
        strokeWhite(c, knob, 0.8f, s.lineAlpha);
    }
    dot(c, { c.w * 0.5f, 17.2f }, 0.9f, s.lineAlpha);
    Path footswitch;
    footswitch.addEllipse(Rectangle<float>(5.4f, 5.4f).withCentre({ c.w * 0.5f, 22.0f }));
    strokeWhite(c, footswitch, 1.0f, s.lineAlpha);
    // Jacks on both sides.
    Path jacks;
    // The lines end on the side edges of the box, 3 units in from the picture's border, so they
    // appear to plug into it.
    jacks.startNewSubPath(1.2f, 9.0f);
    jacks.lineTo(3.0f, 9.0f);
    jacks.startNewSubPath(c.w - 3.0f, 9.0f);
    jacks.lineTo(c.w - 1.2f, 9.0f);
    strokeWhite(c, jacks, 1.0f, s.lineAlpha);
}

// The largest font of the face at most maxHeight high whose text fits width.
Font fittedFont(Font font, const String& s, float width, float maxHeight)
{
    font.setHeight(maxHeight);
    // Measured at the full height and then scaled in proportion, since text width grows with font
    // height. Text 60 wide for a width of 50 at height 10 ends up 8.33 high. Text that fits,
    // including empty text, keeps maxHeight, so there is no division by a zero width.
    const float natural = font.getStringWidthFloat(s);
    if (natural > width)
        font.setHeight(maxHeight * width / natural);
    return font;
}

// The product's mark: a quill crossing a string, in a ring.
void productMark(Canvas& c, Point<float> centre, float radius)
{
    auto& g = c.g;
    const auto ring = Rectangle<float>(radius * 2, radius * 2).withCentre(centre);
    g.setGradientFill(ColourGradient(Colour(0xff8b78ff), ring.getX(), ring.getY(), palette::accent.darker(0.35f),
                                     ring.getRight(), ring.getBottom(), false));
    g.fillEllipse(ring);
    g.setColour(Colours::white.withAlpha(0.85f));
    g.drawEllipse(ring.reduced(0.5f), 1.0f);
    // The string, then the quill over it.
    const float r = radius;
    // Lengths from here on are fractions of the radius, so the mark can be drawn at other sizes;
    // the line widths of 1 and 0.6 do not scale with it.
    g.setColour(Colours::white.withAlpha(0.45f));
    g.drawLine(centre.x - r * 0.62f, centre.y + r * 0.18f, centre.x + r * 0.62f, centre.y + r * 0.18f, 0.6f);
    Path quill;
    quill.startNewSubPath(centre.x - r * 0.45f, centre.y + r * 0.6f);
    // One curve runs up to the tip at the upper right and the next one back to a point just beside
    // the start. The gap between them is the width of the shaft's end.
    quill.cubicTo(centre.x - r * 0.25f, centre.y + r * 0.05f, centre.x + r * 0.05f, centre.y - r * 0.35f,
                  centre.x + r * 0.5f, centre.y - r * 0.62f);
    quill.cubicTo(centre.x + r * 0.3f, centre.y - r * 0.1f, centre.x, centre.y + r * 0.25f, centre.x - r * 0.38f,
                  centre.y + r * 0.64f);
    quill.closeSubPath();
    g.setColour(Colours::white);
    g.fillPath(quill);
}

void stripBadge(Canvas& c, const PedalSpec& pedal, bool on)
{
    // The model's round badge: a domed disc in the enclosure's colour in a
    // metal ring, with the model's emblem printed on it; grey when off.
    auto& g = c.g;
    // On the 72 x 78 design this puts the 60-unit ring at x 6 to 66. The empty slot picture uses
    // the same size and centre, and both have to change together for a row of badges to line up.
    const auto ring = Rectangle<float>(60, 60).withCentre({ c.w * 0.5f, c.h * 0.46f });
    Path disc;
    disc.addEllipse(ring);
    softShadow(c, disc, Colours::black.withAlpha(0.55f), 2.5f, { 0.8f, 1.8f });
    g.setGradientFill(ColourGradient(Colour(0xffeef0f3), ring.getX(), ring.getY(), Colour(0xff5b6167), ring.getRight(),
                                     ring.getBottom(), false));
    g.fillEllipse(ring);
    const auto face = ring.reduced(3.0f);
    const auto grey = Colour(0xff50555b);
    // Off replaces the enclosure and print colours and weakens the glint; the metal ring stays as
    // it is.
    const auto body = on ? pedal.body : grey;
    ColourGradient dome(body.brighter(0.45f), face.getX() + face.getWidth() * 0.3f, face.getY() + face.getHeight() * 0.25f,
                        body.darker(0.45f), face.getRight(), face.getBottom(), true);
    // Pins the true enclosure colour just past the middle. Without this stop the dome would be a
    // plain blend of its light and dark ends.
    dome.addColour(0.55, body);
    g.setGradientFill(dome);
    g.fillEllipse(face);
    g.setColour(Colours::black.withAlpha(0.45f));
    g.drawEllipse(face, 0.8f);
    const auto print = on ? pedal.print : Colour(0xff9aa0a6);
    float w = 0;
    // Has to precede the stroke below, which takes its width from w but is not made thinner than 2
    // units, so the emblem stays readable on a badge.
    const auto motif = pedalMotif(pedal, face.reduced(13.0f, 15.0f), w);
    const PathStrokeType stroke(jmax(w, 2.0f), PathStrokeType::curved, PathStrokeType::rounded);
    g.setColour(Colours::black.withAlpha(0.35f));
    // A dark copy 0.8 lower, laid under the print, lifts the emblem off the disc.
    g.strokePath(motif, stroke, AffineTransform::translation(0, 0.8f));
    g.setColour(print);
    g.strokePath(motif, stroke);
    if (pedal.deluxe)
        text(g, "DLX", Rectangle<float>(30, 8).withCentre({ face.getCentreX(), face.getBottom() - 8.5f }),
             Faces::get().blackFont(7.0f).withExtraKerningFactor(0.12f), print);
    // A glint on the dome.
    g.setGradientFill(ColourGradient(Colours::white.withAlpha(on ? 0.28f : 0.14f), face.getX(), face.getY(),
                                     Colours::white.withAlpha(0.0f), face.getCentreX(), face.getCentreY(), false));
    // Covers the upper 55 percent of the face. The gradient reaches clear at the face's centre, so
    // the lower edge of this ellipse does not show there.
    g.fillEllipse(face.reduced(2.0f).withHeight(face.getHeight() * 0.55f));
}

void tunerBackground(Canvas& c)
{
    auto& g = c.g;
    // Starts 6 units down to leave room for the notch above it.
    const auto panel = Rectangle<float>(0, 6, c.w, c.h - 6);
    Path shape;
    shape.addRoundedRectangle(panel, 8.0f);
    // Pointer notch in the middle of the top edge.
    Path notch;
    notch.addTriangle(c.w * 0.5f - 6, 6.5f, c.w * 0.5f + 6, 6.5f, c.w * 0.5f, 0.5f);
    // Panel and notch share one path and are filled once. The fill colours are partly transparent,
    // so two separate fills would show a darker seam where the notch's base, at 6.5, reaches into
    // the panel.
    shape.addPath(notch);
    g.setGradientFill(ColourGradient(Colour(0xad3d4855), 0, panel.getY(), Colour(0xad202b36), 0, panel.getBottom(), false));
    g.fillPath(shape);
    g.setColour(Colours::white.withAlpha(0.10f));
    // Follows the panel rectangle and not the joined shape, so the notch has no outline.
    g.drawRoundedRectangle(panel.reduced(0.5f), 8.0f, 0.8f);
    text(g, "TUNER", { 12, 12, 80, 14 }, Faces::get().boldFont(11.0f).withExtraKerningFactor(0.12f),
         Colours::white.withAlpha(0.7f), Justification::centredLeft);
}

} // namespace

Picture applicationIcon(int size)
{
    // The design is 512 x 512 for whatever size is asked, so the numbers below hold for each icon.
    // The file name does not carry the size; the drawing program puts it in the folder name.
    return pic("quillon-plugin-suite.png", size, size, 512.0f, 512.0f, [](Canvas& c) {
        auto& g = c.g;
        const auto r = c.bounds().reduced(32);
        Path tile;
        tile.addRoundedRectangle(r, 96.0f);
        // The tile is inset by 32 units, which gives this shadow room to fade, including its shift
        // of 8 downwards.
        softShadow(c, tile, Colours::black.withAlpha(0.5f), 14.0f, { 0, 8 });
        g.setGradientFill(ColourGradient(Colour(0xff3d4855), r.getX(), r.getY(), Colour(0xff141b22), r.getRight(),
                                         r.getBottom(), false));
        g.fillPath(tile);
        g.setColour(Colours::white.withAlpha(0.10f));
        g.strokePath(tile, PathStrokeType(4.0f));
        // A bass-guitar headstock quill in the accent colour crossing a speaker.
        speaker(g, r.getCentre().translated(0, 10), 150.0f, false);
        Path quill;
        quill.startNewSubPath(150, 390);
        quill.cubicTo(210, 300, 300, 190, 390, 120);
        quill.cubicTo(350, 210, 290, 300, 170, 400);
        quill.closeSubPath();
        // The gradient runs from the tip of the quill to its lower end, along its length.
        g.setGradientFill(ColourGradient(Colour(0xff8b78ff), 380, 120, palette::accent, 160, 400, false));
        g.fillPath(quill);
        g.setColour(Colours::white.withAlpha(0.9f));
        g.strokePath(quill, PathStrokeType(5.0f, PathStrokeType::curved, PathStrokeType::rounded));
    });
}

// The file names have to agree with the build's list in both directions: runPictures stops before
// drawing when a name is missing on either side. Add, rename or remove a picture in both places.
std::vector<Picture> embeddedPictures()
{
    std::vector<Picture> list;
    auto add = [&](Picture p) { list.push_back(std::move(p)); };

    // Preset browser.
    add(pic("browser_background.png", 2048, 1156, [](Canvas& c) {
        auto& g = c.g;
        g.setGradientFill(ColourGradient(Colour(0xff26313d), 0, 0, Colour(0xff161d25), c.w, c.h, false));
        g.fillAll();
        noise(c, c.bounds(), 41, 0.05f);
        // The design is 1024 x 578, so the panel leaves 48 units free on the left and right and 32
        // above and below. The dividing lines below are given in the same units and lie inside it.
        const auto panel = Rectangle<float>(48, 32, 928, 514);
        g.setColour(Colours::white.withAlpha(0.035f));
        g.fillRoundedRectangle(panel, 10.0f);
        g.setColour(Colours::white.withAlpha(0.08f));
        g.drawRoundedRectangle(panel, 10.0f, 1.0f);
        g.setColour(Colours::white.withAlpha(0.06f));
        g.drawLine(329, 87, 329, 528, 1.0f);
        g.drawLine(79, 78, 957, 78, 1.0f);
    }));
    add(pic("browser_search_field.png", 490, 48, [](Canvas& c) {
        auto& g = c.g;
        // Inset by half the outline's width; on the border itself the outer half of the line would
        // be cut off.
        const auto pill = c.bounds().reduced(0.5f);
        g.setColour(Colours::white.withAlpha(0.08f));
        g.fillRoundedRectangle(pill, pill.getHeight() * 0.5f);
        g.setColour(Colours::white.withAlpha(0.18f));
        g.drawRoundedRectangle(pill, pill.getHeight() * 0.5f, 1.0f);
        float stroke = 1;
        const auto m = magnifier({ 9, 6, 11, 11 }, stroke);
        // The width drawn is the 1.2 given here, not stroke.
        strokeWhite(c, m, 1.2f, 0.55f);
    }));
    add(pic("lf_icon_button_close.png", 32, 32, [](Canvas& c) { strokeWhite(c, cross(c.bounds().reduced(3.5f)), 1.3f); }));
    add(pic("Favoriteoff.png", 32, 32, [](Canvas& c) {
        c.g.setColour(Colours::white.withAlpha(0.7f));
        // The outline adds half its 1-unit line around the shape, so size 7.0 here ends about
        // where the filled star's 7.5 does and the icon does not seem to grow when switched.
        c.g.strokePath(star({ 8, 8.4f }, 7.0f, 3.0f), PathStrokeType(1.0f, PathStrokeType::curved, PathStrokeType::rounded));
    }));
    add(pic("Favoriteon.png", 32, 32, [](Canvas& c) {
        c.g.setColour(Colour(0xffffd33f));
        c.g.fillPath(star({ 8, 8.4f }, 7.5f, 3.2f));
    }));
    add(pic("icon_menu_tick.png", 32, 32, [](Canvas& c) { strokeWhite(c, tick({ 3, 4.5f, 10, 7 }), 1.5f); }));
    add(pic("icon_menu_submenu.png", 32, 32, [](Canvas& c) { strokeWhite(c, chevron({ 6, 4, 4.5f, 8 }, true), 1.5f); }));

    // Tuner.
    add(pic("tuner_background.png", 452, 226, [](Canvas& c) { tunerBackground(c); }));
    // Same box and line as the next picture with the direction flag turned, so the pair stays
    // symmetrical.
    add(pic("tuner_pitch_down.png", 16, 33, [](Canvas& c) { strokeWhite(c, chevron({ 2.5f, 4, 3, 8.5f }, false), 1.0f); }));
    add(pic("tuner_pitch_up.png", 16, 33, [](Canvas& c) { strokeWhite(c, chevron({ 2.5f, 4, 3, 8.5f }, true), 1.0f); }));

    // Knob caps. The amplifier and cabinet caps sit where those knobs turn
    // their pointer (40, 24 in the 80 x 85 box), inside the ring of their
    // value arcs; the pedal caps likewise under their pointers.
    const Point<float> ampCentre{ 40.0f, 24.0f };
    // ampCentre is captured by value, since the drawing runs after this function has returned. The
    // six caps share centre and radius, which lets one replace another under the same pointer. The
    // first flag is set for the dotted caps, the second for the light-coloured ones.
    add(pic("knob_cap_dark_slate.png", 160, 170,
            [=](Canvas& c) { ampKnobCap(c, ampCentre, 18.0f, Colour(0xff2e3540), false, false); }));
    add(pic("knob_cap_light_blue.png", 160, 170,
            [=](Canvas& c) { ampKnobCap(c, ampCentre, 18.0f, Colour(0xffc4d6ea), false, true); }));
    add(pic("knob_cap_dark_dotted.png", 160, 170,
            [=](Canvas& c) { ampKnobCap(c, ampCentre, 18.0f, Colour(0xff32373e), true, false); }));
    add(pic("knob_cap_light_dotted.png", 160, 170,
            [=](Canvas& c) { ampKnobCap(c, ampCentre, 18.0f, Colour(0xffdfe3e8), true, true); }));
    add(pic("knob_cap_dark_grey.png", 160, 170,
            [=](Canvas& c) { ampKnobCap(c, ampCentre, 18.0f, Colour(0xff383b3d), false, false); }));
    add(pic("knob_cap_silver.png", 160, 170,
            [=](Canvas& c) { ampKnobCap(c, ampCentre, 18.0f, Colour(0xffc3c8cd), false, true); }));
    // Four pixels to a unit: the knob's centre at 35, 30.5 falls on pixel 140, 122.
    add(pic("knob_pedal_black.png", 280, 400, 70, 100,
            [](Canvas& c) {
                pedalKnob(c, { 35.0f, 30.5f }, 21.0f, Colour(0xff1c1d1f), true, Colours::transparentBlack);
            }));
    // Equal to the black knob but for the last colour, so that the two can be swapped without the
    // cap moving.
    add(pic("knob_pedal_black_glow.png", 280, 400, 70, 100,
            [](Canvas& c) { pedalKnob(c, { 35.0f, 30.5f }, 21.0f, Colour(0xff1c1d1f), true, Colour(0x99b3201a)); }));
    add(pic("knob_pedal_grey.png", 280, 400, 70, 100,
            [](Canvas& c) {
                // Half a unit lower than the black knobs; the size is the same.
                pedalKnob(c, { 35.0f, 31.0f }, 21.0f, Colour(0xff4f545a), true, Colours::transparentBlack);
            }));
    // Drawn into a 53 x 72 box, so its pointer centre (26.5, 25.5 of the
    // knob) falls at 26.75, 20.4 of the picture.
    add(pic("knob_pedal_small.png", 107, 144, 53.5f, 72,
            [](Canvas& c) {
                // Two pixels to a unit: the centre falls on pixel 53.5, 40.8.
                pedalKnob(c, { 26.75f, 20.4f }, 15.5f, Colour(0xff1c1d1f), true, Colours::transparentBlack);
            }));

    // Pedal buttons: footswitch caps and keys in four states each.
    for (auto [base, symbol] : { std::pair<const char*, int>{ "button_stomp_common_bypass", 0 }, { "button_stomp_twin", 1 } })
        for (int on = 1; on >= 0; --on)
            for (int hover = 0; hover < 2; ++hover)
                add(pic(String(base) + (on ? "_on" : "_off") + (hover ? "_hover" : "_normal") + ".png", 156, 158, 39,
                        39.5f, [on, hover, symbol = symbol](Canvas& c) { footswitchCap(c, on, hover, symbol); }));
    // Two keys in two positions with and without hover make eight pictures, named base, then on or
    // off, then hover or normal. Pressed and raised keys need separate calls because their picture
    // sizes differ. The captures copy the bindings under the same name, as a structured binding
    // cannot be captured directly in C++17.
    for (auto [base, plus] : { std::pair<const char*, bool>{ "button_stomp_minus", false }, { "button_stomp_plus", true } })
        for (int on = 1; on >= 0; --on)
            for (int hover = 0; hover < 2; ++hover)
                add(on ? pic(String(base) + "_on" + (hover ? "_hover" : "_normal") + ".png", 108, 188,
                             [hover, plus = plus](Canvas& c) { pushKey(c, true, hover, plus); })
                       : pic(String(base) + "_off" + (hover ? "_hover" : "_normal") + ".png", 158, 327,
                             [hover, plus = plus](Canvas& c) { pushKey(c, false, hover, plus); }));
    for (int hover = 0; hover < 2; ++hover)
    {
        // The pressed key fills its picture but for a margin of 1: 38 x 17 units on a 40 x 19
        // design, with letters 8.5 high.
        add(pic(String("button_stomp_kick_on") + (hover ? "_hover" : "_normal") + ".png", 80, 38,
                [hover](Canvas& c) { labelKey(c, c.bounds().reduced(1), "KICK", true, hover, 0); }));
        add(pic(String("button_stomp_kick_off") + (hover ? "_hover" : "_normal") + ".png", 120, 76, [hover](Canvas& c) {
            // The raised key is 40 x 19 with letters 9.5 high, in a larger picture that leaves 13
            // units below it for the shadow.
            labelKey(c, { 10, 6, 40, 19 }, "KICK", false, hover, 6);
        }));
        // Both mode pictures have the same size and key rectangle, so switching moves nothing; the
        // position shows in the label itself and in the shadow, which is left out when on.
        add(pic(String("button_stomp_mode_on") + (hover ? "_hover" : "_normal") + ".png", 186, 284,
                [hover](Canvas& c) { labelKey(c, { 24, 2, 43, 19 }, "MODE 2", true, hover, 0); }));
        add(pic(String("button_stomp_mode_off") + (hover ? "_hover" : "_normal") + ".png", 186, 284,
                [hover](Canvas& c) { labelKey(c, { 24, 2, 43, 19 }, "MODE 1", false, hover, 8); }));
    }

    // Icons.
    add(pic("icon_fork.png", 32, 36, [](Canvas& c) {
        // Two long prongs joined in a U, a stem and the round foot that
        // touches the instrument.
        Path p;
        // The prongs stand at 5.2 and 10.8, 2.8 units to either side of the middle of the 16-unit
        // design.
        p.startNewSubPath(5.2f, 1.8f);
        p.lineTo(5.2f, 8.6f);
        p.quadraticTo(5.2f, 11.6f, 8.0f, 11.6f);
        p.quadraticTo(10.8f, 11.6f, 10.8f, 8.6f);
        p.lineTo(10.8f, 1.8f);
        // A new subpath from the lowest point of the U, where the two curves meet.
        p.startNewSubPath(8.0f, 11.6f);
        p.lineTo(8.0f, 14.6f);
        strokeWhite(c, p, 1.2f);
        c.g.setColour(Colours::white);
        // Spans 14.3 to 16.9, so it overlaps the end of the stem at 14.6 and leaves no gap.
        c.g.fillEllipse(Rectangle<float>(2.6f, 2.6f).withCentre({ 8.0f, 15.6f }));
    }));
    for (auto [name, redo] : { std::pair<const char*, bool>{ "icon_undo.png", false }, { "icon_redo.png", true } })
        add(pic(name, 33, 37, [redo = redo](Canvas& c) {
            Path p;
            p.startNewSubPath(3.5f, 7);
            p.lineTo(11, 7);
            p.quadraticTo(14.5f, 7, 14.5f, 11);
            p.quadraticTo(14.5f, 15, 11, 15);
            p.lineTo(5, 15);
            p.startNewSubPath(6.5f, 4);
            p.lineTo(3.5f, 7);
            p.lineTo(6.5f, 10);
            // Redo is the same arrow turned round. The scale by -1 alone would place it left of
            // the picture, so the translation brings it back: on the 16.5-unit design the tip at
            // 3.5 moves to 13.
            if (redo)
                p.applyTransform(AffineTransform::scale(-1, 1).translated(c.w, 0));
            strokeWhite(c, p, 1.2f);
        }));
    for (auto [name, filled] : { std::pair<const char*, bool>{ "icon_bin.png", false }, { "icon_bin_filled.png", true } })
        add(pic(name, 48, 49, [filled = filled](Canvas& c) {
            Path lid, can;
            lid.startNewSubPath(5, 7);
            lid.lineTo(19, 7);
            // The handle is a second subpath that starts and ends on the rim line at y 7.
            lid.startNewSubPath(9.5f, 7);
            lid.lineTo(10, 4.5f);
            lid.lineTo(14, 4.5f);
            lid.lineTo(14.5f, 7);
            can.startNewSubPath(6.5f, 7);
            can.lineTo(7.5f, 20);
            can.lineTo(16.5f, 20);
            can.lineTo(17.5f, 7);
            if (filled)
            {
                c.g.setColour(Colours::white);
                Path f(can);
                // Closes a copy for the fill. The path itself stays open at the top, where the
                // lid's line already runs, so that edge is not stroked twice.
                f.closeSubPath();
                c.g.fillPath(f);
            }
            strokeWhite(c, lid, 1.2f);
            strokeWhite(c, can, 1.2f);
        }));
    for (auto [name, bold] : { std::pair<const char*, bool>{ "icon_search.png", false }, { "icon_search_bold.png", true } })
        add(pic(name, 48, 49, [bold = bold](Canvas& c) {
            float stroke = 1;
            // The two search icons share one shape and differ in line width alone.
            strokeWhite(c, magnifier({ 4, 4, 16, 16 }, stroke), bold ? 2.0f : 1.0f);
        }));

    // LED and meter lamps.
    // The pedal lamp and the meter lamps: lit beads the size of the dark one,
    // with the light they throw.
    auto litLamp = [](Canvas& c, Colour colour) {
        const Point<float> centre(c.w * 0.5f, c.h * 0.5f);
        // The halo starts at the bead's radius and stops half a unit short of the border, so its
        // light is not cut off: on the 43-unit design it reaches from 5.5 to 21. The bead is
        // painted over it.
        lampHalo(c, centre, 5.5f, c.w * 0.5f - 0.5f, colour);
        bead(c, centre, 5.5f, colour, true, 12.0f);
    };
    // litLamp is a local and is copied into the drawing, which runs after this function has
    // returned.
    add(pic("led_glow.png", 86, 86, [litLamp](Canvas& c) { litLamp(c, Colour(0xff4aa8ff)); }));
    // The bead has the radius 5.5 of the lit lamps and sits in the middle too. Lit and dark
    // pictures centred on the same point therefore line up, although their sizes differ.
    add(pic("led_off.png", 30, 30, [](Canvas& c) { bead(c, { 7.5f, 7.5f }, 5.5f, Colour(0xff39434f), false, 0); }));
    add(pic("lamp_green.png", 85, 85, [litLamp](Canvas& c) { litLamp(c, Colour(0xff58ff58)); }));
    add(pic("lamp_yellow.png", 85, 85, [litLamp](Canvas& c) { litLamp(c, Colour(0xffffd33f)); }));
    add(pic("lamp_red.png", 85, 85, [litLamp](Canvas& c) { litLamp(c, Colour(0xffff5858)); }));

    // Application icon (alert and about pane).
    {
        auto icon = applicationIcon(512);
        // The same drawing as the installed icon; the name is replaced because the embedded list
        // knows it by this one.
        icon.file = "app_icon.png";
        add(icon);
    }

    // Header.
    add(pic("headerlogo.png", 106, 73, [](Canvas& c) {
        // The mark above the name, centred; the box is too small for more.
        productMark(c, { c.w * 0.5f, 10.5f }, 9.0f);
        const String name("QUILLON");
        // The limit of 50 leaves 1.5 units on either side of the 53-unit design; a longer name
        // would get a smaller font instead of running over. The mark above ends at 19.5, clear of
        // the name's box at 22.
        const auto font = fittedFont(Faces::get().blackFont(10.0f).withExtraKerningFactor(0.14f), name, 50.0f, 10.0f);
        text(c.g, name, { 0.0f, 22.0f, c.w, 11.0f }, font, Colours::white);
    }));
    for (int state = 0; state < 3; ++state)
    {
        // The suffix has to follow the numbering of iconState: 0 idle, 1 hovered, 2 active.
        const char* suffix = state == 0 ? "default" : (state == 1 ? "hover" : "active");
        add(pic(String("ampselect") + suffix + ".png", 52, 59, [state](Canvas& c) { ampSelect(c, state); }));
        add(pic(String("pedalselect") + suffix + ".png", 40, 59, [state](Canvas& c) { pedalSelect(c, state); }));
    }
    add(pic("header_menu.png", 28, 23, [](Canvas& c) {
        // Three bars, white (the button uses the picture as a mask).
        c.g.setColour(Colours::white);
        // The bars start at 0.5, 5.25 and 10; the last one ends at 11.5, the full height of the
        // design.
        for (int i = 0; i < 3; ++i)
            c.g.fillRoundedRectangle(0.5f, 0.5f + (float) i * 4.75f, 13.0f, 1.5f, 0.75f);
    }));

    // Program strip.
    add(pic("program_save.png", 23, 33, [](Canvas& c) {
        // A disk with its shutter and label, one corner cut.
        Path body;
        const float x = 1.5f, y = 4.0f, w = 9.0f, h = 9.0f, cut = 2.0f;
        // Runs clockwise from beside the upper left corner. The upper right corner is a straight
        // cut of 2 units, the other three are rounded by 1 unit.
        body.startNewSubPath(x + 1.0f, y);
        body.lineTo(x + w - cut, y);
        body.lineTo(x + w, y + cut);
        body.lineTo(x + w, y + h - 1.0f);
        body.quadraticTo(x + w, y + h, x + w - 1.0f, y + h);
        body.lineTo(x + 1.0f, y + h);
        body.quadraticTo(x, y + h, x, y + h - 1.0f);
        body.lineTo(x, y + 1.0f);
        body.quadraticTo(x, y, x + 1.0f, y);
        body.closeSubPath();
        strokeWhite(c, body, 0.9f);
        Path shutter, label;
        // Hangs from the disk's top edge, and the label below stands on its bottom edge: 5 + 4
        // equals the height of 9.
        shutter.addRectangle(x + 2.2f, y, 4.0f, 2.6f);
        strokeWhite(c, shutter, 0.8f);
        label.addRoundedRectangle(x + 1.9f, y + 5.0f, w - 3.8f, 4.0f, 0.5f);
        strokeWhite(c, label, 0.8f);
    }));
    add(pic("program_heart.png", 24, 33, [](Canvas& c) { strokeWhite(c, heart({ 1.4f, 4.4f, 9.2f, 8.2f }), 0.95f); }));
    add(pic("program_heart_filled.png", 25, 33, [](Canvas& c) {
        // Half a unit wider and higher than the outlined heart, from the same corner, to make up
        // for most of the line that the outline adds around its shape.
        const auto shape = heart({ 1.4f, 4.4f, 9.7f, 8.7f });
        c.g.setGradientFill(ColourGradient(Colour(0xffff8193), 2, 4.5f, Colour(0xffe8405a), 10, 13, false));
        c.g.fillPath(shape);
        c.g.setColour(Colours::white.withAlpha(0.35f));
        c.g.strokePath(shape, PathStrokeType(0.4f));
    }));
    // Same box and line as the next button's picture; the flag alone turns the arrow.
    add(pic("program_previous.png", 16, 33, [](Canvas& c) { strokeWhite(c, chevron({ 2.5f, 4.5f, 3, 7.5f }, false), 0.9f); }));
    add(pic("program_next.png", 16, 33, [](Canvas& c) { strokeWhite(c, chevron({ 2.5f, 4.5f, 3, 7.5f }, true), 0.9f); }));
    add(pic("program_frame.png", 594, 65, [](Canvas& c) {
        // A recessed pill: a faint fill, a shade along the inner top edge
        // (the light comes from above) and a grey outline that catches a
        // little light at the bottom.
        auto& g = c.g;
        const auto r = c.bounds().reduced(0.5f);
        const float radius = r.getHeight() * 0.5f;
        Path pill;
        pill.addRoundedRectangle(r, radius);
        g.setGradientFill(ColourGradient(Colours::black.withAlpha(0.10f), 0, r.getY(), Colours::white.withAlpha(0.05f), 0,
                                         r.getBottom(), false));
        g.fillPath(pill);
        {
            Graphics::ScopedSaveState save(g);
            // Limits the shade to the inside of the pill. The line stroked below is shifted down
            // by 0.8, so it shows along the top and is mostly clipped away at the bottom. The
            // saved state ends the clip before the outline, which would otherwise lose its outer
            // half.
            g.reduceClipRegion(pill);
            g.setColour(Colours::black.withAlpha(0.22f));
            g.strokePath(pill, PathStrokeType(1.2f), AffineTransform::translation(0, 0.8f));
        }
        g.setGradientFill(ColourGradient(Colour(0xff8a9099).withAlpha(0.5f), 0, r.getY(), Colour(0xffa7aeb7).withAlpha(0.7f), 0,
                                         r.getBottom(), false));
        g.strokePath(pill, PathStrokeType(0.8f));
    }));

    // Pedal overview strip.
    add(pic("strip_empty_slot.png", 144, 156, [](Canvas& c) {
        // A free place in the row of badges: a dashed ring of a badge's size
        // around a plus.
        const auto r = Rectangle<float>(60, 60).withCentre({ c.w * 0.5f, c.h * 0.46f }).reduced(1.0f);
        Path ring;
        ring.addEllipse(r);
        Path dashed;
        const float dashes[] = { 3.5f, 3.0f };
        // Turns the ring into the shapes of its dashes, which are then filled and not stroked. The
        // ring's radius is 29, so its length of about 182.2 holds 28 repeats of 3.5 + 3.0 almost
        // exactly and the pattern closes without a visible jump.
        PathStrokeType(1.0f).createDashedStroke(dashed, ring, dashes, 2);
        c.g.setColour(Colours::white.withAlpha(0.05f));
        c.g.fillEllipse(r);
        c.g.setColour(Colours::white.withAlpha(0.4f));
        c.g.fillPath(dashed);
        Path plus;
        plus.startNewSubPath(r.getCentreX() - 8, r.getCentreY());
        plus.lineTo(r.getCentreX() + 8, r.getCentreY());
        plus.startNewSubPath(r.getCentreX(), r.getCentreY() - 8);
        plus.lineTo(r.getCentreX(), r.getCentreY() + 8);
        strokeWhite(c, plus, 1.2f, 0.55f);
    }));
    // Two pictures for each pedal, at four pixels to a unit. The drawing keeps a reference to the
    // pedal and not a copy, so the table behind pedals() has to outlive this list. The file name
    // comes from the pedal's resource, so a changed resource also changes the name the build has
    // to list.
    for (auto& pedal : pedals())
        for (int on = 1; on >= 0; --on)
            add(pic(String("strip_") + pedal.resource + (on ? "_on" : "_off") + ".png", 288, 312, 72, 78,
                    [&pedal, on](Canvas& c) { stripBadge(c, pedal, on); }));
    return list;
}

} // namespace plumo::artwork
