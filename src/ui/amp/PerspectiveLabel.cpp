/*
 * Turns a file name into a picture seen in perspective and paints that picture. State changes
 * along one path: showName passes a new name to renderName, which draws flat text and hands it to
 * warp, and the finished image is kept for paint. The static functions touch no label state.
 * Warping works backwards, from each target pixel to a point in the flat text, and its cost falls
 * on a change of name, not on a repaint.
 */
#include "ui/amp/PerspectiveLabel.h"

#include "ui/foundation/UserTextFont.h"

#include <array>
#include <cmath>
#include <vector>

namespace plumo::quillon_plugin::ui {

namespace {

using Matrix = std::array<float, 9>; // row order

// Text-image coordinates to the cabinet front's.
constexpr Matrix perspective{ 0.88190645f,     6.97635129e-16f, 3.12780237f,  //
                              -0.135569289f,   0.972696841f,    4.64823341f,  //
                              -0.000353045005f, 4.30638995e-18f, 1.0f };

// Homogeneous transform: the division by w makes the perspective. With the matrix above, w falls
// from 1 at x 0 to about 0.93 at x 200, so the right end of a name comes out larger.
juce::Point<float> project(const Matrix& m, float x, float y)
{
    const float w = m[6] * x + m[7] * y + m[8];
    return { (m[0] * x + m[1] * y + m[2]) / w, (m[3] * x + m[4] * y + m[5]) / w };
}

Matrix inverse(const Matrix& m)
{
    // Cofactors over the determinant. The matrix must be invertible, as det is not tested for
    // zero.
    const float a = m[0], b = m[1], c = m[2], d = m[3], e = m[4], f = m[5], g = m[6], h = m[7], i = m[8];
    const float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    const float det = a * A + b * B + c * C;
    const float k = 1.0f / det;
    return { A * k, -(b * i - c * h) * k, (b * f - c * e) * k, //
             B * k, (a * i - c * g) * k,  -(a * f - c * d) * k, //
             C * k, -(a * h - b * g) * k, (a * e - b * d) * k };
}

// The pixels of an image as unpremultiplied channels, read once.
struct Pixels
{
    int width = 0, height = 0;
    std::vector<std::array<juce::uint8, 4>> rgba;

    explicit Pixels(const juce::Image& image) : width(image.getWidth()), height(image.getHeight())
    {
        rgba.resize((size_t) juce::jmax(0, width * height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto c = image.getPixelAt(x, y);
                rgba[(size_t) (y * width + x)] = { c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha() };
            }
    }

    // Not range-checked: sample clamps both coordinates before it calls this.
    float at(int x, int y, int channel) const { return rgba[(size_t) (y * width + x)][(size_t) channel]; }
};

float cubic(float p0, float p1, float p2, float p3, float t)
{
    const float A = (p3 - p2) - (p0 - p1);
    const float B = (p0 - p1) - A;
    const float C = p2 - p0;
    return A * t * t * t + B * t * t + C * t + p1;
}

float sample(const Pixels& pixels, int channel, float x, float y)
{
    const int wm = pixels.width - 1, hm = pixels.height - 1;
    // floor and not a cast, so that t and s stay within 0 to 1 left of and above the image: x -0.3
    // gives column -1 and t 0.7.
    const float fx = std::floor(x), fy = std::floor(y);
    const int x0 = (int) fx, y0 = (int) fy;
    const float t = x - fx, s = y - fy;
    float q[4];
    for (int r = 0; r < 4; ++r)
    {
        const int row = juce::jlimit(0, hm, y0 - 1 + r);
        float p[4];
        for (int col = 0; col < 4; ++col)
            p[col] = pixels.at(juce::jlimit(0, wm, x0 - 1 + col), row, channel);
        q[r] = cubic(p[0], p[1], p[2], p[3], t);
    }
    const float result = cubic(q[0], q[1], q[2], q[3], s);
    return (float) juce::jlimit(0, 255, (int) result);
}

} // namespace

PerspectiveLabel::PerspectiveLabel()
{
    setInterceptsMouseClicks(false, false);
}

juce::String PerspectiveLabel::nameFromPath(const juce::String& path)
{
    // "/irs/Room 4.12.wav" gives "Room 4.12"; a path without "/" is searched for its last dot as
    // it stands.
    auto name = path.fromLastOccurrenceOf("/", false, false);
    if (name.containsChar('.'))
        name = name.upToLastOccurrenceOf(".", false, false);
    return name;
}

bool PerspectiveLabel::showName(const juce::String& name)
{
    // A new label holds the empty name, so showing an empty name first changes nothing. Clearing a
    // shown name stores a null image, which paint skips.
    if (name == displayedName)
        return false;
    displayedName = name;
    warpedImage = renderName(name);
    return true;
}

float PerspectiveLabel::interpolateChannel(const juce::Image& image, int channel, float x, float y)
{
    if (!image.isValid() || channel < 0 || channel > 3)
        return 0.0f;
    // Copies the whole image on each call; warp builds its Pixels once for the same reason.
    return sample(Pixels(image), channel, x, y);
}

juce::Image PerspectiveLabel::renderName(const juce::String& name)
{
    if (name.isEmpty())
        return {};
    const auto font = plumo::ui::fontForUserText(name, juce::Font(30.0f));
    const int tw = (int) std::ceil(font.getStringWidthFloat(name));
    // A name 100 wide gets a 110 x 40 image, whose shadow box ends at x 106. The margin matters:
    // sample repeats the edge pixels outside the image, so marks on the edge would smear across
    // the warped picture.
    const int W = tw + 10, H = 40;
    juce::Image text(juce::Image::ARGB, W, H, true);
    {
        juce::Graphics g(text);
        g.fillAll(juce::Colours::transparentBlack);
        g.setFont(font);
        g.setColour(juce::Colour(0x80000000));
        g.drawText(name, juce::Rectangle<int>(6, 6, tw, 30), juce::Justification::centredLeft, true);
        g.setColour(juce::Colours::white);
        g.drawText(name, juce::Rectangle<int>(4, 4, tw, 30), juce::Justification::centredLeft, true);
    }
    return warp(text);
}

juce::Image PerspectiveLabel::warp(const juce::Image& text)
{
    if (!text.isValid())
        return {};
    const int W = text.getWidth(), H = text.getHeight();

    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool first = true;
    for (auto corner : { juce::Point<float>(0, 0), juce::Point<float>((float) W, 0),
                         juce::Point<float>((float) W, (float) H), juce::Point<float>(0, (float) H) })
    {
        // The map keeps straight lines straight, so the four corners give the bounds of the whole
        // picture.
        const auto p = project(perspective, corner.x, corner.y);
        minX = first ? p.x : juce::jmin(minX, p.x);
        maxX = first ? p.x : juce::jmax(maxX, p.x);
        minY = first ? p.y : juce::jmin(minY, p.y);
        maxY = first ? p.y : juce::jmax(maxY, p.y);
        first = false;
    }

    // The warped picture starts 10 pixels below the top.
    Matrix m = perspective;
    const float dx = -minX, dy = 10.0f - minY;
    for (int col = 0; col < 3; ++col)
    {
        // Adding dx times the bottom row moves the result by dx after the division: (X + dx * w) /
        // w is X / w + dx.
        m[(size_t) col] += dx * perspective[(size_t) (6 + col)];
        m[(size_t) (3 + col)] += dy * perspective[(size_t) (6 + col)];
    }
    const auto back = inverse(m);

    const int outW = (int) std::ceil(maxX - minX), outH = (int) std::ceil(maxY - minY);
    if (outW <= 0 || outH <= 0)
        return {};
    juce::Image out(juce::Image::ARGB, outW, outH, true);
    const Pixels source(text);
    juce::Image::BitmapData target(out, juce::Image::BitmapData::writeOnly);
    for (int v = 0; v < outH; ++v)
        for (int u = 0; u < outW; ++u)
        {
            const float fu = (float) u, fv = (float) v;
            const float sx = back[0] * fu + back[1] * fv + back[2];
            const float sy = back[3] * fu + back[4] * fv + back[5];
            const float sw = back[6] * fu + back[7] * fv + back[8];
            const float x = sx / sw, y = sy / sw;
            const auto colour = juce::Colour::fromFloatRGBA(sample(source, 0, x, y) / 255.0f,
                                                            sample(source, 1, x, y) / 255.0f,
                                                            sample(source, 2, x, y) / 255.0f,
                                                            sample(source, 3, x, y) / 255.0f);
            target.setPixelColour(u, v, colour);
        }
    return out;
}

void PerspectiveLabel::paint(juce::Graphics& g)
{
    if (!warpedImage.isValid() || g.getClipBounds().isEmpty())
        return;
    // Applies to the drawing after it, so the next line counts in picture units: a picture 40 high
    // starts at 10, which lands at y 6.
    g.addTransform(juce::AffineTransform::scale(0.6f));
    g.drawImageAt(warpedImage, 0, 50 - warpedImage.getHeight());
}

} // namespace plumo::quillon_plugin::ui
