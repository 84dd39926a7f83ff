/*
 * Builds the default skin as a table of elements, each an id with a list of pictures, where a
 * picture is a file name, a pixel size, a design size and a closure that draws it. Nothing is
 * drawn while the table is built: the helpers in the anonymous namespace run when a picture's
 * closure is called, so the closures must carry what they need with them. The helpers paint back
 * to front in design units, shadow first and symbols or edge light last. A picture's number
 * follows from the order in which it is added to its element, so the loops in defaultSkin fix the
 * file names. defaultSkinDescription then walks the finished table and writes the ids and file
 * names as JSON, in the same order.
 */
#include "Pictures.h"
#include "Rig.h"

namespace plumo::artwork {

using namespace juce;

namespace {

// Skin pictures are drawn at twice their design size.
Picture art(const String& file, float dw, float dh, std::function<void(Canvas&)> draw)
{
    // The pixel size is rounded because design sizes are floats; the design size is stored
    // unrounded. A 640 x 188 plate becomes 1280 x 376 pixels, a 121 x 20 logo 242 x 40.
    return { file, roundToInt(dw * 2.0f), roundToInt(dh * 2.0f), dw, dh, std::move(draw) };
}

// Pads to at least three digits, so 7 gives "007.png" and 114 gives "114.png", and names sort in
// index order up to 999.
String indexed(int i) { return String(i).paddedLeft('0', 3) + ".png"; }

// The result becomes part of the element ids built in defaultSkin, so changing a code renames
// elements. Whatever is neither QV nor WN380 falls through to "RZ", and a new amplifier would need
// its own case to keep its ids distinct.
const char* ampCode(Amp amp) { return amp == Amp::QV ? "QV" : (amp == Amp::WN380 ? "WN" : "RZ"); }

// Small round header button of a panel: browse (list), previous, next.
void headerButton(Canvas& c, int kind, bool light)
{
    // Sizes are fractions of the picture's width, so the button scales as a whole. At 24 wide the
    // disc is inset by 1.92 to 20.16 across, and the icon gets the middle 40 percent of that,
    // about 8.1. Kind 0 is the list, 1 points left and 2 points right; the cabinet panel buttons
    // use the same numbers.
    auto& g = c.g;
    const auto ink = light ? Colour(0xff2d3238) : Colours::white;
    const auto r = c.bounds().reduced(c.w * 0.08f);
    g.setColour(ink.withAlpha(0.10f));
    g.fillEllipse(r);
    g.setColour(ink.withAlpha(0.35f));
    g.drawEllipse(r, c.w * 0.04f);
    const auto inner = r.reduced(r.getWidth() * 0.3f);
    Path p;
    if (kind == 0)
        for (int i = 0; i < 3; ++i)
        {
            // The bars lie at 15, 50 and 85 percent of the inner height, which keeps the stack
            // symmetrical about the middle.
            const float y = inner.getY() + inner.getHeight() * (0.15f + 0.35f * (float) i);
            p.startNewSubPath(inner.getX(), y);
            p.lineTo(inner.getRight(), y);
        }
    else
        p = chevron(inner.reduced(inner.getWidth() * 0.2f, 0), kind == 2);
    g.setColour(ink.withAlpha(0.9f));
    g.strokePath(p, iconStroke(c.w * 0.06f));
}

// The cabinet browse icon (16 x 16): four cabinet fronts in a grid, in line
// with the chevrons beside it.
void browseGrid(Canvas& c, bool forLightPlate)
{
    const auto ink = (forLightPlate ? Colour(0xff2d3238) : Colours::white).withAlpha(0.85f);
    const auto area = c.bounds().reduced(2.5f);
    // For the 16 x 16 picture the area is 11 wide, so each side is (11 - 2) / 2 = 4.5 and the
    // second column starts 6.5 after the first, at x 9, and ends at 13.5. The inset of 2.5 also
    // leaves room for the half of the 1.2 stroke that falls outside the squares.
    const float gap = 2.0f, side = (area.getWidth() - gap) * 0.5f;
    c.g.setColour(ink);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col)
            c.g.drawRoundedRectangle(area.getX() + (float) col * (side + gap), area.getY() + (float) row * (side + gap),
                                     side, side, 1.2f, 1.2f);
}

// A narrow chevron key (design 8 x 16: the picture is drawn inset by 4 each side).
void narrowChevron(Canvas& c, bool right, bool light)
{
    c.g.setColour((light ? Colour(0xff2d3238) : Colours::white).withAlpha(0.85f));
    // At 8 x 16 the chevron's box is 4.8 x 6.4 with a stroke of 1.12. Width and height are inset
    // by different fractions because the key is twice as tall as it is wide.
    c.g.strokePath(chevron(c.bounds().reduced(c.w * 0.2f, c.h * 0.3f), right), iconStroke(c.w * 0.14f));
}

// Draws a round key from the shadow up. The flag on changes the symbol's colour and adds the glow,
// hover only brightens the symbol, and light picks the body tone and the unlit symbol's grey; a
// lit symbol is the same blue on both bodies.
void powerButton(Canvas& c, bool on, bool hover, bool light)
{
    auto& g = c.g;
    // The disc takes 86 percent of the shorter side, 20.64 of 24, and the margin of about 1.7 left
    // around it is where the soft shadow can show.
    const float d = jmin(c.w, c.h) * 0.86f;
    const auto r = Rectangle<float>(d, d).withCentre(c.bounds().getCentre());
    Path ring;
    ring.addEllipse(r);
    softShadow(c, ring, Colours::black.withAlpha(0.5f), d * 0.06f, { 0, d * 0.04f });
    const auto base = light ? Colour(0xffe3e6ea) : Colour(0xff2b3038);
    g.setGradientFill(ColourGradient(base.brighter(0.2f), r.getX(), r.getY(), base.darker(0.4f), r.getRight(),
                                     r.getBottom(), false));
    g.fillEllipse(r);
    const auto ink = on ? Colour(0xff4aa8ff) : (light ? Colour(0xff5d646c) : Colour(0xff9aa3ad));
    if (on)
    {
        // The glow goes under the symbol: it is painted first from the same path, and the crisp
        // stroke below then covers its middle. Both calls must use the same centre and radius or
        // the halo shifts off the mark.
        Path sym = powerSymbol(r.getCentre(), d * 0.22f);
        glow(c, sym, Colour(0xff4aa8ff).withAlpha(0.7f), d * 0.08f);
    }
    g.setColour(hover ? ink.brighter(0.3f) : ink);
    g.strokePath(powerSymbol(r.getCentre(), d * 0.22f), iconStroke(d * 0.07f));
}

// A plate in the amplifier's faceplate material over its drop shadow; the
// seeds keep the brushing or grain of one plate from repeating another's.
// Returns the plate's outline.
Path plateBody(Canvas& c, Rectangle<float> r, Amp amp, int brushSeed, int grainSeed)
{
    auto& g = c.g;
    Path shape;
    shape.addRoundedRectangle(r, 7.0f);
    // The shadow has to be painted before the plate, which then covers the part that falls inside
    // the outline.
    softShadow(c, shape, Colours::black.withAlpha(0.6f), 7.0f, { 0, 3 });
    const auto col = ampPlateColour(amp);
    const bool light = ampPlateIsLight(amp);
    // A light plate is brightened less at its top edge than a dark one, 0.10 against 0.16; both
    // darken by 0.3 towards the bottom.
    g.setGradientFill(ColourGradient(col.brighter(light ? 0.10f : 0.16f), r.getX(), r.getY(), col.darker(0.3f),
                                     r.getX(), r.getBottom(), false));
    g.fillPath(shape);
    // Only one of the two seeds is used in a call. The grain seed has the amplifier's enum value
    // added, so amplifiers drawn from the same place in the code get different grain, while the
    // brushed seed is used as passed.
    if (ampPlateIsBrushed(amp))
        brushed(g, r, brushSeed, 0.10f);
    else
        noise(c, r, grainSeed + (int) amp, 0.07f, &shape);
    return shape;
}

// The shallow recess the controls sit in.
void recessedField(Graphics& g, Rectangle<float> field, bool light)
{
    // A dark line along the top and a light one along the bottom make the field read as sunk under
    // light from above. Both lines stop 5 short of the sides, the same as the corner radius, so
    // they do not run out past the rounded corners.
    g.setColour(Colours::black.withAlpha(light ? 0.05f : 0.16f));
    g.fillRoundedRectangle(field, 5.0f);
    g.setColour(Colours::black.withAlpha(light ? 0.12f : 0.35f));
    g.drawLine(field.getX() + 5, field.getY(), field.getRight() - 5, field.getY(), 1.0f);
    g.setColour(Colours::white.withAlpha(light ? 0.35f : 0.06f));
    g.drawLine(field.getX() + 5, field.getBottom(), field.getRight() - 5, field.getBottom(), 1.0f);
}

// The Ravelin's red stripe, the bevel with its edge light from the upper left,
// and a screw in each corner turned to screwAngle.
void plateEdges(Graphics& g, Rectangle<float> r, Amp amp, float screwAngle)
{
    // Goes last on a plate, since the bevel and screws must lie over the header band and the
    // recess.
    const bool light = ampPlateIsLight(amp);
    if (amp == Amp::Ravelin)
    {
        g.setColour(Colour(0xffb3402f));
        // The stripe starts 16 in from the side, clear of the screws, whose centres are 9 in with
        // a radius of 3 and so reach to 12.
        g.fillRect(r.getX() + 16.0f, r.getBottom() - 7.0f, r.getWidth() - 32.0f, 2.0f);
    }
    // The light fades to nothing along a line from the top left corner to a point 160 to the right
    // at the bottom edge, so the far right of the plate gets no highlight.
    g.setGradientFill(ColourGradient(Colours::white.withAlpha(light ? 0.75f : 0.16f), r.getX(), r.getY(),
                                     Colours::white.withAlpha(0.0f), r.getX() + 160.0f, r.getBottom(), false));
    // The highlight is inset by half a pixel and covers 0 to 1 inside the edge. The dark outline
    // drawn next is centred on the edge and covers the outer half of that, which leaves a thin
    // light line just inside the dark one.
    g.drawRoundedRectangle(r.reduced(0.5f), 7.0f, 1.0f);
    g.setColour(Colours::black.withAlpha(0.55f));
    g.drawRoundedRectangle(r, 7.0f, 1.0f);
    for (auto p : { Point<float>(r.getX() + 9, r.getY() + 9), Point<float>(r.getRight() - 9, r.getY() + 9),
                    Point<float>(r.getX() + 9, r.getBottom() - 9), Point<float>(r.getRight() - 9, r.getBottom() - 9) })
        screw(g, p, 3.0f, screwAngle);
}

// The faceplate of one amplifier as the control panel shows it (640 x 188):
// a plate within (10, 10, 606, 166), clear of the cabinet plate beside it and
// of the page's bottom edge; a header band for power, logo, icons and
// switches, and the knob field below (the widgets draw themselves on top).
void ampPlate(Canvas& c, Amp amp)
{
    // Order matters here: the body first, then the band clipped to the body's outline, then the
    // recess, then the edges on top of them all.
    auto& g = c.g;
    // The right edge is at 616 and the bottom at 176, which leaves 24 and 12 of the picture for
    // the shadow. cabinetPlate uses the same top and height, so a change to either here must be
    // made there too.
    const auto r = Rectangle<float>(10.0f, 10.0f, 606.0f, 166.0f);
    const auto shape = plateBody(c, r, amp, 21, 23);
    const bool light = ampPlateIsLight(amp);

    // Header band.
    const auto band = Rectangle<float>(r.getX(), r.getY(), r.getWidth(), 48.0f);
    {
        Graphics::ScopedSaveState save(g);
        // The band is a plain rectangle, and without this clip its square upper corners would show
        // outside the rounded plate. The enclosing scope restores the clip before the recess is
        // drawn.
        g.reduceClipRegion(shape);
        g.setColour(light ? Colours::white.withAlpha(0.22f) : Colours::black.withAlpha(0.22f));
        g.fillRect(band);
        g.setColour(Colours::black.withAlpha(light ? 0.18f : 0.5f));
        // A dark line with a light one directly under it reads as a groove between the band and
        // the rest of the plate.
        g.fillRect(band.getX(), band.getBottom(), band.getWidth(), 1.0f);
        g.setColour(Colours::white.withAlpha(light ? 0.55f : 0.07f));
        g.fillRect(band.getX(), band.getBottom() + 1.0f, band.getWidth(), 1.0f);
    }
    // Knob field: a shallow recess.
    const auto field = Rectangle<float>(r.getX() + 10.0f, band.getBottom() + 10.0f, r.getWidth() - 20.0f,
                                        r.getBottom() - band.getBottom() - 20.0f);
    // With the band ending at y 58, the field starts at 68 and is 176 - 58 - 20 = 98 high, so it
    // ends at 166 and keeps the same margin of 10 below as at the sides.
    recessedField(g, field, light);
    plateEdges(g, r, amp, 0.7f);
}

// The cabinet plate under each amplifier (324 x 188): the head's faceplate
// material (dark for the QV, brushed silver for the WN380, ivory for the
// Ravelin, the tones its labels and knob styles are made for), at the height of
// the faceplate beside it, with a shallow field for the controls.
void cabinetPlate(Canvas& c, Amp amp)
{
    auto& g = c.g;
    const auto r = Rectangle<float>(4.0f, 10.0f, 316.0f, 166.0f);
    // The returned outline is not needed because nothing here has to be clipped to it. The seeds,
    // 31 and 41, differ from the 21 and 23 of the faceplate, since the two plates are seen side by
    // side.
    plateBody(c, r, amp, 31, 41);
    const bool light = ampPlateIsLight(amp);

    // Control field: a shallow recess, as on the faceplates.
    const auto field = r.reduced(10.0f);
    recessedField(g, field, light);
    // A rule under the name row.
    g.setColour(ampLabelColour(amp).withAlpha(0.22f));
    // The rule is placed in picture coordinates and starts at x 100; with the field's right edge
    // at 310 it ends at 298. Its start and height do not follow the plate if that is moved.
    g.drawLine(100, 74, field.getRight() - 12, 74, 0.8f);
    plateEdges(g, r, amp, 1.3f);
}

// The cabinet stage's rocker switch (46 x 64): a bezel with a rocker pressed
// in at the top when on, a lit ring in the top half, and a little more light
// on hover.
void cabinetRocker(Canvas& c, bool on, bool hover, bool forLightPlate)
{
    auto& g = c.g;
    // Centred in 46 x 64 the bezel spans x 8 to 38 and y 7 to 57. These sizes are absolute, so the
    // drawing does not scale with the picture.
    const auto bezel = Rectangle<float>(30.0f, 50.0f).withCentre(c.bounds().getCentre());
    Path bezelShape;
    bezelShape.addRoundedRectangle(bezel, 6.0f);
    softShadow(c, bezelShape, Colours::black.withAlpha(forLightPlate ? 0.35f : 0.6f), 2.5f, { 0, 1.5f });
    g.setGradientFill(ColourGradient(Colour(0xff3a4048), bezel.getX(), bezel.getY(), Colour(0xff0e1013),
                                     bezel.getRight(), bezel.getBottom(), false));
    g.fillPath(bezelShape);
    g.setColour(Colours::white.withAlpha(0.18f));
    g.drawRoundedRectangle(bezel.reduced(0.5f), 6.0f, 0.8f);

    const auto well = bezel.reduced(4.0f);
    g.setColour(Colour(0xff050607));
    g.fillRoundedRectangle(well, 4.0f);
    // The rocker: the pressed half is darker and narrower in perspective.
    const auto top = well.withHeight(well.getHeight() * 0.5f).reduced(1.0f, 0.8f);
    // The well is 22 x 42, so each half is 21 high before the inset and 20 x 19.4 after it. The
    // two insets of 0.8 leave a dark gap of 1.6 between the halves, which is the rocker's hinge
    // line.
    const auto bottom = well.withTrimmedTop(well.getHeight() * 0.5f).reduced(1.0f, 0.8f);
    const auto raised = Colour(0xff2c3138), pressed = Colour(0xff15181c);
    // Draws one half with its gradient running from the outer edge to the middle, so upper mirrors
    // the direction for the lower half. Only the raised half gets a light line along its outer
    // edge, and hover strengthens that line.
    auto half = [&](Rectangle<float> h, bool isPressed, bool upper) {
        g.setGradientFill(ColourGradient((isPressed ? pressed : raised).brighter(upper ? 0.25f : 0.05f), h.getX(),
                                         upper ? h.getY() : h.getBottom(), (isPressed ? pressed : raised).darker(0.3f),
                                         h.getX(), upper ? h.getBottom() : h.getY(), false));
        g.fillRoundedRectangle(h, 3.0f);
        if (!isPressed)
        {
            g.setColour(Colours::white.withAlpha(hover ? 0.22f : 0.14f));
            g.drawLine(h.getX() + 2, upper ? h.getY() + 0.6f : h.getBottom() - 0.6f, h.getRight() - 2,
                       upper ? h.getY() + 0.6f : h.getBottom() - 0.6f, 0.8f);
        }
    };
    // Exactly one half is pressed at a time: on presses the top and raises the bottom, off does
    // the reverse.
    half(top, on, true);
    half(bottom, !on, false);
    // Symbols: the power mark above (lit when on), a bar below.
    const auto lit = Colour(0xff4aa8ff);
    Path sym = powerSymbol(top.getCentre(), 5.0f);
    // As in powerButton, the glow is laid down before the symbol is stroked. An unlit rocker has
    // no glow, so its hover shows only in the stronger grey of the symbols and the edge line.
    if (on)
        glow(c, sym, lit.withAlpha(hover ? 0.95f : 0.75f), 3.0f);
    g.setColour(on ? lit.brighter(hover ? 0.35f : 0.1f) : Colour(0xff8a939d).withAlpha(hover ? 0.9f : 0.65f));
    g.strokePath(sym, iconStroke(1.4f));
    g.setColour(Colour(0xff8a939d).withAlpha(hover ? 0.8f : 0.55f));
    g.fillRoundedRectangle(Rectangle<float>(8.0f, 1.6f).withCentre(bottom.getCentre()), 0.8f);
}

void browserPanel(Canvas& c, Rectangle<float> r)
{
    auto& g = c.g;
    // The alpha of 0xf2 makes the body about 95 percent opaque, so a little of what lies behind
    // the panel comes through.
    g.setGradientFill(ColourGradient(Colour(0xf22b3643), r.getX(), r.getY(), Colour(0xf2161d25), r.getX(), r.getBottom(), false));
    g.fillRoundedRectangle(r, 12.0f);
    g.setColour(Colours::white.withAlpha(0.08f));
    g.drawRoundedRectangle(r.reduced(0.5f), 12.0f, 1.0f);
}

void panelShadow(Canvas& c, Rectangle<float> panel)
{
    Path p;
    p.addRoundedRectangle(panel, 12.0f);
    softShadow(c, p, Colours::black.withAlpha(0.7f), 18.0f, { 0, 8 });
    // Keep the panel's own area clear: the shadow shows only around it.
    c.g.saveState();
    // The clip follows the rounded outline, so the shadow outside the corners survives while the
    // inside is emptied. Since the panel itself is slightly transparent, shadow left under it
    // would darken it.
    c.g.reduceClipRegion(p);
    c.g.setColour(Colours::transparentBlack);
    // Painting transparent black in the normal way would change nothing. The second argument makes
    // the fill replace the pixels instead of blending with them, which is why the low-level
    // context is called directly. The rectangle is enlarged by 2 so that rounding to whole numbers
    // leaves no strip uncleared; the clip keeps the excess from showing.
    c.g.getInternalContext().fillRect(panel.toNearestInt().expanded(2), true);
    c.g.restoreState();
}

void descriptionWell(Graphics& g, Rectangle<float> r)
{
    g.setColour(Colours::white.withAlpha(0.05f));
    g.fillRoundedRectangle(r, 8.0f);
}

// A series on its page: every cabinet at one scale (the largest at which all
// fit their boxes), standing on the line above the names, so an 8 x 10 stands
// taller than a 1 x 12 as it would on a stage.
void cabinetSeriesPage(Canvas& c, const std::vector<std::pair<int, Rectangle<float>>>& slots)
{
    browserPanel(c, c.bounds());
    // Starts far above any real ratio so that the first slot always lowers it. With no slots it is
    // never used, and the page is just the empty panel.
    float s = 1.0e6f;
    for (auto& [type, box] : slots)
    {
        const auto natural = cabinetSize(cabinetOfType(type));
        // The smallest ratio over all slots wins. A cabinet of 200 x 150 in a box of 100 x 100
        // would give min(0.5, 0.67) = 0.5, and every other cabinet on the page would then be drawn
        // at no more than half size.
        s = jmin(s, box.getWidth() / natural.x, box.getHeight() / natural.y);
    }
    for (auto& [type, box] : slots)
    {
        const auto& cab = cabinetOfType(type);
        const auto natural = cabinetSize(cab);
        // withBottomY moves the rectangle without resizing it, so the centring counts only for x
        // and the cabinet ends 2 above the bottom of its box.
        const auto r = Rectangle<float>(natural.x * s, natural.y * s)
                           .withCentre(box.getCentre())
                           .withBottomY(box.getBottom() - 2.0f);
        Path footprint;
        // The ellipse is centred on the cabinet's bottom edge. The cabinet is drawn over its upper
        // half, and the lower half remains as contact shadow on the floor.
        footprint.addEllipse(r.getX(), r.getBottom() - 3 * s, r.getWidth(), 6 * s);
        softShadow(c, footprint, Colours::black.withAlpha(0.7f), 4 * s);
        drawCabinet(c, r, cab);
    }
}

void stompBox(Canvas& c, const PedalSpec& p)
{
    drawPedal(c, p, p.plate, false);
}

void stompShadow(Canvas& c, const PedalSpec& p)
{
    // Uses the same plate rectangle as stompBox, and the two pictures are made at the same size,
    // so they line up when laid over each other.
    pedalShadow(c, p.plate);
}

// Pedal browser button boxes (relative to the panel at (103, 293)).
struct PedalSlot
{
    int model; // index into pedals()
    Rectangle<float> box;
};

} // namespace

std::vector<SkinElementArt> defaultSkin()
{
    std::vector<SkinElementArt> skin;
    // Returns a reference into the last entry of skin. The next call to element or single may move
    // the entries to new memory, so a list must be filled completely before another element is
    // begun; the inner blocks below keep such references short-lived.
    auto element = [&](const String& id) -> std::vector<Picture>& {
        skin.push_back({ id, {} });
        return skin.back().pictures;
    };
    auto single = [&](const String& id, float dw, float dh, std::function<void(Canvas&)> draw) {
        element(id).push_back(art(indexed(0), dw, dh, std::move(draw)));
    };

    // Amplifier browser: the three heads at their button areas.
    single("AmpPage_AmpBrowser_Background", 960, 514, [](Canvas& c) {
        browserPanel(c, c.bounds());
        const std::pair<Amp, Rectangle<float>> areas[] = { { Amp::WN380, { 72, 149, 283, 92 } },
                                                          { Amp::QV, { 422, 183, 209, 58 } },
                                                          { Amp::Ravelin, { 709, 184, 181, 57 } } };
        // A soft pool of light on the shelf the heads stand on.
        {
            Graphics::ScopedSaveState save(c.g);
            // Stretches x by 3.2 about the centre, so the round gradient of radius 130 becomes an
            // ellipse reaching 416 to each side and the filled strip covers x 32 to 928. The saved
            // state keeps the stretch from affecting the shelf line and the heads.
            c.g.addTransform(AffineTransform::scale(3.2f, 1.0f, 480, 240));
            c.g.setGradientFill(ColourGradient(Colours::white.withAlpha(0.06f), 480, 240, Colours::transparentWhite, 480,
                                               110, true));
            c.g.fillRect(Rectangle<float>(340, 110, 280, 180));
        }
        c.g.setColour(Colours::white.withAlpha(0.05f));
        // All three areas end at y 241, so the shelf line runs 1.5 below them.
        c.g.drawLine(60, 242.5f, 900, 242.5f, 0.8f);
        for (auto& [amp, area] : areas)
        {
            // headSize is the same for every amplifier, so a head appears larger or smaller only
            // because its area is.
            const float s = jmin(area.getWidth() / headSize().x, area.getHeight() / headSize().y);
            const auto head = Rectangle<float>(headSize().x * s, headSize().y * s).withCentre(area.getCentre());
            Path footprint;
            footprint.addEllipse(head.getX() + 4 * s, head.getBottom() - 3 * s, head.getWidth() - 8 * s, 6 * s);
            softShadow(c, footprint, Colours::black.withAlpha(0.75f), 4 * s);
            drawAmpHead(c, head, amp, true);
        }
    });
    for (auto amp : allAmps)
    {
        auto& list = element(String("AmpPage_AmpBrowser_Model_Button_") + ampCode(amp));
        // The closures capture amp and i by value because they run long after these loops have
        // ended. The same holds for the captures in the rest of this function.
        for (int i = 0; i < 2; ++i)
            list.push_back(art(indexed(i), 209, 58, [amp, i](Canvas& c) {
                const float s = c.h / headSize().y;
                drawAmpHead(c, Rectangle<float>(headSize().x * s, c.h).withCentre(c.bounds().getCentre()), amp, i == 1);
            }));
    }
    // The rectangle must match the size of the panel picture, 960 x 514 here and 960 x 512 for the
    // cabinet browser, or the cleared area and the panel would not coincide.
    single("AmpPage_AmpBrowser_Shadow", 1024, 576, [](Canvas& c) { panelShadow(c, { 32, 32, 960, 514 }); });

    // Adds the control panel pictures of one amplifier. The Ravelin gets no toggles and seven
    // knobs, the other two get three toggles and six knobs.
    auto ampElements = [&](Amp amp) {
        const String code = ampCode(amp);
        const bool light = ampPlateIsLight(amp);
        const String prefix = "AmpPage_AmpModel_" + code + "_";
        auto toggle = [&](const String& id, const String& caption) {
            single(prefix + id, 64, 20, [amp, caption](Canvas& c) {
                const auto ink = ampLabelColour(amp);
                c.g.setColour(ink.withAlpha(0.12f));
                c.g.fillRoundedRectangle(c.bounds().reduced(1), 4.0f);
                text(c.g, caption, c.bounds(), Faces::get().mediumFont(9.0f), ink);
            });
        };
        auto knob = [&](const String& id) {
            single(prefix + "Knob_" + id, 80, 85, [amp](Canvas& c) {
                knobCap(c, c.bounds(), amp == Amp::QV ? Colour(0xff2e3540) : Colour(0xffc3c8cd), false, amp != Amp::QV);
            });
        };
        if (amp != Amp::Ravelin)
        {
            // The id is the same for both amplifiers although the caption differs, so the id must
            // not be read as the amount of the pad.
            toggle("Button_10db", amp == Amp::QV ? "-10 dB" : "-6 dB");
            toggle("Button_Bright", "Bright");
            toggle("Button_Deep", "Deep");
        }
        single(prefix + "Header_Button_Browse", 24, 24, [light](Canvas& c) { headerButton(c, 0, light); });
        single(prefix + "Header_Button_Next", 24, 24, [light](Canvas& c) { headerButton(c, 2, light); });
        {
            // Picture 0 is off and 1 is on. The list is filled before the next call to single,
            // which may invalidate the reference.
            auto& power = element(prefix + "Header_Button_Power");
            for (int i = 0; i < 2; ++i)
                power.push_back(art(indexed(i), 24, 24, [i, light](Canvas& c) { powerButton(c, i == 1, false, light); }));
        }
        single(prefix + "Header_Button_Previous", 24, 24, [light](Canvas& c) { headerButton(c, 1, light); });
        const float logoW = amp == Amp::QV ? 32.0f : (amp == Amp::WN380 ? 90.0f : 121.0f);
        const float logoH = amp == Amp::QV ? 24.0f : 20.0f;
        single(prefix + "Header_Logo", logoW, logoH,
               [amp](Canvas& c) { drawAmpLogo(c.g, c.bounds(), amp, ampLabelColour(amp)); });
        if (amp == Amp::Ravelin)
            for (auto id : { "Bass", "Drive", "Gain", "Master", "MidFreq", "MidLevel", "Treble" })
                knob(id);
        else
            for (auto id : { "Bass", "Gain", "HighMid", "LowMid", "Treble", "Volume" })
                knob(id);
        single(prefix + "Plate", 640, 188, [amp](Canvas& c) { ampPlate(c, amp); });
    };
    ampElements(Amp::QV);
    ampElements(Amp::WN380);
    ampElements(Amp::Ravelin);

    // The 120 page pictures: every amplifier lit and unlit on every cabinet.
    {
        auto& backgrounds = element("AmpPage_Background");
        auto add = [&](int index, Amp amp, bool lit, int cabType) {
            auto picture = art(indexed(index), 1024, 578, [amp, lit, cabType](Canvas& c) {
                drawRigStage(c);
                drawRigScene(c, amp, lit, cabinetOfType(cabType));
            });
            // Width and height are copied into the closure as it is made, because the picture
            // itself is moved into the list just below. The scene is prepared for the pixel size
            // and the 1024 x 578 design size together, with the same amplifier, light and cabinet
            // as the drawing closure, and the two must stay in step.
            picture.prepare = [amp, lit, cabType, w = picture.width, h = picture.height] {
                prepareRigScene(amp, lit, cabinetOfType(cabType), w, h, 1024, 578);
            };
            backgrounds.push_back(std::move(picture));
        };
        // Lit pictures come first, then amplifiers in the order of allAmps, then cabinet types
        // with 13 left out. With three amplifiers the number is 57 if unlit, plus 19 times the
        // amplifier's position, plus the type, less one above 13. Unlit, second amplifier, type 14
        // gives 57 + 19 + 13 = 89, "089.png". Inserting a type or changing the nesting renumbers
        // the pictures after it.
        int index = 0;
        for (int lit = 1; lit >= 0; --lit)
            for (auto amp : allAmps)
                for (int type = 0; type <= 19; ++type)
                    if (type != 13)
                        add(index++, amp, lit == 1, type);
        // Type 13, the blank cabinet of the user page, is added after the other 114: lit at 114 to
        // 116 and unlit at 117 to 119.
        for (int lit = 1; lit >= 0; --lit)
            for (auto amp : allAmps)
                add(index++, amp, lit == 1, 13);
    }

    // Cabinet browser.
    single("AmpPage_CabinetBrowser_Base_Background", 960, 512, [](Canvas& c) { browserPanel(c, c.bounds()); });
    single("AmpPage_CabinetBrowser_Base_Shadow", 1024, 576, [](Canvas& c) { panelShadow(c, { 32, 32, 960, 512 }); });
    // Each entry pairs a cabinet type with its box on the page. Within a series the boxes share
    // one bottom edge, y 273 here and in the next table and 274 in the third, which puts the
    // cabinets of a page on one floor line.
    const std::vector<std::pair<int, Rectangle<float>>> wn{ { 0, { 66, 222, 67, 51 } },    { 1, { 176, 215, 85, 58 } },
                                                            { 2, { 305, 199, 86, 74 } },   { 3, { 434, 188, 85, 85 } },
                                                            { 4, { 563, 188, 86, 85 } },   { 5, { 693, 119, 85, 154 } },
                                                            { 6, { 823, 119, 85, 154 } } };
    // Type 12 comes before 11 on the page, so the position in this table is not the type number.
    const std::vector<std::pair<int, Rectangle<float>>> jm{ { 7, { 93, 215, 60, 58 } },    { 8, { 193, 209, 82, 64 } },
                                                            { 9, { 316, 197, 94, 76 } },   { 10, { 446, 193, 93, 80 } },
                                                            { 12, { 593, 173, 93, 100 } }, { 11, { 735, 155, 82, 118 } } };
    const std::vector<std::pair<int, Rectangle<float>>> xf{ { 14, { 98, 220, 69, 54 } },   { 15, { 217, 206, 82, 68 } },
                                                            { 16, { 348, 182, 82, 92 } },  { 17, { 484, 187, 82, 87 } },
                                                            { 18, { 626, 173, 82, 101 } }, { 19, { 765, 118, 82, 156 } } };
    // The table is copied into the closure, since the local one is gone by the time the page is
    // drawn.
    single("AmpPage_CabinetBrowser_WNSeriesPage_Background", 960, 512, [wn](Canvas& c) { cabinetSeriesPage(c, wn); });
    single("AmpPage_CabinetBrowser_WNSeriesPage_Shadow", 1024, 576, [](Canvas& c) { panelShadow(c, { 32, 32, 960, 512 }); });
    single("AmpPage_CabinetBrowser_JMSeriesPage_Background", 960, 512, [jm](Canvas& c) { cabinetSeriesPage(c, jm); });
    single("AmpPage_CabinetBrowser_JMSeriesPage_Shadow", 1024, 576, [](Canvas& c) { panelShadow(c, { 32, 32, 960, 512 }); });
    single("AmpPage_CabinetBrowser_XFSeriesPage_Background", 960, 512, [xf](Canvas& c) { cabinetSeriesPage(c, xf); });
    single("AmpPage_CabinetBrowser_XFSeriesPage_Shadow", 1024, 576, [](Canvas& c) { panelShadow(c, { 32, 32, 960, 512 }); });
    single("AmpPage_CabinetBrowser_UserPage_Background", 960, 512, [](Canvas& c) {
        std::vector<std::pair<int, Rectangle<float>>> user;
        for (float x : { 77.0f, 222.0f, 367.0f, 513.0f, 658.0f, 804.0f })
            user.push_back({ 13, { x, 176, 97, 100 } });
        // Paints the panel and the six cabinets, so it has to come before the waves and seats that
        // lie on top of them.
        cabinetSeriesPage(c, user);
        const auto natural = cabinetSize(cabinetOfType(13));
        for (auto& [type, box] : user)
        {
            // An impulse on each blank front: a spike and its decaying ring.
            const float s = jmin(box.getWidth() / natural.x, box.getHeight() / natural.y);
            // All six boxes are 97 x 100, so the scale found for one box equals the common scale
            // cabinetSeriesPage arrives at. The inset of 26 is in the cabinet's own units and is
            // scaled with it.
            const auto front = Rectangle<float>(natural.x * s, natural.y * s)
                                   .withCentre(box.getCentre())
                                   .withBottomY(box.getBottom())
                                   .reduced(26 * s);
            Path wave;
            // The zero line lies 12 percent below the centre because the spike goes up further
            // than the ring goes down. At 62 percent of the height, the spike reaches up to about
            // 21 percent and the deepest swing down to about 87, so the wave stays on the front.
            const float mid = front.getCentreY() + front.getHeight() * 0.12f;
            wave.startNewSubPath(front.getX(), mid);
            for (int i = 0; i <= 60; ++i)
            {
                const float t = (float) i / 60.0f;
                // The first five points are flat. The sixth, at t 0.083, jumps to about 0.97,
                // because the phase of 1.5 starts the sine close to its peak; after that the
                // exponential shrinks each swing.
                const float a = t < 0.08f ? 0.0f : std::exp(-(t - 0.08f) * 7.0f) * std::sin((t - 0.08f) * 50.0f + 1.5f);
                wave.lineTo(front.getX() + front.getWidth() * t, mid - a * front.getHeight() * 0.42f);
            }
            glow(c, wave, palette::lightText.withAlpha(0.25f), 2.0f);
            c.g.setColour(palette::lightText.withAlpha(0.55f));
            c.g.strokePath(wave, iconStroke(1.1f));
            // A round seat for the import button beside the slot's name.
            const auto seat = Rectangle<float>(20.0f, 20.0f).withCentre({ box.getX() + 89.0f, 284.0f });
            // The seat is centred 89 right of the box's left edge and at a fixed y of 284, which
            // is 8 below the boxes. That y does not follow if the boxes are moved.
            c.g.setColour(Colours::white.withAlpha(0.16f));
            c.g.fillEllipse(seat);
            c.g.setColour(Colours::white.withAlpha(0.22f));
            c.g.drawEllipse(seat.reduced(0.5f), 0.8f);
        }
    });
    single("AmpPage_CabinetBrowser_UserPage_Shadow", 1024, 576, [](Canvas& c) { panelShadow(c, { 32, 32, 960, 512 }); });

    // Cabinet panel buttons: index 0 light icons for the QV's dark field, 1
    // dark icons for the light fields.
    for (auto [id, kind] : { std::pair<const char*, int>{ "AmpPage_CabinetControl_Button_Browse", 0 },
                             { "AmpPage_CabinetControl_Button_Next", 2 },
                             { "AmpPage_CabinetControl_Button_Previous", 1 } })
    {
        auto& list = element(id);
        // Both branches yield a Picture, of 16 x 16 for the grid and 8 x 16 for the chevrons. The
        // chevron closure copies kind under its own name because a structured binding cannot be
        // captured directly before C++20.
        for (int i = 0; i < 2; ++i)
            list.push_back(kind == 0 ? art(indexed(i), 16, 16, [i](Canvas& c) { browseGrid(c, i == 1); })
                                     : art(indexed(i), 8, 16, [i, kind = kind](Canvas& c) { narrowChevron(c, kind == 2, i == 1); }));
    }
    // An element without pictures still appears in the description, with an empty list of file
    // names. PedalPage_Background below is handled the same way.
    element("Default");
    single("LookAndFeel_Icon_Button_Close", 12, 16, [](Canvas& c) {
        c.g.setColour(Colours::white);
        c.g.strokePath(cross(Rectangle<float>(9, 9).withCentre(c.bounds().getCentre())), iconStroke(1.2f));
    });
    single("LookAndFeel_Stub_Button", 24, 24, [](Canvas& c) {
        c.g.setColour(Colours::white.withAlpha(0.3f));
        c.g.drawRoundedRectangle(c.bounds().reduced(2), 4.0f, 1.0f);
    });
    element("PedalPage_Background");
    single("PedalPage_PedalBoard_Background_Noise", 1024, 578, [](Canvas& c) {
        auto& g = c.g;
        g.setColour(palette::pageFill);
        g.fillAll();
        // The gradient is radial, from a light spot at the upper left out to the bottom right
        // corner about 857 away. That corner is the farthest from the spot, so the darkest tone is
        // reached only there.
        g.setGradientFill(ColourGradient(Colour(0xff2a3745), 300, 120, palette::pageFill.darker(0.3f), 1024, 578, true));
        g.fillAll();
        noise(c, c.bounds(), 77, 0.10f);
    });
    {
        auto& list = element("PedalPage_PedalBoard_Button_EmptySlot");
        for (int i = 0; i < 2; ++i)
            list.push_back(art(indexed(i), 154, 294, [i](Canvas& c) {
                const auto r = c.bounds().reduced(4);
                c.g.setColour(Colours::white.withAlpha(i == 1 ? 0.08f : 0.03f));
                c.g.fillRoundedRectangle(r, 10.0f);
                Path outline;
                outline.addRoundedRectangle(r, 10.0f);
                Path dashed;
                const float dashes[] = { 6.0f, 5.0f };
                // createDashedStroke returns the outlines of dashes that are already 1.2 wide, 6
                // long with gaps of 5. That is why the result is filled below and not stroked
                // again.
                PathStrokeType(1.2f).createDashedStroke(dashed, outline, dashes, 2);
                c.g.setColour(Colours::white.withAlpha(i == 1 ? 0.6f : 0.3f));
                c.g.fillPath(dashed);
                Path plus;
                const auto centre = r.getCentre();
                plus.startNewSubPath(centre.x - 10, centre.y);
                plus.lineTo(centre.x + 10, centre.y);
                plus.startNewSubPath(centre.x, centre.y - 10);
                plus.lineTo(centre.x, centre.y + 10);
                c.g.strokePath(plus, iconStroke(1.6f));
            }));
    }
    single("PedalPage_PedalBrowser_Background", 818, 259, [](Canvas& c) {
        // A lighter tint than the other browsers: the page shows frosted through it.
        const auto r = c.bounds();
        // The body is 60 percent opaque at the top and 70 at the bottom, against about 95 in
        // browserPanel, so this panel draws its own body instead of calling that.
        c.g.setGradientFill(ColourGradient(Colour(0x992b3643), 0, 0, Colour(0xb3161d25), 0, r.getBottom(), false));
        c.g.fillRoundedRectangle(r, 12.0f);
        c.g.setColour(Colours::white.withAlpha(0.10f));
        c.g.drawRoundedRectangle(r.reduced(0.5f), 12.0f, 1.0f);
        // The shelf the pedals stand on, and the well of the name and description.
        c.g.setGradientFill(ColourGradient(Colours::white.withAlpha(0.0f), 16, 0, Colours::white.withAlpha(0.07f), 409, 0, true));
        c.g.fillRect(Rectangle<float>(16, 118, 786, 1));
        descriptionWell(c.g, { 14, 126, 790, 110 });
        const PedalSlot slots[] = { { 2, { 128, 328, 35, 78 } },  { 8, { 191, 328, 43, 78 } }, { 3, { 258, 328, 43, 78 } },
                                    { 6, { 325, 328, 43, 78 } },  { 1, { 392, 328, 43, 78 } }, { 5, { 459, 328, 43, 78 } },
                                    { 4, { 526, 328, 43, 78 } },  { 7, { 597, 328, 35, 78 } }, { 0, { 660, 328, 43, 78 } },
                                    { 9, { 723, 329, 80, 75 } },  { 10, { 821, 329, 80, 75 } } };
        // Button numbers are the models in the order of the pedal list.
        for (auto& slot : slots)
        {
            // The slots name each index from 0 to 10 once, so the pedal list must hold at least
            // eleven models, and reordering it changes which pedal stands in which slot.
            const auto& p = pedals()[(size_t) slot.model];
            // Inside the button's selection frame, which is drawn 1.5 px in from the box.
            const auto box = slot.box.translated(-103, -293).reduced(3.5f);
            const float s = jmin(box.getWidth() / p.plate.getWidth(), box.getHeight() / p.plate.getHeight());
            const auto plate = Rectangle<float>(p.plate.getWidth() * s, p.plate.getHeight() * s).withCentre(box.getCentre());
            softShadow(c, pedalOutline(plate.translated(1, 3)), Colours::black.withAlpha(0.6f), 3.0f);
            drawPedal(c, p, plate, true);
        }
    });
    // The closures below hold p by reference, so pedals() has to return a list that outlives the
    // skin and is not changed while its pictures may still be drawn.
    for (auto& p : pedals())
    {
        // A deluxe pedal gets a square picture of 996 x 996 pixels, the others 646 x 996. Box and
        // shadow must share the width to stay aligned.
        const float w = p.deluxe ? 498.0f : 323.0f;
        single(String("PedalPage_StompModel_") + p.id + "_Box", w, 498, [&p](Canvas& c) { stompBox(c, p); });
        single(String("PedalPage_StompModel_") + p.id + "_Shadow", w, 498, [&p](Canvas& c) { stompShadow(c, p); });
    }
    {
        auto& list = element("Components_Power_Button");
        for (int i = 0; i < 2; ++i)
            list.push_back(art(indexed(i), 24, 24, [i](Canvas& c) { powerButton(c, i == 1, false, false); }));
    }
    {
        auto& list = element("Cabinet_Plate");
        // The order here sets the numbers: Ravelin 000, QV 001, WN380 002. The list's size is read
        // before the picture is added, so the first one gets 0.
        for (auto amp : { Amp::Ravelin, Amp::QV, Amp::WN380 })
            list.push_back(art(indexed((int) list.size()), 324, 188, [amp](Canvas& c) { cabinetPlate(c, amp); }));
    }
    {
        // Two sets of four (off, off hovered, on, on hovered): for the light
        // fields, then for the QV's dark field.
        auto& list = element("CabinetControl_PowerButton_Dark");
        // The number is set * 4 + on * 2 + hover. For the QV's dark field, on and not hovered,
        // that is 4 + 2 + 0 = 6, "006.png". Despite the element's name it holds the rockers for
        // both kinds of plate.
        for (int set = 0; set < 2; ++set)
            for (int on = 0; on < 2; ++on)
                for (int hover = 0; hover < 2; ++hover)
                    list.push_back(art(indexed((int) list.size()), 46, 64, [set, on, hover](Canvas& c) {
                        cabinetRocker(c, on == 1, hover == 1, set == 0);
                    }));
    }
    return skin;
}

String defaultSkinDescription(const std::vector<SkinElementArt>& skin)
{
    // DynamicObject is reference counted and is freed with the last var that holds it. The bare
    // pointer is fine while properties are added, but it must not be wrapped in a var that goes
    // away before the object has been attached to its parent.
    auto* package = new DynamicObject();
    package->setProperty("Name", "Default");
    package->setProperty("Author", "Quillon");
    package->setProperty("Product", "QuillonPluginSuite");
    Array<var> map;
    for (auto& element : skin)
    {
        // Each element gets a fresh object, and adding it to the map as a var is what keeps it
        // alive.
        auto* entry = new DynamicObject();
        entry->setProperty("ElementId", element.elementId);
        Array<var> files;
        for (auto& p : element.pictures)
            files.add(p.file);
        entry->setProperty("FileNames", files);
        map.add(var(entry));
    }
    package->setProperty("ResourceMap", map);
    auto* root = new DynamicObject();
    root->setProperty("SkinPackage", var(package));
    // Passing false spreads the JSON over several lines instead of one. The var around root is the
    // last owner, so the whole tree is freed once the text has been made.
    return JSON::toString(var(root), false) + "\n";
}

} // namespace plumo::artwork
