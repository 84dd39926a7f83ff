/*
 * Blurs a picture on a reduced float copy and keeps the outcome for as long as the pixels stay the
 * same. render() compares the source with its stored copy, rebuilds the buffers and sampling
 * tables when the size changes, then runs reduce(), boxPasses() and enlarge() in that order. The
 * three steps hand the picture on through pixels, while work and blendedRow are scratch space
 * whose contents do not last between steps.
 */
#include "ui/foundation/CachedBlur.h"

#include <cmath>
#include <cstring>

namespace plumo::ui
{

// Turns the radius into a reduction factor and a box radius. For radius 16, sigma is sqrt(48) =
// 6.93, factor is 2, small is 3.46, width is sqrt(49) = 7 and boxRadius is 3. A negative radius
// counts as 0.
CachedBlur::CachedBlur(int r) : radius(juce::jmax(0, r))
{
    // Spread of a stack blur of this radius (a triangle of width 2r + 1).
    const double sigma = std::sqrt(radius * (radius + 2) / 6.0);
    // Whole-number division keeps the factor at 1 up to radius 15, so small blurs run at full
    // resolution.
    factor = juce::jmax(1, radius / 8);
    const double small = sigma / factor;
    // Three boxes of width w have the variance (w^2 - 1) / 4.
    const double width = std::sqrt(4.0 * small * small + 1.0);
    boxRadius = juce::jmax(0, (int)std::lround((width - 1.0) / 2.0));
}

// Compares the pixels themselves, because the caller may have drawn into the same image object
// since the last call. The size and format tests come first so that both pictures have rows of
// equal length.
bool CachedBlur::sameAsLastSource(const juce::Image& source) const
{
    if (!lastSource.isValid() || lastSource.getBounds() != source.getBounds() ||
        lastSource.getFormat() != source.getFormat())
        return false;
    const juce::Image::BitmapData a(lastSource, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b(source, juce::Image::BitmapData::readOnly);
    // Covers only the used part of a row; padding after it may differ between two equal pictures.
    const auto bytes = (size_t)(a.width * a.pixelStride);
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.getLinePointer(y), b.getLinePointer(y), bytes) != 0)
            return false;
    return true;
}

void CachedBlur::keepSource(const juce::Image& source)
{
    // A juce::Image shares its pixels when copied, so keeping the handle would let later drawing
    // change the stored copy too. Hence a separate picture, allocated again only when size or
    // format changes.
    if (!lastSource.isValid() || lastSource.getBounds() != source.getBounds() ||
        lastSource.getFormat() != source.getFormat())
        lastSource = juce::Image(source.getFormat(), source.getWidth(), source.getHeight(), false);
    const juce::Image::BitmapData from(source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData to(lastSource, juce::Image::BitmapData::writeOnly);
    const auto bytes = (size_t)(from.width * from.pixelStride);
    for (int y = 0; y < from.height; ++y)
        std::memcpy(to.getLinePointer(y), from.getLinePointer(y), bytes);
}

juce::Image CachedBlur::render(const juce::Image& source)
{
    if (!source.isValid() || source.getWidth() <= 0 || source.getHeight() <= 0)
        return {};
    if (result.isValid() && sameAsLastSource(source))
        return result;

    keepSource(source);
    const int w = source.getWidth(), h = source.getHeight();
    // Format is not tested here: the result is ARGB and the buffers hold four channels whatever
    // the source has.
    if (!result.isValid() || result.getBounds() != source.getBounds())
    {
        result = juce::Image(juce::Image::ARGB, w, h, false);
        // Rounded up so that a partial block gets its own pixel: width 101 with factor 2 gives 51.
        smallW = (w + factor - 1) / factor;
        smallH = (h + factor - 1) / factor;
        const auto size = (size_t)(smallW * smallH) * 4;
        pixels.assign(size, 0.0f);
        work.assign(size, 0.0f);
        // One reduced row, used first as the column sums in boxPasses() and then as the blended
        // row in enlarge().
        blendedRow.assign((size_t)smallW * 4, 0.0f);
        // Sample positions of the enlargement, edges held.
        auto positions = [this](int count, int smallCount, std::vector<int>& first, std::vector<int>& second,
                                std::vector<float>& weight)
        {
            first.resize((size_t)count);
            second.resize((size_t)count);
            weight.resize((size_t)count);
            for (int i = 0; i < count; ++i)
            {
                // Maps pixel centres to pixel centres. With factor 2, i = 3 gives 3.5 / 2 - 0.5 =
                // 1.25, so it samples pixels 1 and 2 with weight 0.25; i = 0 gives -0.25, which is
                // held at 0.
                const float at = juce::jlimit(0.0f, (float)(smallCount - 1), ((float)i + 0.5f) / (float)factor - 0.5f);
                first[(size_t)i] = (int)at;
                // At the last reduced pixel both samples are the same one, which avoids reading
                // past the end.
                second[(size_t)i] = juce::jmin((int)at + 1, smallCount - 1);
                weight[(size_t)i] = at - (float)(int)at;
            }
        };
        positions(w, smallW, column0, column1, columnWeight);
        positions(h, smallH, row0, row1, rowWeight);
    }

    reduce(source);
    boxPasses();
    enlarge();
    ++renders;
    return result;
}

namespace
{

// Adds the pixels of one source row into a row of the reduced picture.
template <typename ReadPixel>
void addRow(const juce::uint8* line, int width, int stride, int factor, float* into, ReadPixel read)
{
    // Only sums are made here; reduce() divides them afterwards. Passing the reader as a template
    // argument lets the format be chosen once per row, not per pixel.
    for (int x = 0; x < width; ++x)
    {
        float* p = into + (x / factor) * 4;
        read(line + x * stride, p);
    }
}

} // namespace

// Each pixel of the reduced picture is the mean of its factor x factor block.
void CachedBlur::reduce(const juce::Image& source)
{
    // addRow() accumulates, so the previous picture has to be cleared first.
    std::fill(pixels.begin(), pixels.end(), 0.0f);
    const juce::Image::BitmapData data(source, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < data.height; ++y)
    {
        const auto* line = data.getLinePointer(y);
        float* row = pixels.data() + (size_t)((y / factor) * smallW) * 4;
        switch (data.pixelFormat)
        {
        case juce::Image::ARGB:
            addRow(line, data.width, data.pixelStride, factor, row,
                   [](const juce::uint8* px, float* p)
                   {
                       // The values are premultiplied, so transparent pixels add no colour to the
                       // mean.
                       const auto* argb = reinterpret_cast<const juce::PixelARGB*>(px);
                       p[0] += argb->getAlpha(), p[1] += argb->getRed(), p[2] += argb->getGreen(),
                           p[3] += argb->getBlue();
                   });
            break;
        case juce::Image::RGB:
            addRow(line, data.width, data.pixelStride, factor, row,
                   [](const juce::uint8* px, float* p)
                   {
                       const auto* rgb = reinterpret_cast<const juce::PixelRGB*>(px);
                       // RGB has no alpha, so each pixel counts as opaque.
                       p[0] += 255.0f, p[1] += rgb->getRed(), p[2] += rgb->getGreen(), p[3] += rgb->getBlue();
                   });
            break;
        default:
            // A single-channel value goes into all four channels, which makes it premultiplied
            // white.
            addRow(line, data.width, data.pixelStride, factor, row,
                   [](const juce::uint8* px, float* p) { p[0] += *px, p[1] += *px, p[2] += *px, p[3] += *px; });
            break;
        }
    }
    for (int sy = 0; sy < smallH; ++sy)
    {
        // Blocks at the bottom and right edges can be smaller, and dividing by their real pixel
        // count keeps those edges from darkening. With width 101 and factor 2, the last block has
        // one column.
        const int rows = juce::jmin(factor, data.height - sy * factor);
        for (int sx = 0; sx < smallW; ++sx)
        {
            const int cols = juce::jmin(factor, data.width - sx * factor);
            const float scale = 1.0f / (float)(rows * cols);
            float* p = pixels.data() + (size_t)(sy * smallW + sx) * 4;
            for (int c = 0; c < 4; ++c)
                p[c] *= scale;
        }
    }
}

namespace
{

// One box pass along a row of n pixels (four channels), edges repeated.
void boxRow(const float* in, float* out, int n, int boxRadius)
{
    // A running sum makes the cost per pixel independent of the box radius.
    const float scale = 1.0f / (float)(2 * boxRadius + 1);
    float sum[4] = {};
    // Fills the window around pixel 0. Positions before the row read pixel 0, so with boxRadius 3
    // in a long row it counts four times.
    for (int k = -boxRadius; k <= boxRadius; ++k)
        for (int c = 0; c < 4; ++c)
            sum[c] += in[juce::jlimit(0, n - 1, k) * 4 + c];
    for (int i = 0; i < n; ++i)
    {
        // Moves the window on to i + 1, clamped in the same way as the first fill so that the sum
        // stays exact at the edges.
        const float* enter = in + juce::jmin(i + boxRadius + 1, n - 1) * 4;
        const float* leave = in + juce::jmax(i - boxRadius, 0) * 4;
        for (int c = 0; c < 4; ++c)
        {
            // Written before the sum moves on. in and out must be different buffers, as leave
            // still reads input behind the current pixel.
            out[i * 4 + c] = sum[c] * scale;
            sum[c] += enter[c] - leave[c];
        }
    }
}

// One box pass down the columns of a w x h picture (four channels), whole
// rows at a time, edges repeated; sums holds w x 4 floats.
void boxColumns(const float* in, float* out, int w, int h, int boxRadius, float* sums)
{
    // Keeping one sum per float of a row lets the loops run along rows, which reads memory in
    // order instead of jumping down each column.
    const int rowSize = w * 4;
    const float scale = 1.0f / (float)(2 * boxRadius + 1);
    std::fill(sums, sums + rowSize, 0.0f);
    for (int k = -boxRadius; k <= boxRadius; ++k)
    {
        const float* row = in + juce::jlimit(0, h - 1, k) * rowSize;
        for (int i = 0; i < rowSize; ++i)
            sums[i] += row[i];
    }
    for (int y = 0; y < h; ++y)
    {
        const float* enter = in + juce::jmin(y + boxRadius + 1, h - 1) * rowSize;
        const float* leave = in + juce::jmax(y - boxRadius, 0) * rowSize;
        float* o = out + y * rowSize;
        for (int i = 0; i < rowSize; ++i)
        {
            o[i] = sums[i] * scale;
            sums[i] += enter[i] - leave[i];
        }
    }
}

} // namespace

void CachedBlur::boxPasses()
{
    // Radii 0 and 1 both round to a box radius of 0, and their factor of 1 leaves the picture
    // unblurred.
    if (boxRadius <= 0)
        return;
    // Each pass goes from pixels to work along the rows and back to pixels down the columns, so
    // the picture ends where enlarge() reads it.
    for (int pass = 0; pass < 3; ++pass)
    {
        for (int y = 0; y < smallH; ++y)
            boxRow(pixels.data() + (size_t)(y * smallW) * 4, work.data() + (size_t)(y * smallW) * 4, smallW, boxRadius);
        boxColumns(work.data(), pixels.data(), smallW, smallH, boxRadius, blendedRow.data());
    }
}

// Bilinear enlargement back to the source's size.
void CachedBlur::enlarge()
{
    const juce::Image::BitmapData data(result, juce::Image::BitmapData::writeOnly);
    const int rowSize = smallW * 4;
    for (int y = 0; y < data.height; ++y)
    {
        const float* top = pixels.data() + (size_t)(row0[(size_t)y] * rowSize);
        const float* bottom = pixels.data() + (size_t)(row1[(size_t)y] * rowSize);
        const float wy = rowWeight[(size_t)y];
        float* blended = blendedRow.data();
        // Blending the two rows once per line leaves only the horizontal blend for the inner loop.
        for (int i = 0; i < rowSize; ++i)
            blended[i] = top[i] + (bottom[i] - top[i]) * wy;

        auto* line = data.getLinePointer(y);
        for (int x = 0; x < data.width; ++x)
        {
            const float* a = blended + column0[(size_t)x] * 4;
            const float* b = blended + column1[(size_t)x] * 4;
            const float wx = columnWeight[(size_t)x];
            const int alpha = juce::jlimit(0, 255, (int)(a[0] + (b[0] - a[0]) * wx + 0.5f));
            // Premultiplied colour may not exceed alpha, and rounding each channel separately
            // could break that, so alpha is the upper limit.
            auto channel = [&](int c)
            { return (juce::uint8)juce::jlimit(0, alpha, (int)(a[c] + (b[c] - a[c]) * wx + 0.5f)); };
            reinterpret_cast<juce::PixelARGB*>(line + x * data.pixelStride)
                ->setARGB((juce::uint8)alpha, channel(1), channel(2), channel(3));
        }
    }
}

} // namespace plumo::ui
