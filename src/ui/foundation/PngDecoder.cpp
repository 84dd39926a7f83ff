/*
 * Turns PNG bytes in memory into premultiplied BGRA pixels in steps that each end the work on
 * failure: signature, header, size limits, buffer, pixels. One libpng struct carries the state
 * from the header read to the pixel read, so the order of the steps is fixed. Width and height are
 * set only once the pixels are complete.
 */
#include "ui/foundation/PngDecoder.h"

#include <png.h>

#include <cstring>

namespace plumo::juce_plugin_template {

bool PngDecoder::decode(const void* data, std::size_t size, PngPixels& out, std::string& error) noexcept
{
    out = PngPixels{};
    error.clear();
    static const unsigned char signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    if (data == nullptr || size < sizeof(signature) || std::memcmp(data, signature, sizeof(signature)) != 0)
    {
        error = "The picture is not a PNG file.";
        return false;
    }

    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    // Frees what libpng allocates while reading, on each return below.
    struct Release
    {
        png_image& image;
        ~Release() { png_image_free(&image); }
    } release{ image };

    if (png_image_begin_read_from_memory(&image, data, size) == 0)
    {
        error = std::string("The PNG file is damaged: ") + image.message;
        return false;
    }
    // Both limits apply: 8192 x 2048 is exactly 16,777,216 pixels and passes, 8192 x 2049 does
    // not.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide
        || static_cast<std::int64_t>(image.width) * image.height > kMaxPixels)
    {
        error = "The picture is too large (" + std::to_string(image.width) + " x " + std::to_string(image.height)
                + " pixels).";
        return false;
    }

    // PNG_IMAGE_SIZE depends on the format, so this comes before the buffer is sized.
    image.format = PNG_FORMAT_BGRA;
    // An exception leaving this noexcept function would end the program.
    try
    {
        out.bgra.resize(PNG_IMAGE_SIZE(image));
    }
    catch (...)
    {
        error = "There is not enough memory for the picture.";
        return false;
    }
    if (png_image_finish_read(&image, nullptr, out.bgra.data(), 0, nullptr) == 0)
    {
        error = std::string("The PNG file is damaged: ") + image.message;
        out = PngPixels{};
        return false;
    }

    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    for (std::size_t i = 0; i + 3 < out.bgra.size(); i += 4)
    {
        const unsigned alpha = out.bgra[i + 3];
        if (alpha == 255)
            continue;
        // Adding 127 rounds to the nearest value: 101 at alpha 128 gives (12928 + 127) / 255 = 51.
        for (std::size_t c = 0; c < 3; ++c)
            out.bgra[i + c] = static_cast<std::uint8_t>((out.bgra[i + c] * alpha + 127) / 255);
    }
    return true;
}

} // namespace plumo::juce_plugin_template
