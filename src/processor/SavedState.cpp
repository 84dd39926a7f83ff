/*
 * Unpacks a saved state block in two layers: the binary header is checked and the outer XML
 * parsed, then each attribute's text is parsed again as a document of its own. A failure in the
 * outer layer ends the read, while one in an attribute leaves just that member empty.
 */
#include "processor/SavedState.h"

#include "io/XmlReader.h"

#include <algorithm>

namespace plumo::juce_plugin_template {

namespace {

constexpr juce::uint32 kMagic = 0x21324356;

// The documents inside the block are much smaller than the block's cap.
XmlReader::Limits attributeLimits(bool controllerMap)
{
    XmlReader::Limits limits;
    limits.maxBytes = 1024 * 1024;
    // Names that begin with a digit are not valid XML, so they are let through for the controller
    // map alone.
    limits.allowDigitLeadingAttributeNames = controllerMap;
    return limits;
}

std::unique_ptr<juce::XmlElement> parseAttribute(const juce::XmlElement& state, const char* name, bool controllerMap)
{
    const auto text = state.getStringAttribute(name);
    if (text.isEmpty())
        return nullptr;
    return XmlReader::parse(text, attributeLimits(controllerMap)).element;
}

juce::ValueTree treeOf(const juce::XmlElement& state, const char* name)
{
    const auto xml = parseAttribute(state, name, false);
    return xml != nullptr ? juce::ValueTree::fromXml(*xml) : juce::ValueTree();
}

} // namespace

std::optional<SavedState> SavedState::read(const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return std::nullopt;
    const auto* bytes = static_cast<const char*>(data);
    if (juce::ByteOrder::littleEndianInt(bytes) != kMagic)
        return std::nullopt;
    // A stored length above 2147483647 turns negative in the cast and is refused by the next test.
    const int length = static_cast<int>(juce::ByteOrder::littleEndianInt(bytes + 4));
    if (length <= 0)
        return std::nullopt;
    const char* text = bytes + 8;
    // Caps the stored length at the bytes received: with a block of 100 bytes and a length of 500,
    // 92 are searched. The text ends at the first zero byte, or after those 92 when there is none.
    const int available = std::min(length, sizeInBytes - 8);
    const auto n = static_cast<size_t>(std::find(text, text + available, '\0') - text);

    const auto document = XmlReader::parse(text, n);
    if (document.element == nullptr)
        return std::nullopt;
    const auto& state = *document.element;

    SavedState result;
    result.programOperator = treeOf(state, "ProgramOperator");
    result.programParameters = treeOf(state, "ProgramParameters");
    result.globalParameters = treeOf(state, "GlobalParameters");
    result.controlChangeAssign = parseAttribute(state, "ControlChangeAssign", true);
    result.editorState = treeOf(state, "EditorState");
    return result;
}

} // namespace plumo::juce_plugin_template
