/*
 * Decodes a PNG and copies its pixels into a new JUCE image, row by row because the image's lines
 * may lie further apart than the picture's. Where the pixel layouts match, a row is copied whole;
 * otherwise the pixels are set one at a time.
 */
#include "ui/foundation/PngImage.h"

#include "ui/foundation/PngDecoder.h"

#include <cstring>

namespace plumo::juce_plugin_template {

juce::Image loadPngImage(const void* data, size_t size, juce::String* error)
{
    PngPixels pixels;
    std::string message;
    if (!PngDecoder::decode(data, size, pixels, message))
    {
        if (error != nullptr)
            *error = juce::String::fromUTF8(message.c_str());
        return {};
    }

    // The decoder's rows are in the memory layout of a premultiplied ARGB
    // pixel on a little-endian machine (B, G, R, A).
    static_assert(sizeof(juce::PixelARGB) == 4);
    // Left uncleared, since the loops below write each pixel.
    juce::Image image(juce::Image::ARGB, pixels.width, pixels.height, false);
    juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
    const auto rowBytes = static_cast<size_t>(pixels.width) * 4;
    for (int y = 0; y < pixels.height; ++y)
    {
        const auto* source = pixels.bgra.data() + static_cast<size_t>(y) * rowBytes;
        auto* line = bitmap.getLinePointer(y);
#if JUCE_LITTLE_ENDIAN
        if (bitmap.pixelStride == 4)
        {
            std::memcpy(line, source, rowBytes);
            continue;
        }
#endif
        // setARGB stores the four values as given, which suits colours already multiplied by
        // alpha.
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto* p = source + static_cast<size_t>(x) * 4;
            auto* pixel = reinterpret_cast<juce::PixelARGB*>(line + x * bitmap.pixelStride);
            pixel->setARGB(p[3], p[2], p[1], p[0]);
        }
    }
    return image;
}

} // namespace plumo::juce_plugin_template
