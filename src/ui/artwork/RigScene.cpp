// The page pictures of the amplifier page: the head standing on the cabinet,
// seen from low at the front right, as one camera would photograph them. Each
// face is drawn flat and then projected onto the picture, so the speaker
// fronts, the faceplate and the name printed on the user's cabinet all share
// one perspective.
#include "Rig.h"

#include <array>
#include <cmath>
#include <map>

namespace plumo::artwork {

using namespace juce;

namespace {

struct Vec3
{
    double x = 0, y = 0, z = 0;
    Vec3 operator+(Vec3 o) const { return { x + o.x, y + o.y, z + o.z }; }
    Vec3 operator-(Vec3 o) const { return { x - o.x, y - o.y, z - o.z }; }
    Vec3 operator*(double k) const { return { x * k, y * k, z * k }; }
    double dot(Vec3 o) const { return x * o.x + y * o.y + z * o.z; }
};

using Mat3 = std::array<double, 9>;

Mat3 multiply(const Mat3& a, const Mat3& b)
{
    Mat3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[(size_t) (i * 3 + j)] += a[(size_t) (i * 3 + k)] * b[(size_t) (k * 3 + j)];
    return r;
}

Mat3 inverse(const Mat3& m)
{
    const double a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
    const double A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const double k = 1.0 / (a * A + b * B + c * C);
    return { A * k, -(b * i - c * h) * k, (b * f - c * e) * k, B * k, (a * i - c * g) * k, -(a * f - c * d) * k,
             C * k, -(a * h - b * g) * k, (a * e - b * d) * k };
}

Point<float> apply(const Mat3& m, double x, double y)
{
    const double w = m[6] * x + m[7] * y + m[8];
    return { (float) ((m[0] * x + m[1] * y + m[2]) / w), (float) ((m[3] * x + m[4] * y + m[5]) / w) };
}

// The camera. The page writes the user's file name with a fixed projective
// mapping from a text picture onto the page (drawn at 0.6 scale from x 310,
// its bottom at y 270); the camera is the one for which that mapping is the
// picture of a vertical plane, so the name lies on the cabinet's front.
// World units are pixels of that text picture (0.6 of them a millimetre);
// x runs right, y down, z away from the eye.
struct Camera
{
    double f = 0, cx = 250, cy = 0;
    Vec3 across, down{ 0, 1, 0 }, back; // the rig's own axes
    Vec3 textOrigin;                    // text picture (0, 0) in the world

    Camera()
    {
        const Mat3 label{ 0.88190645, 6.97635129e-16, 3.12780237, -0.135569289, 0.972696841, 4.64823341,
                          -0.000353045005, 4.30638995e-18, 1.0 };
        const double maxY = 0.972696841 * 40.0 + 4.64823341; // the text picture's bottom-left corner
        const double ax = 310.0 - 0.6 * 3.12780237, ay = 240.0 + 0.6 * (60.0 - maxY - 0.5);
        const Mat3 toPage{ 0.6, 0, ax, 0, 0.6, ay, 0, 0, 1 };
        const auto h = multiply(toPage, label);
        cy = h[3] / h[6];
        const double c = (h[0] - cx * h[6]) / h[4];
        const double s = -std::sqrt(jmax(0.0, 1.0 - c * c));
        const double lambda = h[6] / s;
        f = h[4] / lambda;
        across = { c, 0, s };
        back = { -s, 0, c };
        textOrigin = { (h[2] - cx) / (lambda * f), (h[5] - cy) / (lambda * f), h[8] / lambda };
    }

    Point<float> project(Vec3 p) const { return { (float) (f * p.x / p.z + cx), (float) (f * p.y / p.z + cy) }; }
};

const Camera& camera()
{
    static const Camera cam;
    return cam;
}

constexpr double unitsPerMm = 0.6;

// One flat face of a box: its top-left corner and its two edges in the world.
struct Face
{
    Vec3 origin, u, v; // u along the width, v down the height (full lengths)
    Vec3 normal;       // outwards
};

// The projective mapping from a face's picture (pixels w x h) to the page.
Mat3 faceToPage(const Face& face, int w, int h, const Mat3& fit)
{
    const auto& cam = camera();
    const Mat3 k{ cam.f, 0, cam.cx, 0, cam.f, cam.cy, 0, 0, 1 };
    const Vec3 du = face.u * (1.0 / w), dv = face.v * (1.0 / h);
    const Mat3 basis{ du.x, dv.x, face.origin.x, du.y, dv.y, face.origin.y, du.z, dv.z, face.origin.z };
    return multiply(fit, multiply(k, basis));
}

bool facesTheEye(const Face& face) { return face.normal.dot(face.origin * -1.0) > 0.0; }

// Draws a flat picture onto the canvas through a projective mapping given in
// design units, sampling bilinearly; `shade` darkens it (1 leaves it).
void warpOnto(Canvas& c, const Image& flat, const Mat3& toPageDesign, float shade)
{
    const double s = c.scale();
    const Mat3 toPixels = multiply(Mat3{ s, 0, 0, 0, s, 0, 0, 0, 1 }, toPageDesign);
    const auto back = inverse(toPixels);
    const int fw = flat.getWidth(), fh = flat.getHeight();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (auto corner : { Point<double>(0, 0), Point<double>(fw, 0), Point<double>(fw, fh), Point<double>(0, fh) })
    {
        const auto p = apply(toPixels, corner.x, corner.y);
        x0 = jmin(x0, p.x);
        y0 = jmin(y0, p.y);
        x1 = jmax(x1, p.x);
        y1 = jmax(y1, p.y);
    }
    const auto area = Rectangle<float>(x0, y0, x1 - x0, y1 - y0).expanded(2).getSmallestIntegerContainer().getIntersection(c.image.getBounds());
    if (area.isEmpty())
        return;
    const Image::BitmapData src(flat, Image::BitmapData::readOnly);
    Image::BitmapData dst(c.image, Image::BitmapData::readWrite);
    auto texel = [&](int x, int y, float* out) {
        if (x < 0 || y < 0 || x >= fw || y >= fh)
        {
            out[0] = out[1] = out[2] = out[3] = 0;
            return;
        }
        const auto* p = reinterpret_cast<const PixelARGB*>(src.getPixelPointer(x, y));
        out[0] = p->getAlpha();
        out[1] = p->getRed();
        out[2] = p->getGreen();
        out[3] = p->getBlue();
    };
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto q = apply(back, x + 0.5, y + 0.5);
            const float sx = q.x - 0.5f, sy = q.y - 0.5f;
            if (sx < -1.0f || sy < -1.0f || sx > (float) fw || sy > (float) fh)
                continue;
            const int ix = (int) std::floor(sx), iy = (int) std::floor(sy);
            const float tx = sx - (float) ix, ty = sy - (float) iy;
            float a[4], b[4], cc[4], d[4];
            texel(ix, iy, a);
            texel(ix + 1, iy, b);
            texel(ix, iy + 1, cc);
            texel(ix + 1, iy + 1, d);
            float v[4];
            for (int i = 0; i < 4; ++i)
                v[i] = (a[i] * (1 - tx) + b[i] * tx) * (1 - ty) + (cc[i] * (1 - tx) + d[i] * tx) * ty;
            if (v[0] <= 0.0f)
                continue;
            auto* p = reinterpret_cast<PixelARGB*>(dst.getPixelPointer(x, y));
            const float inv = 1.0f - v[0] / 255.0f;
            p->setARGB((uint8) jlimit(0, 255, roundToInt(v[0] + p->getAlpha() * inv)),
                       (uint8) jlimit(0, 255, roundToInt(v[1] * shade + p->getRed() * inv)),
                       (uint8) jlimit(0, 255, roundToInt(v[2] * shade + p->getGreen() * inv)),
                       (uint8) jlimit(0, 255, roundToInt(v[3] * shade + p->getBlue() * inv)));
        }
}

// A flat picture of a face, drawn in millimetres at a resolution that keeps
// the projected picture sharp at twice the page size.
constexpr float pixelsPerMm = 1.0f;

Image flatPicture(float widthMm, float heightMm, const std::function<void(Canvas&)>& draw)
{
    const int w = jmax(2, roundToInt(widthMm * pixelsPerMm)), h = jmax(2, roundToInt(heightMm * pixelsPerMm));
    Canvas canvas(w, h, widthMm, heightMm);
    draw(canvas);
    return canvas.image;
}

// The sizes of the rig in millimetres (width, height, depth).
struct Box
{
    float w, h, d;
};

Box cabinetBox(const CabinetSpec& cab)
{
    if (cab.series == 'U')
        return { 600, 1000, 420 };
    const auto size = cabinetSize(cab) * 5.08f; // the drawing's units are 5.08 mm
    return { size.x, size.y, cab.speakers >= 4 ? 450.0f : 380.0f };
}

constexpr Box headBox{ 600, 230, 300 };

// Tolex of a side, bottom or rear: dark, grained, with protectors at the corners.
void drawTolexSide(Canvas& c, int seed, bool corners)
{
    auto& g = c.g;
    const auto r = c.bounds();
    g.setGradientFill(ColourGradient(Colour(0xff222327), r.getX(), r.getY(), Colour(0xff101113), r.getRight(),
                                     r.getBottom(), false));
    g.fillRect(r);
    noise(c, r, seed, 0.16f);
    g.setColour(Colours::white.withAlpha(0.07f));
    g.drawRect(r, 3.0f);
    if (corners)
    {
        const float k = jmin(40.0f, r.getWidth() * 0.2f);
        cornerProtector(g, r.getTopLeft(), k, 0);
        cornerProtector(g, r.getTopRight(), k, 1);
        cornerProtector(g, r.getBottomLeft(), k, 2);
        cornerProtector(g, r.getBottomRight(), k, 3);
    }
}

// The front of a head, flat: tolex frame, faceplate, logo, knobs and lamp.
void drawHeadFront(Canvas& c, Amp amp, bool lit)
{
    auto& g = c.g;
    const auto r = c.bounds();
    const float u = r.getHeight() / 250.0f;
    g.setGradientFill(ColourGradient(Colour(0xff2a2b2f), r.getX(), r.getY(), Colour(0xff121315), r.getRight(),
                                     r.getBottom(), false));
    g.fillRect(r);
    noise(c, r, 11 + (int) amp, 0.18f);
    g.setColour(Colours::white.withAlpha(0.10f));
    g.drawRect(r, 2.0f * u);

    // Vent slots over the plate; warm light through them when lit.
    const auto vents = Rectangle<float>(r.getX() + 70 * u, r.getY() + 26 * u, r.getWidth() - 140 * u, 26 * u);
    for (int i = 0; i < 14; ++i)
    {
        const auto slot = Rectangle<float>(vents.getX() + (float) i * vents.getWidth() / 14.0f + 6 * u, vents.getY(),
                                           vents.getWidth() / 14.0f - 12 * u, vents.getHeight());
        g.setColour(lit ? Colour(0xff3a2412) : Colour(0xff060607));
        g.fillRoundedRectangle(slot, 3 * u);
        if (lit)
        {
            g.setGradientFill(ColourGradient(Colour(0x88ff8a3c), slot.getCentreX(), slot.getBottom(),
                                             Colour(0x00ff8a3c), slot.getCentreX(), slot.getY(), false));
            g.fillRoundedRectangle(slot, 3 * u);
        }
    }

    const auto plate = Rectangle<float>(r.getX() + 26 * u, r.getY() + 70 * u, r.getWidth() - 52 * u, 150 * u);
    const auto plateColour = ampPlateColour(amp);
    g.setGradientFill(ColourGradient(plateColour.brighter(0.18f), plate.getX(), plate.getY(), plateColour.darker(0.25f),
                                     plate.getX(), plate.getBottom(), false));
    g.fillRoundedRectangle(plate, 6 * u);
    if (ampPlateIsBrushed(amp))
        brushed(g, plate, 5, 0.12f);
    else
        noise(c, plate, 21 + (int) amp, 0.06f);
    g.setColour(Colours::white.withAlpha(ampPlateIsLight(amp) ? 0.7f : 0.15f));
    g.drawLine(plate.getX() + 6 * u, plate.getY() + 1.5f * u, plate.getRight() - 6 * u, plate.getY() + 1.5f * u, 1.5f * u);
    g.setColour(Colours::black.withAlpha(0.6f));
    g.drawRoundedRectangle(plate, 6 * u, 2.0f * u);
    for (auto p : { plate.getTopLeft().translated(12 * u, 12 * u), plate.getTopRight().translated(-12 * u, 12 * u),
                    plate.getBottomLeft().translated(12 * u, -12 * u), plate.getBottomRight().translated(-12 * u, -12 * u) })
        screw(g, p, 5 * u, 0.8f);

    const auto ink = ampLabelColour(amp);
    drawAmpLogo(g, Rectangle<float>(plate.getX() + 26 * u, plate.getY() + 18 * u, 150 * u, 34 * u), amp, ink);
    if (amp == Amp::Ravelin)
    {
        g.setColour(Colour(0xffb3402f));
        g.fillRect(plate.getX() + 20 * u, plate.getBottom() - 22 * u, plate.getWidth() - 40 * u, 3 * u);
    }

    // Knobs in the faceplate's order, the switches above them.
    const int knobs = amp == Amp::QV ? 6 : (amp == Amp::WN380 ? 5 : 7);
    const int switches = amp == Amp::Ravelin ? 1 : 3;
    const float x0 = plate.getX() + 40 * u, x1 = plate.getRight() - 70 * u;
    const float ky = plate.getY() + 98 * u;
    for (int i = 0; i < knobs; ++i)
    {
        const float cx = x0 + (x1 - x0) * ((float) i + 0.5f) / (float) knobs;
        const bool large = i == 0 || i == knobs - 1;
        ampKnobCap(c, { cx, ky }, (large ? 21.0f : 17.0f) * u,
                   amp == Amp::QV ? Colour(0xffaebdcc) : (amp == Amp::WN380 ? Colour(0xff3a3e44) : Colour(0xff1d1e21)),
                   amp == Amp::Ravelin, amp == Amp::QV);
        g.setColour(ink.withAlpha(0.6f));
        g.fillRect(cx - 14 * u, ky + 30 * u, 28 * u, 3 * u);
    }
    for (int i = 0; i < switches; ++i)
    {
        const auto sw = Rectangle<float>(30 * u, 16 * u)
                            .withCentre({ x1 - (float) i * 46 * u - 20 * u, plate.getY() + 34 * u });
        g.setColour(Colours::black.withAlpha(0.55f));
        g.fillRoundedRectangle(sw, 8 * u);
        g.setColour(ink.withAlpha(0.35f));
        g.drawRoundedRectangle(sw, 8 * u, 1.2f * u);
    }
    pilotLamp(c, { plate.getRight() - 34 * u, ky }, 9 * u, amp == Amp::QV ? Colour(0xff3fa0ff) : Colour(0xffff3a22),
              lit);
    g.setColour(ink.withAlpha(0.5f));
    g.fillRect(plate.getRight() - 44 * u, ky + 30 * u, 20 * u, 3 * u);

    const float k = 34 * u;
    cornerProtector(g, r.getTopLeft(), k, 0);
    cornerProtector(g, r.getTopRight(), k, 1);
    cornerProtector(g, r.getBottomLeft(), k, 2);
    cornerProtector(g, r.getBottomRight(), k, 3);
}

// The front of a cabinet, flat; the user's cabinet has a dark band where its
// name is printed (the page draws the name).
void drawCabinetFront(Canvas& c, const CabinetSpec& cab, Rectangle<float> nameBand)
{
    drawCabinet(c, c.bounds(), cab);
    if (cab.series != 'U')
        return;
    auto& g = c.g;
    // Cloth over the whole baffle below the band.
    const float inset = c.w * 0.05f;
    Path cloth;
    cloth.addRoundedRectangle(Rectangle<float>(inset, nameBand.getBottom() + inset * 0.6f, c.w - 2 * inset,
                                               c.h - nameBand.getBottom() - inset * 1.6f),
                              8.0f);
    grilleCloth(g, cloth, Colour(0xff2b2e33), 913);
    g.setColour(Colours::black.withAlpha(0.7f));
    g.strokePath(cloth, PathStrokeType(3.0f));
    g.setGradientFill(ColourGradient(Colour(0xff26292e), nameBand.getX(), nameBand.getY(), Colour(0xff15171a),
                                     nameBand.getX(), nameBand.getBottom(), false));
    g.fillRect(nameBand);
    g.setColour(Colours::white.withAlpha(0.10f));
    g.drawLine(nameBand.getX(), nameBand.getY(), nameBand.getRight(), nameBand.getY(), 2.0f);
    g.setColour(Colours::black.withAlpha(0.6f));
    g.drawLine(nameBand.getX(), nameBand.getBottom(), nameBand.getRight(), nameBand.getBottom(), 2.0f);
    // A plain grille below the band and a small badge.
    const auto badge = Rectangle<float>(nameBand.getRight() - 90, c.h - 90, 60, 22);
    g.setGradientFill(ColourGradient(Colour(0xffe2e5e8), badge.getX(), badge.getY(), Colour(0xff8a9097), badge.getX(),
                                     badge.getBottom(), false));
    g.fillRoundedRectangle(badge, 3);
    text(g, "IR", badge, Faces::get().boldFont(15), Colour(0xff1c1f23));
}

struct FlatFaces
{
    Image front, side, bottom;
};

const FlatFaces& headFaces(Amp amp, bool lit)
{
    static std::map<int, FlatFaces> cache;
    const int key = (int) amp * 2 + (lit ? 1 : 0);
    auto found = cache.find(key);
    if (found != cache.end())
        return found->second;
    FlatFaces faces;
    faces.front = flatPicture(headBox.w, headBox.h, [amp, lit](Canvas& c) { drawHeadFront(c, amp, lit); });
    faces.side = flatPicture(headBox.d, headBox.h, [amp](Canvas& c) { drawTolexSide(c, 40 + (int) amp, true); });
    faces.bottom = flatPicture(headBox.w, headBox.d, [](Canvas& c) { drawTolexSide(c, 60, false); });
    return cache.emplace(key, faces).first->second;
}

// Where the user's cabinet front lies in the text picture's coordinates.
constexpr float userFrontLeft = -25.0f, userFrontTop = -44.0f;

const FlatFaces& cabinetFaces(const CabinetSpec& cab)
{
    static std::map<int, FlatFaces> cache;
    auto found = cache.find(cab.type);
    if (found != cache.end())
        return found->second;
    const auto box = cabinetBox(cab);
    FlatFaces faces;
    // The name band: the text picture's rows 4-34 hold the name.
    const float mmPerUnit = (float) (1.0 / unitsPerMm);
    const auto band = Rectangle<float>(0.0f, (-8.0f - userFrontTop) * mmPerUnit, box.w, 50.0f * mmPerUnit);
    faces.front = flatPicture(box.w, box.h, [&cab, band](Canvas& c) { drawCabinetFront(c, cab, band); });
    faces.side = flatPicture(box.d, box.h, [&cab](Canvas& c) { drawTolexSide(c, 80 + cab.type, true); });
    return cache.emplace(cab.type, faces).first->second;
}

} // namespace

void drawRigScene(Canvas& c, Amp amp, bool lit, const CabinetSpec& cab)
{
    const auto& cam = camera();
    const auto toUnits = [](float mm) { return (double) mm * unitsPerMm; };
    const auto cabBox = cabinetBox(cab);
    const auto userBox = cabinetBox(cabinetOfType(13));

    // Every cabinet stands where the user's cabinet stands: on the same floor,
    // its front-left edge in the same place.
    const Vec3 userTopLeft = cam.textOrigin + cam.across * userFrontLeft + cam.down * userFrontTop;
    const Vec3 floorLeft = userTopLeft + cam.down * toUnits(userBox.h);
    const Vec3 cabTopLeft = floorLeft - cam.down * toUnits(cabBox.h);
    const Vec3 headTopLeft = cabTopLeft + cam.across * toUnits((cabBox.w - headBox.w) * 0.5f)
                             + cam.back * toUnits(30.0f) - cam.down * toUnits(headBox.h);

    auto boxFaces = [&](Vec3 topLeft, Box b) {
        const Vec3 u = cam.across * toUnits(b.w), v = cam.down * toUnits(b.h), d = cam.back * toUnits(b.d);
        struct Faces3
        {
            Face front, right, bottom;
        };
        return Faces3{ { topLeft, u, v, cam.back * -1.0 },
                       { topLeft + u, d, v, cam.across },
                       { topLeft + v, u, d, cam.down } };
    };
    const auto cabinet = boxFaces(cabTopLeft, cabBox);
    const auto head = boxFaces(headTopLeft, headBox);

    // Fit: the rig's top and the cabinet front's centre sit where the user's
    // rig has them (the user's rig is drawn as the camera sees it, so its name
    // band meets the printed name); a taller rig is drawn smaller.
    auto extent = [&](Vec3 cabinetTopLeft, Box b, Vec3 headTop) {
        float top = 1e9f, bottom = -1e9f;
        for (auto corner : { Vec3{}, cam.across * toUnits(headBox.w), cam.back * toUnits(headBox.d),
                             cam.across * toUnits(headBox.w) + cam.back * toUnits(headBox.d) })
            top = jmin(top, cam.project(headTop + corner).y);
        for (auto corner : { Vec3{}, cam.across * toUnits(b.w) })
            bottom = jmax(bottom, cam.project(cabinetTopLeft + cam.down * toUnits(b.h) + corner).y);
        const auto centre = cam.project(cabinetTopLeft + cam.across * toUnits(b.w * 0.5f) + cam.down * toUnits(b.h * 0.5f)).x;
        return std::array<float, 3>{ top, bottom, centre };
    };
    const Vec3 userHeadTop = userTopLeft + cam.across * toUnits((userBox.w - headBox.w) * 0.5f)
                             + cam.back * toUnits(30.0f) - cam.down * toUnits(headBox.h);
    const auto ref = extent(userTopLeft, userBox, userHeadTop);
    const auto mine = extent(cabTopLeft, cabBox, headTopLeft);
    const float room = jmax(ref[1] - ref[0], 470.0f - ref[0]);
    const float scale = jmin(1.0f, room / jmax(1.0f, mine[1] - mine[0]));
    const Mat3 fit{ scale, 0, ref[2] - scale * mine[2], 0, scale, ref[0] - scale * mine[0], 0, 0, 1 };
    auto toPage = [&](Vec3 p) {
        const auto q = cam.project(p);
        return apply(fit, q.x, q.y);
    };

    // The light of the stage behind the rig and the contact shadow under it.
    {
        const auto floorMid = toPage(cabTopLeft + cam.down * toUnits(cabBox.h) + cam.across * toUnits(cabBox.w * 0.5f)
                                     + cam.back * toUnits(cabBox.d * 0.5f));
        Path footprint;
        const float halfW = (float) (toPage(cabTopLeft + cam.across * toUnits(cabBox.w)).x
                                     - toPage(cabTopLeft).x) * 0.75f;
        footprint.addEllipse(floorMid.x - halfW, floorMid.y - 10.0f, halfW * 2.0f, 22.0f);
        softShadow(c, footprint, Colours::black.withAlpha(0.75f), 14.0f);
    }

    auto drawFace = [&](const Face& face, const Image& flat, float shade) {
        if (!facesTheEye(face))
            return;
        warpOnto(c, flat, faceToPage(face, flat.getWidth(), flat.getHeight(), fit), shade);
    };
    const auto& headFlat = headFaces(amp, lit);
    const auto& cabFlat = cabinetFaces(cab);
    drawFace(head.bottom, headFlat.bottom, 0.45f);
    drawFace(head.right, headFlat.side, 0.55f);
    drawFace(head.front, headFlat.front, 1.0f);
    drawFace(cabinet.right, cabFlat.side, 0.55f);
    drawFace(cabinet.front, cabFlat.front, 1.0f);

    // A soft shadow of the head on the cabinet's front edge.
    {
        const auto a = toPage(cabTopLeft), b = toPage(cabTopLeft + cam.across * toUnits(cabBox.w));
        Path edge;
        edge.startNewSubPath(a);
        edge.lineTo(b);
        edge.lineTo(b.translated(0, 6));
        edge.lineTo(a.translated(0, 6));
        edge.closeSubPath();
        softShadow(c, edge, Colours::black.withAlpha(0.35f), 4.0f);
    }

    if (lit)
    {
        // The pilot lamp's light on the stage around the head.
        const auto lamp = toPage(headTopLeft + cam.across * toUnits(headBox.w - 60.0f) + cam.down * toUnits(168.0f));
        lampHalo(c, lamp, 2.0f, 26.0f, amp == Amp::QV ? Colour(0xff3fa0ff) : Colour(0xffff3a22));
    }
}

namespace {

// Every page picture has the same stage: drawn once per picture size.
const Image& stageOfSize(int pixelWidth, int pixelHeight, float designWidth, float designHeight)
{
    static std::map<std::pair<int, int>, Image> drawn;
    const auto key = std::make_pair(pixelWidth, pixelHeight);
    auto found = drawn.find(key);
    if (found == drawn.end())
    {
        Canvas stage(key.first, key.second, designWidth, designHeight);
        auto& g = stage.g;
        const auto r = stage.bounds();
        g.setColour(palette::pageFill);
        g.fillRect(r);
        // A spot from the upper left onto the back wall behind the rig.
        ColourGradient spot(Colour(0xff41546a), 400.0f, 170.0f, palette::pageFill, 1000.0f, 560.0f, true);
        spot.addColour(0.35, Colour(0xff2c3b4b));
        g.setGradientFill(spot);
        g.fillRect(r);
        // A faint horizon where the wall meets the stage, low behind the panels.
        g.setGradientFill(ColourGradient(Colours::black.withAlpha(0.0f), 0, 330, Colours::black.withAlpha(0.35f), 0,
                                         r.getBottom(), false));
        g.fillRect(r.withTop(330));
        found = drawn.emplace(key, stage.image).first;
    }
    return found->second;
}

} // namespace

void drawRigStage(Canvas& c)
{
    Graphics pixels(c.image);
    pixels.drawImageAt(stageOfSize(c.image.getWidth(), c.image.getHeight(), c.w, c.h), 0, 0);
}

void prepareRigScene(Amp amp, bool lit, const CabinetSpec& cab, int pixelWidth, int pixelHeight, float designWidth,
                     float designHeight)
{
    headFaces(amp, lit);
    cabinetFaces(cab);
    stageOfSize(pixelWidth, pixelHeight, designWidth, designHeight);
}

} // namespace plumo::artwork
