#include "ui/foundation/CachedBlur.h"

#include <cmath>
#include <cstring>

namespace plumo::ui
{

CachedBlur::CachedBlur(int r) : radius(juce::jmax(0, r))
{
    // Spread of a stack blur of this radius (a triangle of width 2r + 1).
    const double sigma = std::sqrt(radius * (radius + 2) / 6.0);
    factor = juce::jmax(1, radius / 8);
    const double small = sigma / factor;
    // Three boxes of width w have the variance (w^2 - 1) / 4.
    const double width = std::sqrt(4.0 * small * small + 1.0);
    boxRadius = juce::jmax(0, (int)std::lround((width - 1.0) / 2.0));
}

bool CachedBlur::sameAsLastSource(const juce::Image& source) const
{
    if (!lastSource.isValid() || lastSource.getBounds() != source.getBounds() ||
        lastSource.getFormat() != source.getFormat())
        return false;
    const juce::Image::BitmapData a(lastSource, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b(source, juce::Image::BitmapData::readOnly);
    const auto bytes = (size_t)(a.width * a.pixelStride);
    for (int y = 0; y < a.height; ++y)
        if (std::memcmp(a.getLinePointer(y), b.getLinePointer(y), bytes) != 0)
            return false;
    return true;
}

void CachedBlur::keepSource(const juce::Image& source)
{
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
    smallW = (source.getWidth() + factor - 1) / factor;
    smallH = (source.getHeight() + factor - 1) / factor;
    const auto planeSize = (size_t)(smallW * smallH);
    if (planes.size() != planeSize * 4)
        planes.assign(planeSize * 4, 0.0f);
    const auto longest = (size_t)juce::jmax(smallW, smallH);
    if (scratch.size() != longest)
        scratch.assign(longest, 0.0f);
    if (!result.isValid() || result.getBounds() != source.getBounds())
        result = juce::Image(juce::Image::ARGB, source.getWidth(), source.getHeight(), false);

    reduce(source);
    boxPasses();
    enlarge();
    ++renders;
    return result;
}

// Each pixel of the reduced picture is the mean of its factor x factor block.
void CachedBlur::reduce(const juce::Image& source)
{
    std::fill(planes.begin(), planes.end(), 0.0f);
    const juce::Image::BitmapData data(source, juce::Image::BitmapData::readOnly);
    const auto planeSize = (size_t)(smallW * smallH);
    float* a = planes.data();
    float* r = a + planeSize;
    float* g = r + planeSize;
    float* b = g + planeSize;
    for (int y = 0; y < data.height; ++y)
    {
        const auto* line = data.getLinePointer(y);
        const auto row = (size_t)((y / factor) * smallW);
        for (int x = 0; x < data.width; ++x)
        {
            const auto* px = line + x * data.pixelStride;
            float pa, pr, pg, pb;
            switch (data.pixelFormat)
            {
            case juce::Image::ARGB:
            {
                const auto* p = reinterpret_cast<const juce::PixelARGB*>(px);
                pa = p->getAlpha(), pr = p->getRed(), pg = p->getGreen(), pb = p->getBlue();
                break;
            }
            case juce::Image::RGB:
            {
                const auto* p = reinterpret_cast<const juce::PixelRGB*>(px);
                pa = 255.0f, pr = p->getRed(), pg = p->getGreen(), pb = p->getBlue();
                break;
            }
            default:
                pa = pr = pg = pb = *px;
                break;
            }
            const auto i = row + (size_t)(x / factor);
            a[i] += pa, r[i] += pr, g[i] += pg, b[i] += pb;
        }
    }
    for (int sy = 0; sy < smallH; ++sy)
    {
        const int rows = juce::jmin(factor, data.height - sy * factor);
        for (int sx = 0; sx < smallW; ++sx)
        {
            const int cols = juce::jmin(factor, data.width - sx * factor);
            const float scale = 1.0f / (float)(rows * cols);
            const auto i = (size_t)(sy * smallW + sx);
            a[i] *= scale, r[i] *= scale, g[i] *= scale, b[i] *= scale;
        }
    }
}

namespace
{

// One box pass over n values spaced by stride, edges repeated.
void boxLine(float* values, int n, int stride, int boxRadius, float* line)
{
    for (int i = 0; i < n; ++i)
        line[i] = values[i * stride];
    const float scale = 1.0f / (float)(2 * boxRadius + 1);
    auto at = [&](int i) { return line[juce::jlimit(0, n - 1, i)]; };
    float sum = 0.0f;
    for (int k = -boxRadius; k <= boxRadius; ++k)
        sum += at(k);
    for (int i = 0; i < n; ++i)
    {
        values[i * stride] = sum * scale;
        sum += at(i + boxRadius + 1) - at(i - boxRadius);
    }
}

} // namespace

void CachedBlur::boxPasses()
{
    if (boxRadius <= 0)
        return;
    const auto planeSize = (size_t)(smallW * smallH);
    for (int c = 0; c < 4; ++c)
    {
        float* plane = planes.data() + planeSize * (size_t)c;
        for (int pass = 0; pass < 3; ++pass)
        {
            for (int y = 0; y < smallH; ++y)
                boxLine(plane + y * smallW, smallW, 1, boxRadius, scratch.data());
            for (int x = 0; x < smallW; ++x)
                boxLine(plane + x, smallH, smallW, boxRadius, scratch.data());
        }
    }
}

// Bilinear enlargement back to the source's size.
void CachedBlur::enlarge()
{
    const juce::Image::BitmapData data(result, juce::Image::BitmapData::writeOnly);
    const auto planeSize = (size_t)(smallW * smallH);
    const float* planesAt[4] = {planes.data(), planes.data() + planeSize, planes.data() + 2 * planeSize,
                                planes.data() + 3 * planeSize};
    for (int y = 0; y < data.height; ++y)
    {
        const float fy = juce::jlimit(0.0f, (float)(smallH - 1), ((float)y + 0.5f) / (float)factor - 0.5f);
        const int y0 = (int)fy;
        const int y1 = juce::jmin(y0 + 1, smallH - 1);
        const float wy = fy - (float)y0;
        auto* line = data.getLinePointer(y);
        for (int x = 0; x < data.width; ++x)
        {
            const float fx = juce::jlimit(0.0f, (float)(smallW - 1), ((float)x + 0.5f) / (float)factor - 0.5f);
            const int x0 = (int)fx;
            const int x1 = juce::jmin(x0 + 1, smallW - 1);
            const float wx = fx - (float)x0;
            float v[4];
            for (int c = 0; c < 4; ++c)
            {
                const float* p = planesAt[c];
                const float top = p[y0 * smallW + x0] + (p[y0 * smallW + x1] - p[y0 * smallW + x0]) * wx;
                const float bottom = p[y1 * smallW + x0] + (p[y1 * smallW + x1] - p[y1 * smallW + x0]) * wx;
                v[c] = top + (bottom - top) * wy;
            }
            const auto alpha = (juce::uint8)juce::jlimit(0, 255, (int)std::lround(v[0]));
            auto channel = [alpha](float value)
            { return (juce::uint8)juce::jlimit(0, (int)alpha, (int)std::lround(value)); };
            reinterpret_cast<juce::PixelARGB*>(line + x * data.pixelStride)
                ->setARGB(alpha, channel(v[1]), channel(v[2]), channel(v[3]));
        }
    }
}

} // namespace plumo::ui
