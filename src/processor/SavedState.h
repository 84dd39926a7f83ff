#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>

namespace plumo::juce_plugin_template {

// The processor's saved state block taken apart: the framework's binary XML
// wrapper around one "PluginState" element whose attributes each hold an XML
// document. Every document goes through the outside-XML reader; one that is
// missing, empty or does not parse gives an invalid tree (or no element) and
// the others are still read.
struct SavedState
{
    juce::ValueTree programOperator;
    juce::ValueTree programParameters;
    juce::ValueTree globalParameters;
    std::unique_ptr<juce::XmlElement> controlChangeAssign;
    juce::ValueTree editorState;

    // None when the block is too short, has another magic number, a length
    // of 0 or less, or its text does not parse.
    static std::optional<SavedState> read(const void* data, int sizeInBytes);
};

} // namespace plumo::juce_plugin_template
