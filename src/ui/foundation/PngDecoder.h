#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plumo::juce_plugin_template {

// Decodes PNG bytes, and nothing else, through libpng's simplified interface,
// which catches libpng's own errors; the picture's size is checked before any
// pixel memory is taken.
struct PngPixels
{
    int width = 0;
    int height = 0;
    // Rows top to bottom, four bytes a pixel in the order B, G, R, A, with the
    // colours premultiplied by alpha (the layout of an ARGB image in memory).
    std::vector<std::uint8_t> bgra;
};

class PngDecoder
{
public:
    static constexpr int kMaxSide = 8192;
    static constexpr std::int64_t kMaxPixels = 16 * 1024 * 1024;

    // False with a sentence in error when the bytes are not a PNG picture
    // that can be decoded whole.
    static bool decode(const void* data, std::size_t size, PngPixels& out, std::string& error) noexcept;
};

} // namespace plumo::juce_plugin_template
