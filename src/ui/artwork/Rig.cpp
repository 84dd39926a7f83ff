/*
 * Draws amplifier heads, speaker cabinets, pedals and the stage behind them as vector pictures,
 * working from two tables of measurements. Lookups hand out table entries, the size functions give
 * natural sizes in design units, and the head, cabinet and pedal drawings each derive one scale
 * factor from their target rectangle and multiply their lengths by it. drawRig stacks a head on a
 * cabinet at natural size, while drawCabinetInBox fits a single cabinet into a box. Painting order
 * matters: each shadow goes down before the shape that casts it, and later shapes hide the edges
 * of earlier ones.
 */
#include "Rig.h"

#include <cmath>

namespace plumo::artwork {

using namespace juce;

// A cabinet's type is not its index: User IR has type 13 but stands last, so index 13 holds type
// 14. Find entries through cabinetOfType instead of indexing. User IR has to stay last because
// that lookup falls back to the last entry, and its series U makes cabinetSize and drawCabinet
// skip the speaker layout.
const std::vector<CabinetSpec>& cabinets()
{
    static const std::vector<CabinetSpec> list{
        { 0, "WN 112", 'W', 1, 12, false },  { 1, "WN 210", 'W', 2, 10, false },  { 2, "WN 115", 'W', 1, 15, false },
        { 3, "WN 212", 'W', 2, 12, false },  { 4, "WN 410", 'W', 4, 10, false },  { 5, "WN 412", 'W', 4, 12, false },
        { 6, "WN 810", 'W', 8, 10, false },  { 7, "JM 110", 'J', 1, 10, false },  { 8, "JM 112", 'J', 1, 12, false },
        { 9, "JM 210", 'J', 2, 10, false },  { 10, "JM 115", 'J', 1, 15, false }, { 11, "JM 212", 'J', 2, 12, false },
        { 12, "JM 410X", 'J', 4, 10, true }, { 14, "XF 112", 'X', 1, 12, true },  { 15, "XF 210", 'X', 2, 10, true },
        { 16, "XF 115", 'X', 1, 15, true },  { 17, "XF 212", 'X', 2, 12, true },  { 18, "XF 410", 'X', 4, 10, true },
        { 19, "XF 412", 'X', 4, 12, true },  { 13, "User IR", 'U', 0, 12, false },
    };
    return list;
}

// A linear search that always yields an entry: type 14 gives XF 112, while an unlisted type such
// as 99 or -1 gives User IR. The reference points into the static list, so it stays valid after
// the call.
const CabinetSpec& cabinetOfType(int type)
{
    for (auto& c : cabinets())
        if (c.type == type)
            return c;
    return cabinets().back();
}

// Turns the top-left corners of knob boxes into the centres that drawPedal needs, by adding half
// the width w across and 30.5 down. With the default width of 70, the corner (88, 74) becomes the
// centre (123, 104.5). The order of the points is kept.
static std::vector<Point<float>> knobRow(std::initializer_list<Point<float>> topLefts, float w = 70.0f)
{
    std::vector<Point<float>> out;
    for (auto p : topLefts)
        out.push_back(p.translated(w * 0.5f, 30.5f));
    return out;
}

// Plate, lamp, footswitch and knob positions of a pedal share one coordinate system, whose origin
// lies outside the plate; drawPedal subtracts the plate's corner when it maps them. Moving a plate
// without moving its points therefore shifts every control on the face. The list is filled on the
// first call and later calls return the same one.
const std::vector<PedalSpec>& pedals()
{
    const Rectangle<float> standard(83, 56, 154, 297), narrow(104, 57, 118, 294), deluxe(91, 119, 316, 301);
    // The table gives corners for lamps and footswitches too, and these helpers move them to
    // centres. On the first pedal the lamp corner (138, 63) becomes (159.5, 84.5) and the switch
    // corner (135, 301) becomes (159.5, 317.5), both half a unit from the middle of the standard
    // plate at x = 160.
    auto led = [](float x, float y) { return Point<float>(x + 21.5f, y + 21.5f); };
    auto fs = [](float x, float y) { return Point<float>(x + 24.5f, y + 16.5f); };
    static const std::vector<PedalSpec> list{
        { "Scorra", "scorra", "SCORRA", Colour(0xff5b2327), Colour(0xffbdc0c2), standard, led(138, 63), fs(135, 301),
          knobRow({ { 88, 74 }, { 164, 74 }, { 88, 138 }, { 164, 138 } }), false, "OVERDRIVE" },
        { "Swirlodon", "swirlodon", "SWIRLODON", Colour(0xff2c5873), Colour(0xffe9eef2), standard, led(138, 63),
          fs(135, 301), knobRow({ { 87, 74 }, { 164, 74 }, { 87, 138 }, { 164, 138 } }), false, "CHORUS" },
        { "WN260", "wn260", "WN260", Colour(0xffe2d6ae), Colour(0xff141414), narrow, led(181, 61), fs(139, 296),
          knobRow({ { 103, 70 }, { 160, 111 }, { 103, 147 } }), false, "COMPRESSOR" },
        { "Dualvane", "dualvane", "DUALVANE", Colour(0xff1f3b39), Colour(0xffaadcd0), standard, led(140, 64),
          fs(136, 309), knobRow({ { 91, 75 }, { 162, 75 }, { 91, 143 }, { 162, 143 } }), false, "ENVELOPE FILTER" },
        { "Grindel", "grindel", "GRINDEL", Colour(0xff2e2220), Colour(0xffd58166), standard, led(138, 63), fs(136, 302),
          knobRow({ { 93, 70 }, { 161, 70 }, { 93, 134 }, { 161, 134 } }), false, "FUZZ" },
        { "Orbisel", "orbisel", "ORBISEL", Colour(0xff2b2130), Colour(0xffad6a92), standard, led(139, 63), fs(136, 300),
          knobRow({ { 88, 119 }, { 163, 119 } }), false, "PHASER" },
        { "Subtavo", "subtavo", "SUBTAVO", Colour(0xffc8ccd1), Colour(0xff373737), standard, led(139, 63), fs(136, 303),
          knobRow({ { 92, 71 }, { 161, 71 }, { 92, 135 }, { 161, 135 } }), false, "OCTAVE" },
        { "Brashford", "brashford", "BRASHFORD", Colour(0xffd5862f), Colour(0xff1a1a1a), narrow, led(181, 61),
          fs(139, 302), knobRow({ { 100, 65 }, { 157, 116 }, { 100, 162 } }), false, "DISTORTION" },
        { "HVNCompressor", "hvncompressor", "HVN", Colour(0xff1d2a42), Colour(0xff9cbbf2), standard, led(139, 63),
          fs(137, 300), knobRow({ { 82, 72 }, { 170, 72 }, { 82, 136 }, { 170, 136 } }), false, "COMPRESSOR" },
        { "SubtavoDlx", "subtavodlx", "SUBTAVO DLX", Colour(0xff2a2d32), Colour(0xffffffff), deluxe, led(226, 317),
          fs(223, 352), knobRow({ { 104, 216 }, { 175, 216 }, { 175, 145 }, { 246, 145 }, { 246, 216 }, { 317, 216 } }),
          true, "OCTAVE" },
        { "HVNCompressorDlx", "hvncompressordlx", "HVN DLX", Colour(0xff1f3157), Colour(0xffffffff), deluxe,
          led(110, 331), fs(108, 370),
          knobRow({ { 108, 147 }, { 108, 220 }, { 179, 147 }, { 250, 147 }, { 321, 147 }, { 179, 220 }, { 250, 220 },
                    { 321, 220 } }),
          true, "COMPRESSOR" },
    };
    return list;
}

Colour ampPlateColour(Amp amp)
{
    switch (amp)
    {
        case Amp::QV: return Colour(0xff2b3541);
        case Amp::WN380: return Colour(0xffc4c9cf);
        case Amp::Ravelin: return Colour(0xffd9d3c5);
    }
    // Reached only by a value outside the three cases, so a new amplifier shows a grey plate until
    // it gets its own case.
    return Colours::grey;
}

Colour ampLabelColour(Amp amp)
{
    return ampPlateIsLight(amp) ? Colour(0xff2d3238) : Colour(0xffd6e4ff);
}

// Everything but QV counts as light, so a new amplifier gets dark lettering and dark knobs with
// white pointers unless it is excluded here as well.
bool ampPlateIsLight(Amp amp) { return amp != Amp::QV; }
bool ampPlateIsBrushed(Amp amp) { return amp == Amp::WN380; }

const char* ampName(Amp amp)
{
    switch (amp)
    {
        case Amp::QV: return "QV";
        case Amp::WN380: return "WN 380";
        case Amp::Ravelin: return "Ravelin";
    }
    return "";
}

// The natural size in design units, which drawCabinet divides by to find its scale. A speaker
// takes a square cell of inches * 5 * 1.12, so a 12 inch one takes 67.2: WN 112 is 95.2 square and
// WN 412 is 162.4 square. The cell, column, row and horn formulas are repeated in drawCabinet and
// have to change together with these.
Point<float> cabinetSize(const CabinetSpec& cab)
{
    if (cab.series == 'U')
        return { 190.0f, 200.0f };
    const float d = (float) cab.inches * 5.0f * 1.12f;
    const int cols = cab.speakers == 1 ? 1 : 2;
    // One speaker divides to 0 rows, which jmax lifts to 1. Two speakers sit side by side in one
    // row, four make two rows, and eight make four rows of two, so WN 810 is 140 wide and 252
    // high.
    const int rows = jmax(1, cab.speakers / 2);
    // This margin equals the 9 unit baffle inset plus the 5 unit grid inset in drawCabinet.
    // Because they agree, the grid there is exactly as wide as its speaker cells.
    const float margin = 14.0f;
    // A horn adds a strip above the speakers of 0.42 of a cell: XF 112 grows from 95.2 to about
    // 123.4 high and keeps its width.
    const float horn = cab.horn ? d * 0.42f : 0.0f;
    return { (float) cols * d + 2 * margin, (float) rows * d + 2 * margin + horn };
}

Point<float> headSize() { return { 176.0f, 58.0f }; }

// Each logo is sized from the height of the box alone, apart from the underline widths, which are
// also limited by the box's width. The lettering takes the given colour, while the QV rule and the
// Ravelin sweep have fixed colours of their own.
void drawAmpLogo(Graphics& g, Rectangle<float> r, Amp amp, Colour colour)
{
    auto& faces = Faces::get();
    const float h = r.getHeight();
    switch (amp)
    {
        case Amp::QV:
        {
            // Two heavy letters with an accent rule under them.
            const auto font = faces.blackFont(h * 0.92f).withExtraKerningFactor(0.04f);
            text(g, "QV", r.withTrimmedBottom(h * 0.1f), font, colour, Justification::centredLeft);
            // The text may be wider than its box, so the rule is measured from the smaller of the
            // two widths and covers 55 percent of it.
            const float w = jmin(r.getWidth(), font.getStringWidthFloat("QV"));
            g.setColour(Colour(0xff3f8fe0));
            g.fillRect(r.getX() + 1.0f, r.getBottom() - h * 0.1f, w * 0.55f, h * 0.07f);
            break;
        }
        case Amp::WN380:
        {
            // "WN" in heavy capitals, the model number lighter beside it.
            const auto heavy = faces.blackFont(h * 0.9f);
            const auto light = faces.regularFont(h * 0.9f).withExtraKerningFactor(0.06f);
            const float wn = heavy.getStringWidthFloat("WN");
            // The heavy part is given its measured width plus one unit of slack. The divider then
            // starts 0.22 of the height after the letters and the number 0.45 after them, so the
            // gaps follow the real width of the face.
            text(g, "WN", r.withWidth(wn + 1.0f), heavy, colour, Justification::centredLeft);
            g.setColour(colour.withAlpha(0.45f));
            g.fillRect(r.getX() + wn + h * 0.22f, r.getY() + h * 0.18f, jmax(1.0f, h * 0.06f), h * 0.64f);
            text(g, "380", r.withTrimmedLeft(wn + h * 0.45f), light, colour.withAlpha(0.85f), Justification::centredLeft);
            break;
        }
        case Amp::Ravelin:
        {
            // Slanted heavy lettering with a red sweep beneath.
            Graphics::ScopedSaveState save(g);
            // A shear alone would move the text left in proportion to its y position on the
            // canvas. The translation cancels that at the bottom edge, leaving x + 0.22 * (bottom
            // - y): the foot of the letters stays put and the top leans right, by 2.42 units for
            // an 11 unit box. The saved state keeps the slant from reaching later drawing.
            g.addTransform(AffineTransform::shear(-0.22f, 0.0f).translated(r.getBottom() * 0.22f, 0.0f));
            const auto font = faces.blackFont(h * 0.9f).withExtraKerningFactor(0.02f);
            text(g, "Ravelin", r.withTrimmedBottom(h * 0.08f), font, colour, Justification::centredLeft);
            const float w = jmin(r.getWidth() - 4.0f, font.getStringWidthFloat("Ravelin"));
            Path sweep;
            const float y = r.getBottom() - h * 0.06f;
            sweep.startNewSubPath(r.getX() + w * 0.1f, y);
            sweep.quadraticTo(r.getX() + w * 0.6f, y - h * 0.12f, r.getX() + w + 2.0f, y - h * 0.02f);
            g.setColour(Colour(0xffd2412f));
            g.strokePath(sweep, PathStrokeType(jmax(1.0f, h * 0.07f), PathStrokeType::curved, PathStrokeType::rounded));
            break;
        }
    }
}

// The scale comes from the height only, and margins, logo and knobs are laid out in those units
// from both ends of the plate. The rectangle should therefore keep the proportions of headSize,
// 176 by 58; a narrower one squeezes the knobs together, since only their spacing follows the
// width.
void drawAmpHead(Canvas& c, Rectangle<float> r, Amp amp, bool lit)
{
    auto& g = c.g;
    const float u = r.getHeight() / 58.0f; // units of the natural head
    Path body;
    // The top 7 units are left for the handle. The handle is 10 units high and painted before the
    // body, so its lowest 3 units disappear behind the cabinet edge and it looks attached.
    const auto bodyRect = r.withTrimmedTop(7 * u);
    body.addRoundedRectangle(bodyRect, 4 * u);
    softShadow(c, body, Colours::black.withAlpha(0.6f), 6 * u, { 2 * u, 4 * u });
    // Handle.
    const auto handle = Rectangle<float>(r.getCentreX() - 22 * u, r.getY(), 44 * u, 10 * u);
    g.setColour(Colour(0xff0d0d0e));
    g.fillRoundedRectangle(handle, 4 * u);
    g.setColour(Colours::white.withAlpha(0.08f));
    g.drawRoundedRectangle(handle.reduced(0.5f * u), 4 * u, 0.6f * u);
    // Tolex.
    g.setGradientFill(ColourGradient(Colour(0xff2a2b2f), bodyRect.getX(), bodyRect.getY(), Colour(0xff111214),
                                     bodyRect.getRight(), bodyRect.getBottom(), false));
    g.fillPath(body);
    // The seed depends on the amplifier, so each model keeps the same grain from one drawing to
    // the next while the models differ. The path keeps the specks inside the rounded corners.
    noise(c, bodyRect, 11 + (int) amp, 0.18f, &body);
    g.setColour(Colours::white.withAlpha(0.12f));
    g.drawRoundedRectangle(bodyRect.reduced(0.5f * u), 4 * u, 0.7f * u);
    // Faceplate.
    const auto plate = bodyRect.reduced(7 * u, 8 * u);
    const auto plateColour = ampPlateColour(amp);
    g.setGradientFill(ColourGradient(plateColour.brighter(0.15f), plate.getX(), plate.getY(), plateColour.darker(0.25f),
                                     plate.getX(), plate.getBottom(), false));
    g.fillRoundedRectangle(plate, 2 * u);
    if (ampPlateIsBrushed(amp))
        brushed(g, plate, 5, 0.10f);
    g.setColour(Colours::black.withAlpha(0.5f));
    g.drawRoundedRectangle(plate, 2 * u, 0.8f * u);
    if (amp == Amp::Ravelin)
    {
        g.setColour(Colour(0xffa0392e));
        g.fillRect(plate.withHeight(1.6f * u).withY(plate.getBottom() - 5 * u));
    }
    // Logo at the left, knobs to the right, pilot lamp at the far right.
    drawAmpLogo(g, Rectangle<float>(plate.getX() + 6 * u, plate.getY() + 4 * u, 48 * u, 11 * u), amp,
                ampLabelColour(amp));
    // The knobs share the span from 58 units after the plate's left edge to 22 before its right
    // edge, which leaves room for the logo and the lamp. On a natural head that is 82 units, so
    // seven knobs stand about 11.7 apart and, being 9 wide, have 2.7 between them. More than nine
    // would overlap.
    const int knobs = amp == Amp::QV ? 6 : (amp == Amp::WN380 ? 5 : 7);
    const float x0 = plate.getX() + 58 * u, x1 = plate.getRight() - 22 * u;
    for (int i = 0; i < knobs; ++i)
    {
        // The half step puts each knob in the middle of its own share of the span, so the outer
        // knobs keep half a step from both ends.
        const float cx = x0 + (x1 - x0) * ((float) i + 0.5f) / (float) knobs;
        const auto k = Rectangle<float>(9 * u, 9 * u).withCentre({ cx, plate.getCentreY() + 2 * u });
        g.setColour(Colours::black.withAlpha(0.5f));
        g.fillEllipse(k.translated(0.6f * u, 1.0f * u));
        // Knobs contrast with the plate: pale with a black pointer on a dark plate, dark with a
        // white pointer on a light one.
        g.setGradientFill(ColourGradient(!ampPlateIsLight(amp) ? Colour(0xffc9d6e4) : Colour(0xff4a4d52), k.getX(), k.getY(),
                                         !ampPlateIsLight(amp) ? Colour(0xff6d7a88) : Colour(0xff121315), k.getRight(),
                                         k.getBottom(), false));
        g.fillEllipse(k);
        g.setColour(!ampPlateIsLight(amp) ? Colours::black : Colours::white);
        g.drawLine(k.getCentreX(), k.getCentreY(), k.getCentreX(), k.getY() + 1.2f * u, 0.8f * u);
    }
    pilotLamp(c, { plate.getRight() - 10 * u, plate.getCentreY() + 2 * u }, 2.6f * u,
              amp == Amp::QV ? Colour(0xff3fa0ff) : Colour(0xffff3a22), lit);
    if (lit)
    {
        // The warm glow of lit valves through the vents above the plate.
        g.setGradientFill(ColourGradient(Colour(0x33ff8a3c), plate.getCentreX(), plate.getY(),
                                         Colours::transparentBlack, plate.getCentreX(), plate.getY() - 6 * u, false));
        // The strip runs from 5 units to 1 unit above the plate and so stays on the 8 unit border
        // of the body. The gradient fades to nothing 6 units up, just beyond the strip's top edge.
        g.fillRect(plate.withHeight(4 * u).translated(0, -5 * u).reduced(10 * u, 0));
    }
    // The last argument picks the corner: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
    // The protectors come last so that they lie over the edge highlight.
    cornerProtector(g, bodyRect.getTopLeft(), 7 * u, 0);
    cornerProtector(g, bodyRect.getTopRight(), 7 * u, 1);
    cornerProtector(g, bodyRect.getBottomLeft(), 7 * u, 2);
    cornerProtector(g, bodyRect.getBottomRight(), 7 * u, 3);
}

// The scale is taken from the width and used for heights too, so the rectangle has to keep the
// proportions of cabinetSize, as drawCabinetInBox and drawRig see to. The width must be above
// zero, because the scale is also the step of the line and hole loops. Only the grain and
// highlight lie over the outer shell before the front is built up inside it.
void drawCabinet(Canvas& c, Rectangle<float> r, const CabinetSpec& cab)
{
    auto& g = c.g;
    const auto natural = cabinetSize(cab);
    const float u = r.getWidth() / natural.x;
    Path body;
    body.addRoundedRectangle(r, 4 * u);
    g.setGradientFill(ColourGradient(Colour(0xff26272b), r.getX(), r.getY(), Colour(0xff0f1012), r.getRight(),
                                     r.getBottom(), false));
    g.fillPath(body);
    noise(c, r, 100 + cab.type, 0.16f, &body);
    g.setColour(Colours::white.withAlpha(0.10f));
    g.drawRoundedRectangle(r.reduced(0.5f * u), 4 * u, 0.7f * u);

    const auto baffle = r.reduced(9 * u);
    if (cab.series == 'U')
    {
        // A plain front: the page writes the file's name across it.
        g.setColour(Colour(0xff17191c));
        g.fillRoundedRectangle(baffle, 3 * u);
        g.setColour(Colours::white.withAlpha(0.05f));
        for (float y = baffle.getY() + 6 * u; y < baffle.getBottom(); y += 6 * u)
            g.drawLine(baffle.getX() + 4 * u, y, baffle.getRight() - 4 * u, y, 0.5f * u);
        g.setColour(Colours::black.withAlpha(0.6f));
        g.drawRoundedRectangle(baffle, 3 * u, 1.0f * u);
    }
    else
    {
        Path front;
        front.addRoundedRectangle(baffle, 3 * u);
        // The same cell size as in cabinetSize, now multiplied by the scale. The two have to agree
        // or the speakers no longer fill the front evenly.
        const float d = (float) cab.inches * 5.0f * 1.12f * u;
        const int cols = cab.speakers == 1 ? 1 : 2;
        const int rows = jmax(1, cab.speakers / 2);
        const float hornH = cab.horn ? d * 0.42f : 0.0f;
        // Trimming the horn's strip off the top leaves only the speaker cells. For XF 212 at
        // natural size the grid is 134.4 wide, exactly two cells of 67.2.
        const auto grid = baffle.reduced(5 * u).withTrimmedTop(hornH);
        // Decides the order of the layers. A metal front is a dark sheet with speakers on top and
        // the perforation painted over them later; a cloth front is laid first and the speakers
        // are drawn onto it in their muted form.
        const bool metal = cab.series == 'X';
        if (metal)
        {
            g.setColour(Colour(0xff0b0c0d));
            g.fillPath(front);
        }
        else
            grilleCloth(g, front, cab.series == 'J' ? Colour(0xff55585d) : Colour(0xff2b2e33), cab.type);
        for (int row = 0; row < rows; ++row)
            for (int col = 0; col < cols; ++col)
            {
                const auto centre = Point<float>(grid.getX() + grid.getWidth() * ((float) col + 0.5f) / (float) cols,
                                                 grid.getY() + grid.getHeight() * ((float) row + 0.5f) / (float) rows);
                // A radius of 0.46 leaves 0.08 of a cell between neighbours: for 12 inch speakers,
                // circles of about 30.9 radius with 5.4 units between them.
                speaker(g, centre, d * 0.46f, !metal);
            }
        if (cab.horn)
        {
            // The mouth fills from 0.175 to 0.725 of the strip's height, so it stays clear of the
            // speakers below. At 0.4 opacity on a cloth front, as on JM 410X, it shows as a shape
            // behind the cloth; on metal it is solid.
            const auto horn = Rectangle<float>(d * 0.7f, hornH * 0.55f)
                                  .withCentre({ baffle.getCentreX(), baffle.getY() + 5 * u + hornH * 0.45f });
            g.setColour(Colour(0xff050506).withAlpha(metal ? 1.0f : 0.4f));
            g.fillRoundedRectangle(horn, horn.getHeight() * 0.45f);
            g.setGradientFill(ColourGradient(Colour(0xff3a3d41).withAlpha(metal ? 1.0f : 0.4f), horn.getCentreX(),
                                             horn.getCentreY(), Colour(0xff0a0a0b).withAlpha(metal ? 1.0f : 0.4f),
                                             horn.getRight(), horn.getBottom(), true));
            g.fillRoundedRectangle(horn.reduced(horn.getHeight() * 0.18f), horn.getHeight() * 0.3f);
        }
        if (metal)
        {
            // Perforated sheet over the speakers.
            Graphics::ScopedSaveState save(g);
            // The rows of slots run past the right edge and into the rounded corners, so they are
            // cut to the front. The clip ends with this block, before the outline is stroked, or
            // half the thickness of that line would be lost.
            g.reduceClipRegion(front);
            g.setColour(Colours::black.withAlpha(0.35f));
            const float pitch = 2.6f * u;
            int row = 0;
            // Odd rows start half a pitch further right and rows are 0.87 of a pitch apart, close
            // to half the square root of three, so neighbouring slots form even triangles. At
            // natural scale the slots are 2.6 apart across and about 2.26 down.
            for (float y = baffle.getY() + 1.5f * u; y < baffle.getBottom(); y += pitch * 0.87f, ++row)
                for (float x = baffle.getX() + 1.5f * u + ((row & 1) ? pitch * 0.5f : 0.0f); x < baffle.getRight();
                     x += pitch)
                    g.fillRect(x - 0.9f * u, y - 0.15f * u, 1.8f * u, 0.3f * u);
            g.setGradientFill(ColourGradient(Colours::white.withAlpha(0.08f), baffle.getX(), baffle.getY(),
                                             Colours::black.withAlpha(0.25f), baffle.getRight(), baffle.getBottom(),
                                             false));
            g.fillPath(front);
        }
        g.setColour(Colours::black.withAlpha(0.7f));
        g.strokePath(front, PathStrokeType(1.0f * u));
        // Series badge.
        const auto badge = Rectangle<float>(baffle.getX() + 4 * u, baffle.getBottom() - 11 * u, 20 * u, 7 * u);
        g.setGradientFill(ColourGradient(Colour(0xffe2e5e8), badge.getX(), badge.getY(), Colour(0xff8a9097),
                                         badge.getX(), badge.getBottom(), false));
        g.fillRoundedRectangle(badge, 1.2f * u);
        // Prints what stands before the first space of the name, so XF 212 gives XF. A name
        // without a space would be printed whole, in a badge only 20 units wide.
        text(g, String(cab.name).upToFirstOccurrenceOf(" ", false, false), badge, Faces::get().boldFont(5.5f * u),
             Colour(0xff1c1f23));
    }
    cornerProtector(g, r.getTopLeft(), 9 * u, 0);
    cornerProtector(g, r.getTopRight(), 9 * u, 1);
    cornerProtector(g, r.getBottomLeft(), 9 * u, 2);
    cornerProtector(g, r.getBottomRight(), 9 * u, 3);
}

void drawCabinetInBox(Canvas& c, Rectangle<float> box, const CabinetSpec& cab)
{
    const auto natural = cabinetSize(cab);
    const float s = jmin(box.getWidth() / natural.x, box.getHeight() / natural.y);
    const auto r = Rectangle<float>(natural.x * s, natural.y * s).withCentre(box.getCentre()).withBottomY(box.getBottom());
    Path footprint;
    // The ellipse is centred on the bottom edge. The cabinet painted next hides its upper half,
    // leaving a thin shadow that reaches below the box, so the canvas needs a little room there.
    footprint.addEllipse(r.getX(), r.getBottom() - 3 * s, r.getWidth(), 6 * s);
    softShadow(c, footprint, Colours::black.withAlpha(0.7f), 4 * s);
    drawCabinet(c, r, cab);
}

// The corner radius is 6 percent of the shorter side, 9.24 on a standard plate. The body, its
// shadows and its rims all use this shape, so their corners stay alike at any size.
Path pedalOutline(Rectangle<float> plate)
{
    Path p;
    p.addRoundedRectangle(plate, jmin(plate.getWidth(), plate.getHeight()) * 0.06f);
    return p;
}

// drawPedal casts no shadow for the enclosure itself, so this is a separate step that has to come
// before it. The scale is relative to the standard width of 154, not to the pedal's own plate: a
// deluxe plate 316 wide gets offsets and blur about twice as large, as suits a bigger box.
void pedalShadow(Canvas& c, Rectangle<float> plate)
{
    // A wide, soft shadow thrown down and to the right, and a tight contact
    // shadow where the enclosure stands on the board.
    const float s = plate.getWidth() / 154.0f;
    softShadow(c, pedalOutline(plate.translated(5 * s, 11 * s)), Colours::black.withAlpha(0.55f), 13 * s);
    softShadow(c, pedalOutline(plate.reduced(1 * s).translated(1.5f * s, 3 * s)), Colours::black.withAlpha(0.65f), 3 * s);
}

namespace {

// A wave across the box: y = centre + amp * f(phase), sampled finely.
Path wave(Rectangle<float> box, float cycles, const std::function<float(float)>& shape, float amplitude = 0.5f)
{
    Path p;
    const int steps = 120;
    for (int i = 0; i <= steps; ++i)
    {
        const float t = (float) i / (float) steps;
        const float y = box.getCentreY() - shape(t * cycles * MathConstants<float>::twoPi) * box.getHeight() * amplitude;
        const float x = box.getX() + t * box.getWidth();
        if (i == 0)
            p.startNewSubPath(x, y);
        else
            p.lineTo(x, y);
    }
    return p;
}

} // namespace

// Returns only the lines, for the caller to stroke with the width set through strokeWidth. Sizes
// follow the shorter side u of the box, and some emblems deliberately reach beyond that side. The
// id is matched exactly, including case; an unknown one gives an empty path, so a new pedal needs
// a branch of its own.
Path pedalMotif(const PedalSpec& pedal, Rectangle<float> box, float& strokeWidth)
{
    const String id(pedal.id);
    const float u = jmin(box.getWidth(), box.getHeight());
    strokeWidth = u * 0.07f;
    const auto sine = [](float a) { return std::sin(a); };
    Path p;
    if (id == "Scorra")
    {
        // A sine whose tops are rounded off: soft clipping.
        p = wave(box.reduced(0, u * 0.15f), 1.5f, [](float a) { return std::tanh(2.6f * std::sin(a)) / std::tanh(2.6f); });
    }
    else if (id == "Swirlodon")
    {
        // A spiral.
        const auto c = box.getCentre();
        for (int i = 0; i <= 200; ++i)
        {
            const float t = (float) i / 200.0f;
            const float a = t * MathConstants<float>::twoPi * 2.6f;
            // The radius grows evenly from about 0.04 u to 0.48 u over 2.6 turns. Starting above
            // zero keeps the thick stroke from clotting into a dot at the centre.
            const float r = u * 0.48f * (0.08f + 0.92f * t);
            const Point<float> q(c.x + r * std::cos(a), c.y + r * std::sin(a));
            if (i == 0)
                p.startNewSubPath(q);
            else
                p.lineTo(q);
        }
    }
    else if (id == "WN260" || id == "HVNCompressor")
    {
        // Two arrows pressing a wave flat from above and below.
        const auto inner = box.withSizeKeepingCentre(box.getWidth(), u * 0.36f);
        p = wave(inner, 2.0f, sine, 0.5f);
        // The direction mirrors one arrow into two: -1 places it above and pointing down, 1 below
        // and pointing up. The barbs use the same sign, so they always lean back towards the tail.
        for (float dir : { -1.0f, 1.0f })
        {
            const float tipY = box.getCentreY() + dir * u * 0.26f;
            const float tailY = box.getCentreY() + dir * u * 0.5f;
            const float x = box.getCentreX();
            p.startNewSubPath(x, tailY);
            p.lineTo(x, tipY);
            p.startNewSubPath(x - u * 0.12f, tipY + dir * u * 0.12f);
            p.lineTo(x, tipY);
            p.lineTo(x + u * 0.12f, tipY + dir * u * 0.12f);
        }
        if (id == "HVNCompressor")
        {
            // The second compressor: a ring around it.
            p.addEllipse(Rectangle<float>(u * 1.25f, u * 1.25f).withCentre(box.getCentre()));
            strokeWidth = u * 0.06f;
        }
    }
    else if (id == "Dualvane")
    {
        // A resonant filter curve sweeping up.
        const auto r = box.reduced(0, u * 0.1f);
        p.startNewSubPath(r.getX(), r.getY() + r.getHeight() * 0.55f);
        p.cubicTo(r.getX() + r.getWidth() * 0.35f, r.getY() + r.getHeight() * 0.55f, r.getX() + r.getWidth() * 0.5f,
                  r.getY() - r.getHeight() * 0.05f, r.getX() + r.getWidth() * 0.6f, r.getY() + r.getHeight() * 0.1f);
        p.cubicTo(r.getX() + r.getWidth() * 0.7f, r.getY() + r.getHeight() * 0.3f, r.getX() + r.getWidth() * 0.78f,
                  r.getBottom(), r.getRight(), r.getBottom());
        // and its twin, half as tall
        p.startNewSubPath(r.getX(), r.getY() + r.getHeight() * 0.75f);
        p.cubicTo(r.getX() + r.getWidth() * 0.2f, r.getY() + r.getHeight() * 0.75f, r.getX() + r.getWidth() * 0.3f,
                  r.getY() + r.getHeight() * 0.45f, r.getX() + r.getWidth() * 0.38f, r.getY() + r.getHeight() * 0.5f);
        p.cubicTo(r.getX() + r.getWidth() * 0.46f, r.getY() + r.getHeight() * 0.6f, r.getX() + r.getWidth() * 0.5f,
                  r.getBottom(), r.getX() + r.getWidth() * 0.62f, r.getBottom());
    }
    else if (id == "Grindel")
    {
        // A square wave: the fuzz.
        const auto r = box.reduced(0, u * 0.2f);
        const float w = r.getWidth() / 4.0f;
        p.startNewSubPath(r.getX(), r.getCentreY());
        // Each pass draws one flat run, high on even passes and low on odd ones. Its first point
        // shares its x with the end of the run before, which produces the vertical edge; the line
        // starts and ends at mid height.
        for (int i = 0; i < 4; ++i)
        {
            const float y = (i % 2 == 0) ? r.getY() : r.getBottom();
            p.lineTo(r.getX() + w * (float) i, y);
            p.lineTo(r.getX() + w * (float) (i + 1), y);
        }
        p.lineTo(r.getRight(), r.getCentreY());
    }
    else if (id == "Orbisel")
    {
        // A planet in its orbit.
        const auto c = box.getCentre();
        p.addEllipse(Rectangle<float>(u * 0.44f, u * 0.44f).withCentre(c));
        Path ring;
        ring.addEllipse(Rectangle<float>(u * 1.7f, u * 0.6f).withCentre(c));
        // Only the ring is turned, about the shared centre, before it joins the planet. The
        // negative angle lifts its right end.
        ring.applyTransform(AffineTransform::rotation(-0.45f, c.x, c.y));
        p.addPath(ring);
    }
    else if (id == "Subtavo" || id == "SubtavoDlx")
    {
        // The note and the octave below it; the deluxe adds the one above.
        const bool both = id == "SubtavoDlx";
        const float rows = both ? 3.0f : 2.0f;
        const float h = box.getHeight() / rows;
        int row = 0;
        // Halving the cycles from row to row shows one octave down each time, highest at the top.
        // The number of values has to equal rows, since each band's height was divided by it.
        for (float cycles : both ? std::vector<float>{ 4.0f, 2.0f, 1.0f } : std::vector<float>{ 2.0f, 1.0f })
        {
            const auto band = Rectangle<float>(box.getX(), box.getY() + h * (float) row, box.getWidth(), h).reduced(0, h * 0.12f);
            p.addPath(wave(band, cycles, sine, 0.5f));
            ++row;
        }
        strokeWidth = u * (both ? 0.05f : 0.06f);
    }
    else if (id == "Brashford")
    {
        // A jagged, hard-clipped wave.
        const auto r = box.reduced(0, u * 0.12f);
        const float xs[] = { 0.0f, 0.12f, 0.2f, 0.34f, 0.42f, 0.5f, 0.62f, 0.7f, 0.84f, 0.92f, 1.0f };
        const float ys[] = { 0.5f, 0.0f, 0.12f, 0.0f, 0.5f, 1.0f, 0.88f, 1.0f, 0.5f, 0.0f, 0.1f };
        // The two arrays are read in pairs as fractions of the box, with y = 0 at the top. Runs
        // near 0 and 1 with a small dip between them give the clipped peaks. The count of 11 has
        // to match both arrays.
        for (int i = 0; i < 11; ++i)
        {
            const Point<float> q(r.getX() + xs[i] * r.getWidth(), r.getY() + ys[i] * r.getHeight());
            if (i == 0)
                p.startNewSubPath(q);
            else
                p.lineTo(q);
        }
    }
    else if (id == "HVNCompressorDlx")
    {
        // A meter's arc with its needle.
        const auto c = Point<float>(box.getCentreX(), box.getBottom() - u * 0.1f);
        const float r = u * 0.75f;
        // Arc angles are measured clockwise from straight up, so the arc spans one radian to
        // either side. The marks and the needle use (sin a, -cos a) to follow the same convention;
        // the fourth of the seven marks, at angle 0, points straight up.
        p.addCentredArc(c.x, c.y, r, r, 0.0f, -1.0f, 1.0f, true);
        for (int i = 0; i <= 6; ++i)
        {
            const float a = -1.0f + 2.0f * (float) i / 6.0f;
            const Point<float> dir(std::sin(a), -std::cos(a));
            p.startNewSubPath(c + dir * (r * 0.82f));
            p.lineTo(c + dir * r);
        }
        const Point<float> needle(std::sin(0.45f), -std::cos(0.45f));
        p.startNewSubPath(c);
        p.lineTo(c + needle * (r * 0.95f));
    }
    return p;
}

// Paints one pedal from the jacks inwards to the print and fittings. One scale, taken from the
// width, serves both directions, so the target has to keep the plate's proportions. With
// withControls set, simple knobs, a switch cap and a lit lamp are added, which makes the picture
// complete without widgets on top.
void drawPedal(Canvas& c, const PedalSpec& pedal, Rectangle<float> target, bool withControls)
{
    auto& g = c.g;
    const float s = target.getWidth() / pedal.plate.getWidth();
    // Moves a point from the table's coordinates onto the target. For a standard plate drawn 77
    // wide at the origin the scale is 0.5, and the knob at (123, 104.5) lands at (20, 24.25).
    auto map = [&](Point<float> p) {
        return Point<float>(target.getX() + (p.x - pedal.plate.getX()) * s, target.getY() + (p.y - pedal.plate.getY()) * s);
    };
    const auto outline = pedalOutline(target);
    // Repeats the radius rule of pedalOutline so that the inset face can take three quarters of
    // it, about 6.9 on a standard plate, and keep an even wall around the bend.
    const float corner = jmin(target.getWidth(), target.getHeight()) * 0.06f;
    // Input and output jacks on the sides, each with its nut.
    for (float side : { -1.0f, 1.0f })
    {
        // Each jack is 8 units wide and overlaps the plate by 1, which the body painted afterwards
        // covers. The other 7 lie outside the target on each side, so the canvas has to leave that
        // much room.
        const float x = side < 0 ? target.getX() - 7 * s : target.getRight() - 1 * s;
        const auto jack = Rectangle<float>(x, target.getY() + 58 * s, 8 * s, 18 * s);
        g.setGradientFill(ColourGradient(Colour(0xff5a6066), jack.getX(), jack.getY(), Colour(0xff1e2124), jack.getX(),
                                         jack.getBottom(), false));
        g.fillRoundedRectangle(jack, 1.5f * s);
        const auto sleeve = jack.reduced(1.2f * s, 3 * s);
        g.setGradientFill(ColourGradient(Colour(0xffeef0f2), sleeve.getX(), sleeve.getY(), Colour(0xff7b8187),
                                         sleeve.getX(), sleeve.getBottom(), false));
        g.fillRoundedRectangle(sleeve, 1.0f * s);
    }
    // Die-cast body: the side walls in shade, lit from the upper left.
    g.setGradientFill(ColourGradient(pedal.body.brighter(0.35f), target.getX(), target.getY(), pedal.body.darker(0.7f),
                                     target.getRight(), target.getBottom(), false));
    g.fillPath(outline);
    // The top face, a little inset, with a soft light falling across it.
    const auto top = target.reduced(4.5f * s);
    Path topPath;
    topPath.addRoundedRectangle(top, corner * 0.75f);
    {
        ColourGradient face(pedal.body.brighter(0.18f), top.getX(), top.getY(), pedal.body.darker(0.22f), top.getRight(),
                            top.getBottom(), false);
        face.addColour(0.45, pedal.body);
        g.setGradientFill(face);
        g.fillPath(topPath);
        // The clip holds only for the sheen and ends with this block, so the grain and edges that
        // follow are drawn over the whole plate.
        Graphics::ScopedSaveState save(g);
        g.reduceClipRegion(topPath);
        ColourGradient sheen(Colours::white.withAlpha(0.10f), top.getX(), top.getY(), Colours::white.withAlpha(0.0f),
                             top.getX() + top.getWidth() * 0.7f, top.getY() + top.getHeight() * 0.35f, false);
        g.setGradientFill(sheen);
        g.fillPath(topPath);
    }
    // Powder-coat grain.
    noise(c, target, 300 + (int) pedal.label[0], 0.07f, &outline);
    // Edges: a highlight on the upper-left rim, a dark line where the face
    // meets the walls.
    {
        Graphics::ScopedSaveState save(g);
        g.setGradientFill(ColourGradient(Colours::white.withAlpha(0.35f), target.getX(), target.getY(),
                                         Colours::white.withAlpha(0.0f), target.getCentreX(), target.getCentreY(), false));
        g.strokePath(pedalOutline(target.reduced(0.6f * s)), PathStrokeType(1.0f * s));
    }
    g.setColour(Colours::black.withAlpha(0.4f));
    g.strokePath(topPath, PathStrokeType(0.8f * s));
    g.setColour(Colours::white.withAlpha(0.08f));
    g.strokePath(pedalOutline(top.reduced(1.0f * s)), PathStrokeType(0.6f * s));
    // Screws.
    // (The narrow boxes have their knob labels where the top screws would be.)
    const float sr = 3.0f * s;
    // Standard plates are 154 wide and pass, narrow ones are 118 and get only the two lower
    // screws.
    if (pedal.deluxe || pedal.plate.getWidth() > 140.0f)
    {
        screw(g, top.getTopLeft().translated(7 * s, 7 * s), sr, 0.4f);
        screw(g, top.getTopRight().translated(-7 * s, 7 * s), sr, 1.1f);
    }
    screw(g, top.getBottomLeft().translated(7 * s, -7 * s), sr, 2.0f);
    screw(g, top.getBottomRight().translated(-7 * s, -7 * s), sr, 0.9f);

    // Print: the emblem, the name and what the pedal is.
    const auto fs = map(pedal.footswitch);
    const auto& faces = Faces::get();
    // Strokes the path twice, first in black slightly lower and then in the print colour, so the
    // emblem looks pressed into the paint. The order matters: reversed, the dark copy would lie
    // over the print.
    const auto printWithDepth = [&](const Path& path, const PathStrokeType& stroke, Colour colour) {
        g.setColour(Colours::black.withAlpha(0.35f));
        g.strokePath(path, stroke, AffineTransform::translation(0, 0.6f * s));
        g.setColour(colour);
        g.strokePath(path, stroke);
    };
    auto stroke = [](float w) { return PathStrokeType(w, PathStrokeType::curved, PathStrokeType::rounded); };
    if (pedal.deluxe)
    {
        const float nameH = 12.0f * s;
        const String id(pedal.id);
        if (id == "SubtavoDlx")
        {
            // Under the footswitch, between the two octave keys.
            const auto nameBox = Rectangle<float>(fs.x - 80 * s, target.getBottom() - 27 * s, 160 * s, nameH);
            text(g, pedal.label, nameBox, faces.blackFont(nameH).withExtraKerningFactor(0.08f), pedal.print);
            float w = 0;
            // The emblem fills the free square left of the upper frame: it spans x 107 to 161, and
            // that frame begins at 174.
            const auto motif = pedalMotif(pedal, Rectangle<float>(54 * s, 54 * s).withCentre(map({ 134, 170 })), w);
            printWithDepth(motif, stroke(w), pedal.print.withAlpha(0.55f));
            // The three sections, framed.
            g.setColour(pedal.print.withAlpha(0.22f));
            // These rectangles are in the table's coordinates and are mapped corner by corner.
            // Each frame holds two of the six knobs; the upper one has the centres (210, 175.5)
            // and (281, 175.5). If knobs move in the table, the frames have to move with them.
            for (auto r : { Rectangle<float>(174, 139, 142, 74), Rectangle<float>(103, 216, 141, 100),
                            Rectangle<float>(247, 216, 141, 100) })
                g.drawRoundedRectangle(Rectangle<float>(map(r.getTopLeft()), map(r.getBottomRight())), 6 * s, 0.8f * s);
        }
        else
        {
            // A window around the lamp row of the meter.
            const auto row = Rectangle<float>(map({ 150, 374 }), map({ 375, 400 }));
            g.setColour(Colours::black.withAlpha(0.35f));
            g.fillRoundedRectangle(row, 12 * s);
            g.setColour(Colours::white.withAlpha(0.12f));
            g.drawRoundedRectangle(row.translated(0, 0.5f * s), 12 * s, 0.6f * s);
            // Name and emblem in the band between the knobs and the meter.
            const auto band = Rectangle<float>(map({ 165, 330 }), map({ 400, 360 }));
            float w = 0;
            const auto motif = pedalMotif(pedal, Rectangle<float>(40 * s, 24 * s).withCentre(
                                                     { band.getRight() - 22 * s, band.getCentreY() - 1 * s }), w);
            printWithDepth(motif, stroke(w), pedal.print.withAlpha(0.6f));
            // The emblem is 40 wide and ends 2 before the band's right edge, so trimming 48 leaves
            // 6 units between the words and the emblem.
            const auto words = band.withTrimmedRight(48 * s);
            text(g, pedal.label, words.withHeight(nameH).translated(0, 3 * s),
                 faces.blackFont(nameH).withExtraKerningFactor(0.08f), pedal.print, Justification::centredRight);
            text(g, pedal.kind, words.withTop(words.getY() + nameH + 5 * s).withHeight(7 * s),
                 faces.boldFont(6.5f * s).withExtraKerningFactor(0.25f), pedal.print.withAlpha(0.7f),
                 Justification::centredRight);
        }
    }
    else
    {
        const auto face = top.reduced(8 * s, 0);
        const float nameH = 13.0f * s;
        // The print hangs from the footswitch. On the first pedal the switch is at y = 317.5, so
        // the name starts at 267.5, the kind line ends at 289.5 and the nut begins at 302.5. The
        // emblem sits above, from 224.5 to 258.5, below the lowest knobs.
        const float nameY = fs.y - 50 * s;
        float w = 0;
        const auto motifBox = Rectangle<float>(face.getX(), nameY - 44 * s, face.getWidth(), 36 * s)
                                  .withSizeKeepingCentre(jmin(face.getWidth(), 64 * s), 34 * s);
        const auto motif = pedalMotif(pedal, motifBox, w);
        printWithDepth(motif, stroke(w), pedal.print.withAlpha(0.8f));
        text(g, pedal.label, { face.getX(), nameY, face.getWidth(), nameH },
             faces.blackFont(nameH).withExtraKerningFactor(0.07f), pedal.print);
        text(g, pedal.kind, { face.getX(), nameY + nameH + 1 * s, face.getWidth(), 8 * s },
             faces.boldFont(7.0f * s).withExtraKerningFactor(0.22f), pedal.print.withAlpha(0.75f));
    }
    // Footswitch nut and LED bezel (the widgets draw the cap and the light).
    const auto nut = Rectangle<float>(30 * s, 30 * s).withCentre(fs);
    Path hex;
    hex.addPolygon(fs, 6, 15 * s, 0.0f);
    softShadow(c, hex, Colours::black.withAlpha(0.5f), 2 * s, { 1 * s, 2 * s });
    g.setGradientFill(ColourGradient(Colour(0xffe3e6e9), nut.getX(), nut.getY(), Colour(0xff4d5258), nut.getRight(),
                                     nut.getBottom(), false));
    g.fillPath(hex);
    g.setColour(Colours::black.withAlpha(0.4f));
    g.strokePath(hex, PathStrokeType(0.6f * s));
    const auto led = map(pedal.led);
    const auto bezel = Rectangle<float>(13 * s, 13 * s).withCentre(led);
    g.setGradientFill(ColourGradient(Colour(0xffd9dde1), bezel.getX(), bezel.getY(), Colour(0xff3c4146),
                                     bezel.getRight(), bezel.getBottom(), false));
    g.fillEllipse(bezel);
    g.setColour(Colour(0xff111214));
    g.fillEllipse(bezel.reduced(1.6f * s));
    if (withControls)
    {
        // These knobs are fixed pictures with every pointer straight up; the shadow is a plain
        // offset circle rather than a blurred one.
        for (auto k : pedal.knobs)
        {
            const auto centre = map(k);
            const auto cap = Rectangle<float>(30 * s, 30 * s).withCentre(centre);
            g.setColour(Colours::black.withAlpha(0.5f));
            g.fillEllipse(cap.translated(1.5f * s, 3 * s));
            g.setGradientFill(ColourGradient(Colour(0xff4a4c50), cap.getX(), cap.getY(), Colour(0xff0e0f10),
                                             cap.getRight(), cap.getBottom(), false));
            g.fillEllipse(cap);
            g.setColour(Colours::white.withAlpha(0.85f));
            g.drawLine(centre.x, centre.y, centre.x, cap.getY() + 3 * s, 2.0f * s);
        }
        g.setGradientFill(ColourGradient(Colour(0xfff0f2f4), nut.getX(), nut.getY(), Colour(0xff80868c),
                                         nut.getRight(), nut.getBottom(), false));
        g.fillEllipse(nut.reduced(6 * s));
        g.setColour(Colour(0xffff4030));
        g.fillEllipse(Rectangle<float>(8 * s, 8 * s).withCentre(led));
    }
}

// Fills the rectangle completely before anything stands on it, so it has to be the first step of a
// scene.
void drawStage(Canvas& c, Rectangle<float> r)
{
    auto& g = c.g;
    g.setColour(palette::pageFill);
    g.fillRect(r);
    // A round light centred above and left of the middle. Its radius is the distance to the second
    // point, beyond which the colour stays that of the page. In a rectangle of 1000 by 500 the
    // centre is (420, 140) and the radius about 641.
    ColourGradient light(Colour(0xff3a4a5a), r.getX() + r.getWidth() * 0.42f, r.getY() + r.getHeight() * 0.28f,
                         palette::pageFill, r.getX() + r.getWidth() * 0.95f, r.getBottom(), true);
    light.addColour(0.5, Colour(0xff273442));
    g.setGradientFill(light);
    g.fillRect(r);
    // Floor: a darker band with a soft horizon.
    const float floorY = r.getY() + r.getHeight() * 0.62f;
    // The shade starts at zero opacity exactly where the filled band begins, so no edge shows. For
    // a height of 500 the floor is at 310 and the darkening runs from 290 to the bottom. The 20 is
    // in canvas units and does not scale with the rectangle.
    g.setGradientFill(ColourGradient(Colours::black.withAlpha(0.0f), 0, floorY - 20, Colours::black.withAlpha(0.35f), 0,
                                     r.getBottom(), false));
    g.fillRect(r.withTop(floorY - 20));
}

// Everything is placed upwards from floorY at natural size, with no scaling, so the caller has to
// leave enough height: 220.4 units for WN 412 with its head, 310 for WN 810.
void drawRig(Canvas& c, Amp amp, bool lit, const CabinetSpec& cab, float centreX, float floorY)
{
    const auto size = cabinetSize(cab);
    // The centre's y of 0 is only a placeholder, since withBottomY then sets the vertical
    // position.
    const auto cabRect = Rectangle<float>(size.x, size.y).withCentre({ centreX, 0 }).withBottomY(floorY);
    Path footprint;
    footprint.addEllipse(cabRect.getX() - 20, floorY - 8, cabRect.getWidth() + 40, 16);
    softShadow(c, footprint, Colours::black.withAlpha(0.8f), 10);
    Path body;
    body.addRectangle(cabRect);
    softShadow(c, body, Colours::black.withAlpha(0.5f), 14, { 8, 6 });
    drawCabinet(c, cabRect, cab);
    const auto head = headSize();
    const auto headRect = Rectangle<float>(head.x, head.y).withCentre({ centreX, 0 }).withBottomY(cabRect.getY());
    // The head comes after the cabinet because drawAmpHead starts with its own shadow, offset
    // downwards, which should fall on the cabinet's top. Its bottom edge meets that top exactly,
    // whatever the cabinet's size.
    drawAmpHead(c, headRect, amp, lit);
}

} // namespace plumo::artwork
