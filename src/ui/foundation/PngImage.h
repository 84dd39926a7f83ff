#pragma once

#include <juce_graphics/juce_graphics.h>

namespace plumo::juce_plugin_template {

// A PNG picture as an ARGB image, decoded by PngDecoder; a null image (and
// the reason in error, when given) for anything else: other formats, damaged
// or oversized pictures.
juce::Image loadPngImage(const void* data, size_t size, juce::String* error = nullptr);

} // namespace plumo::juce_plugin_template
