#pragma once

#include <juce_core/juce_core.h>

namespace plumo::juce_plugin_template {

// Reads small text files that come from disk (presets, favourites lists)
// without trusting them: only regular files, never more than a given size,
// and text is checked to be clean UTF-8 before any parser sees it.
class BoundedFileReader
{
public:
    // True when the path names a regular file (following links). Devices,
    // FIFOs and folders are refused, so a read can never block or stream forever.
    static bool isRegularFile(const juce::File& file);

    // Reads the whole file into out. False when it is not a regular file, cannot
    // be opened or read, or is larger than maxBytes.
    static bool readBytes(const juce::File& file, size_t maxBytes, juce::MemoryBlock& out);

    // Turns bytes into text when they are valid UTF-8 without NUL bytes; a
    // leading byte-order mark is dropped. False otherwise.
    static bool decodeUtf8(const void* data, size_t size, juce::String& out);
};

} // namespace plumo::juce_plugin_template
