/*
 * Paints the pieces of a hardware-style interface in software: shadows, glows, textures, screws,
 * speakers, knobs and lamps, plus icon outlines returned as paths. A Canvas pairs an image with a
 * Graphics scaled to design units, and the painters stack layers on it from back to front, so the
 * order of drawing decides what shows. Shadows and glows take another route: they blur a mask in
 * pixel space and stamp it straight into the image, so they must come before the body that covers
 * them. Textures draw from seeded generators, so equal inputs give equal patterns. Faces holds the
 * shared typefaces and must be loaded before fonts are made from them.
 */
#include "Kit.h"

#include <cmath>
#include <vector>

namespace plumo::artwork {

using namespace juce;

// The function-local static is built on the first call and shared by every later caller, so faces
// set once through load() are seen everywhere.
Faces& Faces::get()
{
    static Faces faces;
    return faces;
}

// An unreadable or empty file ends the process with status 2, so load() needs no error path and
// artwork is not rendered with a font file missing.
static Typeface::Ptr loadFace(const File& file)
{
    MemoryBlock data;
    if (!file.loadFileAsData(data) || data.getSize() == 0)
    {
        std::fprintf(stderr, "quillon_artwork: cannot read font %s\n", file.getFullPathName().toRawUTF8());
        std::exit(2);
    }
    return Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
}

void Faces::load(const File& robotoFolder, const File& condensedFile)
{
    regular = loadFace(robotoFolder.getChildFile("Roboto-Regular.ttf"));
    medium = loadFace(robotoFolder.getChildFile("Roboto-Medium.ttf"));
    bold = loadFace(robotoFolder.getChildFile("Roboto-Bold.ttf"));
    black = loadFace(robotoFolder.getChildFile("Roboto-Black.ttf"));
    condensed = loadFace(condensedFile);
}

// The height is in the units of the Graphics that draws the text, which means design units when
// that is a Canvas's g.
Font Faces::font(const Typeface::Ptr& face, float height) const
{
    Font f(face);
    f.setHeight(height);
    return f;
}

// The image starts cleared to transparent. g is bound to image, so image must be constructed
// first; C++ follows the declaration order in the class, not the order of this list.
Canvas::Canvas(int pixelWidth, int pixelHeight, float designWidth, float designHeight)
    : image(Image::ARGB, pixelWidth, pixelHeight, true, SoftwareImageType()), g(image), w(designWidth),
      h(designHeight)
{
    // From here on, drawing through g is in design units: 800 pixels over a design width of 400
    // gives a factor of 2. The blur and noise code uses the single factor from scale() for both
    // axes, so the pixel and design sizes need the same aspect ratio to line up.
    g.addTransform(AffineTransform::scale((float) pixelWidth / designWidth, (float) pixelHeight / designHeight));
    g.setImageResamplingQuality(Graphics::highResamplingQuality);
}

namespace {

// One box pass over rows (horizontal) or columns of an 8-bit mask.
void boxPass(std::vector<float>& data, int w, int h, int r, bool horizontal)
{
    // A zero radius would average each sample with itself alone, so the data is left as it is.
    if (r <= 0)
        return;
    const int n = horizontal ? w : h;
    const int lines = horizontal ? h : w;
    std::vector<float> line((size_t) n), out((size_t) n);
    // The divisor stays 2r+1 even where the window hangs over an end, so samples outside the line
    // count as zero and the result fades towards the borders.
    const float norm = 1.0f / (float) (2 * r + 1);
    for (int l = 0; l < lines; ++l)
    {
        for (int i = 0; i < n; ++i)
            line[(size_t) i] = horizontal ? data[(size_t) (l * w + i)] : data[(size_t) (i * w + l)];
        float acc = 0.0f;
        // Primes the sum with the window centred on sample 0. Sliding it afterwards costs one
        // addition and one subtraction per sample, whatever the radius. With r = 1 and a line of
        // 0, 90, 0 the sum starts at 90 and stays there, giving 30, 30, 30.
        for (int i = -r; i <= r; ++i)
            acc += (i >= 0 && i < n) ? line[(size_t) i] : 0.0f;
        for (int i = 0; i < n; ++i)
        {
            out[(size_t) i] = acc * norm;
            // The output is stored before the window moves on: the sample entering on the right is
            // added and the one leaving on the left is dropped. Reading from line and writing to
            // out keeps blurred values from feeding back into the sum.
            const int add = i + r + 1, sub = i - r;
            if (add < n)
                acc += line[(size_t) add];
            if (sub >= 0)
                acc -= line[(size_t) sub];
        }
        for (int i = 0; i < n; ++i)
            (horizontal ? data[(size_t) (l * w + i)] : data[(size_t) (i * w + l)]) = out[(size_t) i];
    }
}

// Takes radius and offset in design units but works in pixels throughout. The shape is rasterised
// into a mask just large enough for its blur, the mask is blurred, and the colour is then painted
// through it.
void blurredShape(Canvas& c, const Path& shape, Colour colour, float radius, Point<float> offset)
{
    const float s = c.scale();
    const int rpx = jmax(1, roundToInt(radius * s / 2.0f)); // three passes of 2r+1 ~ a gaussian of sigma ~ r
    // Each pass spreads ink by rpx pixels, so three passes need a margin of 3 * rpx, and 2 more
    // leave room for antialiased edges. A radius of 4 at scale 2 gives rpx = 4 and a margin of 14.
    // Clipping to the image bounds the work, and a shape wholly outside it leaves nothing to do.
    const auto area = shape.getBoundsTransformed(AffineTransform::scale(s))
                          .translated(offset.x * s, offset.y * s)
                          .expanded((float) (rpx * 3 + 2))
                          .getSmallestIntegerContainer()
                          .getIntersection(c.image.getBounds());
    if (area.isEmpty())
        return;
    Image mask(Image::SingleChannel, area.getWidth(), area.getHeight(), true, SoftwareImageType());
    {
        Graphics mg(mask);
        mg.setColour(Colours::white);
        // Scaling comes first, then the shift by the offset less the area's origin, so the shape
        // lands in the mask's own coordinates. The scope ends the drawing context before the
        // pixels are read back.
        mg.fillPath(shape, AffineTransform::scale(s).translated(offset.x * s - (float) area.getX(),
                                                                 offset.y * s - (float) area.getY()));
    }
    const int w = area.getWidth(), h = area.getHeight();
    std::vector<float> data((size_t) (w * h));
    {
        Image::BitmapData bd(mask, Image::BitmapData::readOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                data[(size_t) (y * w + x)] = *bd.getPixelPointer(x, y);
    }
    for (int pass = 0; pass < 3; ++pass)
    {
        // A horizontal and a vertical pass together make one square box blur, which is far cheaper
        // than summing the square around every pixel.
        boxPass(data, w, h, rpx, true);
        boxPass(data, w, h, rpx, false);
    }
    {
        // The running sums are floats and may drift slightly past the ends of the range, so values
        // are rounded and clamped before narrowing to a byte, where they would otherwise wrap. The
        // scope releases the pixel access before the mask is drawn.
        Image::BitmapData bd(mask, Image::BitmapData::writeOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *bd.getPixelPointer(x, y) = (uint8) jlimit(0, 255, roundToInt(data[(size_t) (y * w + x)]));
    }
    // A fresh context has no transform, which suits the pixel coordinates of area; going through
    // c.g would scale the mask a second time. It also means that a clip region or other state set
    // on c.g has no effect here.
    Graphics pg(c.image);
    pg.setColour(colour);
    // The last argument makes the mask act as a stencil for the current colour, so the colour's
    // own alpha still scales the result.
    pg.drawImageAt(mask, area.getX(), area.getY(), true);
}

} // namespace

void softShadow(Canvas& c, const Path& shape, Colour colour, float radius, Point<float> offset)
{
    blurredShape(c, shape, colour, radius, offset);
}

// A glow is the same blur with no offset, so it spreads evenly around the shape.
void glow(Canvas& c, const Path& shape, Colour colour, float radius)
{
    blurredShape(c, shape, colour, radius, {});
}

// Scatters specks over area, each black or white with a random alpha below amount. The generator
// is read in a fixed order for each speck, so adding or moving a read changes the whole texture
// for a given seed.
void noise(Canvas& c, Rectangle<float> area, int seed, float amount, const Path* clip)
{
    Random random(seed);
    Graphics::ScopedSaveState save(c.g);
    if (clip != nullptr)
        c.g.reduceClipRegion(*clip);
    // One device pixel expressed in design units, which keeps the grain equally fine at every
    // output scale.
    const float step = 1.0f / c.scale();
    // The speck count is 8% of the area's device pixels: 100 by 50 units at scale 2 is 20000
    // pixels, so about 1600 specks. Positions may repeat, and overlapping specks blend.
    const int count = (int) (area.getWidth() * area.getHeight() * c.scale() * c.scale() * 0.08f);
    for (int i = 0; i < count; ++i)
    {
        const float x = area.getX() + random.nextFloat() * area.getWidth();
        const float y = area.getY() + random.nextFloat() * area.getHeight();
        const bool light = random.nextBool();
        c.g.setColour((light ? Colours::white : Colours::black).withAlpha(random.nextFloat() * amount));
        c.g.fillRect(x, y, step, step);
    }
}

void brushed(Graphics& g, Rectangle<float> area, int seed, float amount)
{
    Random random(seed);
    Graphics::ScopedSaveState save(g);
    // The clip is rounded to whole units, so an area with fractional edges can gain or lose a
    // sliver of texture there.
    g.reduceClipRegion(area.toNearestInt());
    // Lines sit half a unit apart, so an area 10 units high takes 20 of them.
    for (float y = area.getY(); y < area.getBottom(); y += 0.5f)
    {
        const bool light = random.nextBool();
        g.setColour((light ? Colours::white : Colours::black).withAlpha(random.nextFloat() * amount));
        // Each line starts somewhere in the left 30% and runs to the right edge, which leaves the
        // left side uneven and the rest fully covered.
        const float x0 = area.getX() + random.nextFloat() * area.getWidth() * 0.3f;
        g.drawLine(x0, y, area.getRight(), y, 0.5f);
    }
}

// The angle is in radians. Zero lays the slot flat, and since y grows downwards, positive values
// turn it clockwise.
void screw(Graphics& g, Point<float> centre, float radius, float angle)
{
    const auto r = Rectangle<float>(radius * 2, radius * 2).withCentre(centre);
    g.setColour(Colours::black.withAlpha(0.45f));
    // The drop shadow goes down first and to the lower right, so the head covers all but a
    // crescent of it.
    g.fillEllipse(r.translated(0.4f * radius, 0.5f * radius));
    g.setGradientFill(ColourGradient(Colour(0xffe8ebee), r.getX(), r.getY(), Colour(0xff6d7379), r.getRight(),
                                     r.getBottom(), false));
    g.fillEllipse(r);
    g.setColour(Colour(0xff3a3f44));
    // Half the slot's length is 0.65 of the radius, so it stops short of the head's edge.
    const auto along = Point<float>(std::cos(angle), std::sin(angle)) * (radius * 0.65f);
    g.drawLine(Line<float>(centre - along, centre + along), radius * 0.28f);
}

// Paints discs from the largest to the smallest, each covering the middle of the last. All sizes
// are fractions of radius, so the drawing keeps its proportions at any size.
void speaker(Graphics& g, Point<float> centre, float radius, bool throughGrille)
{
    const auto outer = Rectangle<float>(radius * 2, radius * 2).withCentre(centre);
    // The factor applies to every layer, and overlapping layers add up: at 0.35 the frame alone
    // covers 35%, frame and surround about 58%, and with the cone about 73%. The speaker therefore
    // looks denser towards its middle.
    const float alpha = throughGrille ? 0.35f : 1.0f;
    // Frame ring.
    g.setColour(Colour(0xff0c0d0f).withMultipliedAlpha(alpha));
    g.fillEllipse(outer);
    // Surround.
    const auto surround = outer.reduced(radius * 0.06f);
    g.setGradientFill(ColourGradient(Colour(0xff3b3e43).withMultipliedAlpha(alpha), surround.getX(), surround.getY(),
                                     Colour(0xff101114).withMultipliedAlpha(alpha), surround.getRight(),
                                     surround.getBottom(), false));
    g.fillEllipse(surround);
    // Cone.
    const auto cone = outer.reduced(radius * 0.16f);
    // This gradient is radial and ends at the corner of the cone's bounding box, about 1.41 cone
    // radii out. The rim thus falls near 0.71 of the way, and the stop at 0.6 lies at about 0.85
    // of the cone's radius.
    ColourGradient coneFill(Colour(0xff2a2c30).withMultipliedAlpha(alpha), centre.x, centre.y,
                            Colour(0xff17181b).withMultipliedAlpha(alpha), cone.getRight(), cone.getBottom(), true);
    coneFill.addColour(0.6, Colour(0xff222428).withMultipliedAlpha(alpha));
    g.setGradientFill(coneFill);
    g.fillEllipse(cone);
    // Light from the upper left on the cone's rim.
    g.setColour(Colours::white.withAlpha(0.06f * alpha));
    g.drawEllipse(cone.reduced(radius * 0.04f), radius * 0.03f);
    // Dust cap.
    const auto cap = Rectangle<float>(radius * 0.62f, radius * 0.62f).withCentre(centre);
    g.setGradientFill(ColourGradient(Colour(0xff4a4e54).withMultipliedAlpha(alpha), cap.getX(), cap.getY(),
                                     Colour(0xff141518).withMultipliedAlpha(alpha), cap.getRight(), cap.getBottom(),
                                     false));
    g.fillEllipse(cap);
    g.setColour(Colours::white.withAlpha(0.10f * alpha));
    // Taking 30% off each side leaves a highlight 40% as wide as the cap, nudged to the upper
    // left.
    g.fillEllipse(cap.reduced(cap.getWidth() * 0.3f).translated(-cap.getWidth() * 0.12f, -cap.getHeight() * 0.12f));
}

void grilleCloth(Graphics& g, const Path& area, Colour cloth, int seed)
{
    Graphics::ScopedSaveState save(g);
    // Everything below fills or crosses the bounding box, so this clip is what gives the cloth its
    // outline. The saved state lifts it again on return.
    g.reduceClipRegion(area);
    const auto b = area.getBounds();
    g.setColour(cloth);
    g.fillRect(b);
    Random random(seed);
    // A woven look: fine diagonal threads, lighter and darker, at a fixed seed.
    for (float d = -b.getHeight(); d < b.getWidth(); d += 1.2f)
    {
        g.setColour(Colours::white.withAlpha(0.03f + random.nextFloat() * 0.04f));
        // Threads lean at 45 degrees, so d starts one height left of the box; starting at zero
        // would leave the lower left corner bare. A box 100 by 60 runs d from -60 to 100, about
        // 134 steps.
        g.drawLine(b.getX() + d, b.getY(), b.getX() + d + b.getHeight(), b.getBottom(), 0.35f);
        g.setColour(Colours::black.withAlpha(0.10f + random.nextFloat() * 0.08f));
        // The dark thread climbs where the light one falls, shifted by half of the 1.2 step so the
        // two sets interleave.
        g.drawLine(b.getX() + d + 0.6f, b.getBottom(), b.getX() + d + 0.6f + b.getHeight(), b.getY(), 0.35f);
    }
    // Top light and bottom shade.
    g.setGradientFill(ColourGradient(Colours::white.withAlpha(0.08f), b.getX(), b.getY(),
                                     Colours::black.withAlpha(0.25f), b.getX(), b.getBottom(), false));
    g.fillRect(b);
}

void cornerProtector(Graphics& g, Point<float> corner, float size, int quadrant)
{
    // quadrant: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
    const float sx = (quadrant == 1 || quadrant == 3) ? -1.0f : 1.0f;
    // Both signs point from the corner into the panel. For quadrant 3 at (100, 80) with size 10,
    // the plate's edges run to (90, 80) and (100, 70).
    const float sy = (quadrant >= 2) ? -1.0f : 1.0f;
    Path p;
    p.startNewSubPath(corner);
    p.lineTo(corner.translated(sx * size, 0));
    // The control point lies just beyond the midpoint of the straight diagonal, which is at 0.5,
    // so the free edge bows slightly away from the corner.
    p.quadraticTo(corner.translated(sx * size * 0.55f, sy * size * 0.55f), corner.translated(0, sy * size));
    p.closeSubPath();
    g.setGradientFill(ColourGradient(Colour(0xffdadde0), corner.x, corner.y, Colour(0xff70757b),
                                     corner.x + sx * size, corner.y + sy * size, false));
    g.fillPath(p);
    g.setColour(Colours::black.withAlpha(0.35f));
    g.strokePath(p, PathStrokeType(0.5f));
}

// Fits the cap to the smaller side of box. The light flag suits pale bodies: less brightening of
// the top face, a stronger ring and dark dots in place of white ones.
void knobCap(Canvas& c, Rectangle<float> box, Colour body, bool dotted, bool light)
{
    auto& g = c.g;
    const float d = jmin(box.getWidth(), box.getHeight()) * 0.62f;
    // The centre sits above the middle, leaving more room below. In a box 100 square the cap is 62
    // across and centred at (50, 42), and the topmost dot's centre is still about 3.6 inside the
    // upper edge.
    const auto centre = Point<float>(box.getCentreX(), box.getY() + box.getHeight() * 0.42f);
    const auto cap = Rectangle<float>(d, d).withCentre(centre);
    Path capPath;
    capPath.addEllipse(cap);
    softShadow(c, capPath, Colours::black.withAlpha(0.55f), d * 0.10f, { d * 0.03f, d * 0.08f });
    // Skirt.
    g.setGradientFill(ColourGradient(body.brighter(0.5f), cap.getX(), cap.getY(), body.darker(0.8f), cap.getRight(),
                                     cap.getBottom(), false));
    g.fillEllipse(cap);
    // Top face.
    const auto top = cap.reduced(d * 0.1f);
    g.setGradientFill(ColourGradient(body.brighter(light ? 0.15f : 0.35f), top.getX(), top.getY(),
                                     body.darker(0.3f), top.getRight(), top.getBottom(), false));
    g.fillEllipse(top);
    // Specular ring.
    g.setColour(Colours::white.withAlpha(light ? 0.55f : 0.22f));
    g.drawEllipse(top, d * 0.012f + 0.4f);
    if (dotted)
    {
        const float rr = d * 0.62f;
        for (int i = 0; i <= 10; ++i)
        {
            // Eleven dots run from -135 to +135 degrees in steps of 27, measured clockwise from
            // the top: i = 0 is lower left, i = 5 straight up and i = 10 lower right.
            const float a = MathConstants<float>::pi * (-0.75f + 1.5f * (float) i / 10.0f);
            const auto p = centre + Point<float>(std::sin(a) * rr, -std::cos(a) * rr);
            g.setColour((light ? Colour(0xff2d3238) : Colours::white).withAlpha(0.6f));
            g.fillEllipse(Rectangle<float>(d * 0.035f, d * 0.035f).withCentre(p));
        }
    }
}

// Works from a centre and radius rather than a box, so the caller must leave room for the shadow
// and, when dotted, for dots centred at 1.25 times the radius.
void ampKnobCap(Canvas& c, Point<float> centre, float radius, Colour body, bool dotted, bool light)
{
    auto& g = c.g;
    const auto outer = Rectangle<float>(radius * 2.0f, radius * 2.0f).withCentre(centre);
    Path capPath;
    capPath.addEllipse(outer);
    // Contact shadow, kept inside the ring the knob draws its arcs on.
    softShadow(c, capPath, Colours::black.withAlpha(light ? 0.5f : 0.65f), radius * 0.11f,
               { radius * 0.015f, radius * 0.1f });
    // Skirt, lit from the upper left, with fine knurling.
    g.setGradientFill(ColourGradient(body.brighter(light ? 0.25f : 0.55f), outer.getX(), outer.getY(),
                                     body.darker(light ? 0.55f : 0.9f), outer.getRight(), outer.getBottom(), false));
    g.fillEllipse(outer);
    for (int i = 0; i < 90; ++i)
    {
        // Ninety marks stand 4 degrees apart. Alternating black and white reads as ridges, and the
        // even count keeps the alternation unbroken where the circle closes.
        const float a = MathConstants<float>::twoPi * (float) i / 90.0f;
        const auto dir = Point<float>(std::sin(a), -std::cos(a));
        g.setColour((i % 2 == 0 ? Colours::black : Colours::white).withAlpha(light ? 0.08f : 0.1f));
        // The marks span 0.87 to 0.985 of the radius, between the top face, which ends at 0.85,
        // and the skirt's outer edge.
        g.drawLine(Line<float>(centre + dir * (radius * 0.87f), centre + dir * (radius * 0.985f)), 0.35f);
    }
    // Top face: a shallow dome with its light towards the upper left.
    const auto top = outer.reduced(radius * 0.15f);
    g.setColour(Colours::black.withAlpha(light ? 0.25f : 0.45f));
    g.drawEllipse(top.expanded(0.3f), 0.6f);
    // The radial centre is moved to 30% across and 25% down the face, which puts the bright spot
    // off centre and makes the face look domed.
    ColourGradient face(body.brighter(light ? 0.12f : 0.32f), top.getX() + top.getWidth() * 0.3f,
                        top.getY() + top.getHeight() * 0.25f, body.darker(light ? 0.12f : 0.3f), top.getRight(),
                        top.getBottom(), true);
    g.setGradientFill(face);
    g.fillEllipse(top);
    // Specular ring, brightest where the light falls.
    g.setGradientFill(ColourGradient(Colours::white.withAlpha(light ? 0.75f : 0.4f), top.getX(), top.getY(),
                                     Colours::white.withAlpha(light ? 0.1f : 0.04f), top.getRight(), top.getBottom(),
                                     false));
    g.drawEllipse(top.reduced(0.45f), 0.6f);
    if (dotted)
    {
        // The scale: eleven dots over the knob's 270 degrees, outside the cap.
        const float rr = radius * 1.25f;
        for (int i = 0; i <= 10; ++i)
        {
            const float a = MathConstants<float>::pi * (-0.75f + 1.5f * (float) i / 10.0f);
            const auto p = centre + Point<float>(std::sin(a) * rr, -std::cos(a) * rr);
            g.setColour((light ? Colour(0xff2d3238) : Colours::white).withAlpha(0.7f));
            // Dots have a fixed size of 1.6 units whatever the radius, so they do not shrink with
            // small knobs.
            g.fillEllipse(Rectangle<float>(1.6f, 1.6f).withCentre(p));
        }
    }
}

// Places the knob by the box's width alone; its height has no influence. A box 50 wide gives a
// radius of 15.5 and a centre 22 below the top.
void pedalKnob(Canvas& c, Rectangle<float> box, Colour body, bool longShadow, Colour glowColour)
{
    const float d = box.getWidth() * 0.62f;
    pedalKnob(c, { box.getCentreX(), box.getY() + box.getWidth() * 0.44f }, d * 0.5f, body, longShadow, glowColour);
}

void pedalKnob(Canvas& c, Point<float> centre, float radius, Colour body, bool longShadow, Colour glowColour)
{
    auto& g = c.g;
    const float d = radius * 2.0f;
    const auto cap = Rectangle<float>(d, d).withCentre(centre);
    Path capPath;
    capPath.addEllipse(cap);
    // A fully transparent glow colour is the way to ask for no glow.
    if (!glowColour.isTransparent())
    {
        Path glowPath;
        // withHeight keeps the top edge, so the extra quarter hangs below the cap. Corners of half
        // the width turn the shape into an upright capsule.
        glowPath.addRoundedRectangle(cap.withHeight(cap.getHeight() * 1.25f), d * 0.5f);
        glow(c, glowPath, glowColour, d * 0.22f);
    }
    if (longShadow)
    {
        // Thrown down and to the right by the light from the upper left,
        // a little longer than the cap is tall.
        Path shadow;
        shadow.addRoundedRectangle(cap.withHeight(cap.getHeight() * 1.3f).translated(d * 0.1f, d * 0.08f), d * 0.5f);
        softShadow(c, shadow, Colours::black.withAlpha(0.5f), d * 0.14f);
    }
    else
        softShadow(c, capPath, Colours::black.withAlpha(0.5f), d * 0.08f, { 0, d * 0.05f });
    g.setGradientFill(ColourGradient(body.brighter(0.35f), cap.getX(), cap.getY(), body.darker(0.6f), cap.getRight(),
                                     cap.getBottom(), false));
    g.fillEllipse(cap);
    // Knurled edge.
    for (int i = 0; i < 48; ++i)
    {
        const float a = MathConstants<float>::twoPi * (float) i / 48.0f;
        // Marks 7.5 degrees apart run inwards from the rim to 0.44 of the diameter, stopping just
        // before the top face at 0.42.
        const auto p0 = centre + Point<float>(std::sin(a), -std::cos(a)) * (d * 0.5f);
        const auto p1 = centre + Point<float>(std::sin(a), -std::cos(a)) * (d * 0.44f);
        g.setColour(Colours::black.withAlpha(0.35f));
        g.drawLine(Line<float>(p0, p1), d * 0.012f + 0.2f);
    }
    const auto top = cap.reduced(d * 0.08f);
    Path topPath;
    topPath.addEllipse(top);
    g.setColour(body);
    g.fillEllipse(top);
    {
        Graphics::ScopedSaveState save(g);
        g.reduceClipRegion(topPath);
        // Brushed concentric look.
        Random random(7);
        // Rings shrink by 0.35 units down to a radius of 0.5. The constant seed gives every knob
        // the same sequence of tints, so knobs of equal size match.
        for (float r = top.getWidth() * 0.5f; r > 0.5f; r -= 0.35f)
        {
            g.setColour((random.nextBool() ? Colours::white : Colours::black).withAlpha(random.nextFloat() * 0.06f));
            g.drawEllipse(Rectangle<float>(r * 2, r * 2).withCentre(centre), 0.3f);
        }
        // The sheen fades out at the centre and stays transparent beyond it, lighting the upper
        // left only. It fills a rectangle, so the round clip above must still be active.
        g.setGradientFill(ColourGradient(Colours::white.withAlpha(0.18f), top.getX(), top.getY(),
                                         Colours::transparentWhite, top.getCentreX(), top.getCentreY(), false));
        g.fillRect(top);
    }
    g.setColour(Colours::white.withAlpha(0.25f));
    g.drawEllipse(top, 0.4f);
}

// The colour matters only when lit; an unlit bead is always the same grey, and pilotLamp adds its
// own tint for that reason.
void bead(Canvas& c, Point<float> centre, float radius, Colour colour, bool lit, float haloRadius)
{
    auto& g = c.g;
    // haloRadius is measured from the centre, so a value no larger than the bead, such as zero,
    // means no halo.
    if (lit && haloRadius > radius)
    {
        Path halo;
        halo.addEllipse(Rectangle<float>(radius * 2.2f, radius * 2.2f).withCentre(centre));
        // The blur grows with the distance left outside the bead: a halo radius of 3 times the
        // bead's gives a blur of 1.1 bead radii.
        glow(c, halo, colour.withAlpha(0.85f), (haloRadius - radius) * 0.55f);
    }
    const auto r = Rectangle<float>(radius * 2, radius * 2).withCentre(centre);
    g.setColour(Colours::black.withAlpha(0.6f));
    g.fillEllipse(r.expanded(radius * 0.18f));
    if (lit)
    {
        ColourGradient fill(Colours::white, centre.x - radius * 0.25f, centre.y - radius * 0.3f, colour,
                            centre.x + radius, centre.y + radius, true);
        fill.addColour(0.35, colour.brighter(0.6f));
        g.setGradientFill(fill);
    }
    else
        g.setGradientFill(ColourGradient(Colour(0xff4a5563), centre.x - radius, centre.y - radius, Colour(0xff1a1f26),
                                         centre.x + radius, centre.y + radius, false));
    g.fillEllipse(r);
    g.setColour(Colours::white.withAlpha(lit ? 0.7f : 0.25f));
    g.fillEllipse(Rectangle<float>(radius * 0.6f, radius * 0.4f).withCentre(centre.translated(-radius * 0.3f, -radius * 0.45f)));
}

// Uses a radial gradient instead of a blurred mask, so it goes through c.g and respects its clip.
// outerRadius must be positive and larger than innerRadius for the stops to fall in order between
// 0 and 1.
void lampHalo(Canvas& c, Point<float> centre, float innerRadius, float outerRadius, Colour colour)
{
    ColourGradient light(colour.withAlpha(0.55f), centre.x, centre.y, colour.withAlpha(0.0f), centre.x + outerRadius,
                         centre.y, true);
    const auto inner = (double) (innerRadius / outerRadius);
    light.addColour(inner, colour.withAlpha(0.45f));
    // The stops split the span from inner to outer so the light drops quickly and then trails off.
    // Radii of 10 and 30 put them at about 0.33, 0.57 and 0.8.
    light.addColour(inner + (1.0 - inner) * 0.35, colour.withAlpha(0.16f));
    light.addColour(inner + (1.0 - inner) * 0.7, colour.withAlpha(0.04f));
    c.g.setGradientFill(light);
    c.g.fillEllipse(Rectangle<float>(outerRadius * 2, outerRadius * 2).withCentre(centre));
}

void pilotLamp(Canvas& c, Point<float> centre, float radius, Colour colour, bool lit)
{
    auto& g = c.g;
    const auto bezel = Rectangle<float>(radius * 2.8f, radius * 2.8f).withCentre(centre);
    g.setGradientFill(ColourGradient(Colour(0xffdfe2e5), bezel.getX(), bezel.getY(), Colour(0xff5a5f65),
                                     bezel.getRight(), bezel.getBottom(), false));
    g.fillEllipse(bezel);
    // The bezel is already down, so a lit bead's halo spills over the metal.
    bead(c, centre, radius, lit ? colour : colour.darker(2.5f), lit, lit ? radius * 3.0f : 0.0f);
    if (!lit)
    {
        // This tint covers the grey bead at 80%, including its highlight, so a fainter highlight
        // is painted again on top.
        g.setColour(colour.darker(1.5f).withAlpha(0.8f));
        g.fillEllipse(Rectangle<float>(radius * 2, radius * 2).withCentre(centre));
        g.setColour(Colours::white.withAlpha(0.2f));
        g.fillEllipse(Rectangle<float>(radius * 0.6f, radius * 0.4f).withCentre(centre.translated(-radius * 0.3f, -radius * 0.45f)));
    }
}

// Rounded ends and joins reach half the width beyond the path, so an icon stroked at 2 needs 1
// unit of space around its box.
PathStrokeType iconStroke(float width)
{
    return PathStrokeType(width, PathStrokeType::curved, PathStrokeType::rounded);
}

// The path is left open and meant for stroking; filling it would close it into a triangle.
Path chevron(Rectangle<float> b, bool right)
{
    Path p;
    if (right)
    {
        p.startNewSubPath(b.getX(), b.getY());
        p.lineTo(b.getRight(), b.getCentreY());
        p.lineTo(b.getX(), b.getBottom());
    }
    else
    {
        p.startNewSubPath(b.getRight(), b.getY());
        p.lineTo(b.getX(), b.getCentreY());
        p.lineTo(b.getRight(), b.getBottom());
    }
    return p;
}

Path tick(Rectangle<float> b)
{
    Path p;
    p.startNewSubPath(b.getX(), b.getY() + b.getHeight() * 0.55f);
    p.lineTo(b.getX() + b.getWidth() * 0.38f, b.getBottom());
    p.lineTo(b.getRight(), b.getY());
    return p;
}

// The second startNewSubPath keeps the diagonals apart; without it a line would join them along
// the right side.
Path cross(Rectangle<float> b)
{
    Path p;
    p.startNewSubPath(b.getTopLeft());
    p.lineTo(b.getBottomRight());
    p.startNewSubPath(b.getTopRight());
    p.lineTo(b.getBottomLeft());
    return p;
}

Path star(Point<float> centre, float outer, float inner)
{
    Path p;
    // addStar takes the inner radius before the outer, the reverse of this function's parameters.
    // The zero angle points the first tip straight up.
    p.addStar(centre, 5, inner, outer, 0.0f);
    return p;
}

Path heart(Rectangle<float> b)
{
    Path p;
    const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();
    // The outline runs from the bottom tip up the left side, through the notch at 22% of the
    // height, and back down the right. The right half mirrors the left's control points about the
    // centre line, so a change to one side needs its counterpart: 0.27 pairs with 0.73.
    p.startNewSubPath(x + w * 0.5f, y + h);
    p.cubicTo(x - w * 0.05f, y + h * 0.55f, x, y + h * 0.02f, x + w * 0.27f, y + h * 0.02f);
    p.cubicTo(x + w * 0.4f, y + h * 0.02f, x + w * 0.48f, y + h * 0.12f, x + w * 0.5f, y + h * 0.22f);
    p.cubicTo(x + w * 0.52f, y + h * 0.12f, x + w * 0.6f, y + h * 0.02f, x + w * 0.73f, y + h * 0.02f);
    p.cubicTo(x + w, y + h * 0.02f, x + w * 1.05f, y + h * 0.55f, x + w * 0.5f, y + h);
    p.closeSubPath();
    return p;
}

Path powerSymbol(Point<float> centre, float radius)
{
    Path p;
    // Angles run clockwise from the top, so starting and stopping 0.75 radians short of it leaves
    // a gap of about 86 degrees for the stem.
    p.addCentredArc(centre.x, centre.y, radius, radius, 0.0f, 0.75f, MathConstants<float>::twoPi - 0.75f, true);
    // The stem rises to 1.25 times the radius, so the symbol reaches higher above its centre than
    // below it.
    p.startNewSubPath(centre.x, centre.y - radius * 1.25f);
    p.lineTo(centre.x, centre.y - radius * 0.2f);
    return p;
}

Path magnifier(Rectangle<float> b, float& strokeOut)
{
    Path p;
    const float d = jmin(b.getWidth(), b.getHeight()) * 0.66f;
    p.addEllipse(b.getX(), b.getY(), d, d);
    // The handle starts where the 45 degree diagonal leaves the lens, 0.7071 being the cosine of
    // that angle. For a side of 100 the lens is 66 across and the handle runs from about 56.3 to
    // 100 on both axes.
    const float c = d * 0.5f + d * 0.5f * 0.7071f;
    p.startNewSubPath(b.getX() + c, b.getY() + c);
    p.lineTo(b.getX() + jmin(b.getWidth(), b.getHeight()), b.getY() + jmin(b.getWidth(), b.getHeight()));
    // Returned so that the caller strokes the outline at a width in proportion to the lens: 6.6
    // for a side of 100.
    strokeOut = d * 0.1f;
    return p;
}

void text(Graphics& g, const String& s, Rectangle<float> box, const Font& font, Colour colour, Justification j)
{
    g.setColour(colour);
    g.setFont(font);
    // The final false turns off the ellipsis for text too wide for its box. The colour and font
    // stay set on g afterwards.
    g.drawText(s, box, j, false);
}

} // namespace plumo::artwork
