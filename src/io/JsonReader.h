#pragma once

#include <juce_core/juce_core.h>

namespace plumo::juce_plugin_template {

// The one way in for JSON that comes from outside the program (favourites and
// program-change lists, skin descriptions). The grammar is checked by a parser
// made for untrusted text, without recursion; the value is built here with
// limits on nesting, size and the number of members, and every number is
// finite: an integer that fits 64 bits stays an integer, any other number is
// a double, and one beyond the double range refuses the document.
class JsonReader
{
public:
    struct Limits
    {
        size_t maxBytes = 4 * 1024 * 1024;
        int maxDepth = 32;
        int maxValues = 200000;
        int maxMembersPerObject = 1024;
    };

    struct Result
    {
        bool ok = false;
        juce::var value;     // void on failure
        juce::String error;  // why, on failure
    };

    // Parses UTF-8 bytes (a byte-order mark is allowed).
    static Result parse(const void* data, size_t size, const Limits& limits);
    static Result parse(const void* data, size_t size) { return parse(data, size, Limits()); }
    static Result parse(const juce::String& text) { return parse(text.toRawUTF8(), text.getNumBytesAsUTF8()); }

    // Reads a regular file of at most limits.maxBytes and parses it.
    static Result readFile(const juce::File& file, const Limits& limits);
    static Result readFile(const juce::File& file) { return readFile(file, Limits()); }
};

} // namespace plumo::juce_plugin_template
