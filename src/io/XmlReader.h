#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace plumo::juce_plugin_template {

// The one way in for XML that comes from outside the program (presets, the
// saved state, preference files, controller maps). Built on expat, a parser
// made for untrusted text, with limits on size, nesting, element and attribute
// counts. Document type declarations (and with them every entity definition)
// and processing instructions are refused; duplicate attributes are refused by
// the parser itself. Text between elements is not kept: none of our formats
// carries any.
class XmlReader
{
public:
    struct Limits
    {
        size_t maxBytes = 4 * 1024 * 1024;
        int maxDepth = 64;
        int maxElements = 50000;
        int maxAttributesPerElement = 256;
        // Controller maps name their attributes after parameter identifiers,
        // some of which begin with a digit (not a legal XML name). Stored maps
        // rely on that, so such names can be let through on request.
        bool allowDigitLeadingAttributeNames = false;
    };

    struct Result
    {
        std::unique_ptr<juce::XmlElement> element;  // null on failure
        juce::String error;                         // why, when element is null
    };

    // Parses UTF-8 bytes (a byte-order mark is allowed) into an element tree.
    static Result parse(const void* data, size_t size, const Limits& limits);
    static Result parse(const void* data, size_t size) { return parse(data, size, Limits()); }
    static Result parse(const juce::String& text, const Limits& limits);
    static Result parse(const juce::String& text) { return parse(text, Limits()); }

    // Reads a regular file of at most limits.maxBytes and parses it.
    static Result readFile(const juce::File& file, const Limits& limits);
    static Result readFile(const juce::File& file) { return readFile(file, Limits()); }
};

} // namespace plumo::juce_plugin_template
