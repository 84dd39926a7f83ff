// The outside-XML reader with and without digit-leading attribute names; a
// document it accepts converts to a value tree and, written out by the
// framework and read again, gives the same tree.
#include "FuzzSupport.h"

#include "io/XmlReader.h"

using plumo::juce_plugin_template::XmlReader;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (const bool digitNames : { false, true })
    {
        XmlReader::Limits limits;
        limits.allowDigitLeadingAttributeNames = digitNames;
        const auto result = XmlReader::parse(data, size, limits);
        if (result.element == nullptr)
        {
            if (result.error.isEmpty())
                plumo::fuzz::fail("a refused document without a reason");
            continue;
        }
        const auto tree = juce::ValueTree::fromXml(*result.element);
        if (digitNames)
            continue; // the framework cannot write such names back as well-formed XML
        const auto again = XmlReader::parse(result.element->toString(), limits);
        if (again.element == nullptr)
            plumo::fuzz::fail("a document written from an accepted one does not read back");
        if (!juce::ValueTree::fromXml(*again.element).isEquivalentTo(tree))
            plumo::fuzz::fail("a document read back differs");
    }
    return 0;
}
