#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace plumo::juce_plugin_template {

// One preset in memory: six descriptive attributes and the tree of program
// parameter values, with its XML reader and writer.
class ProgramFile
{
public:
    static const juce::Identifier typeRoot;
    static const juce::Identifier typeAttribute;
    static const juce::Identifier typeData;
    static const juce::Identifier propertyIdVendor;
    static const juce::Identifier propertyIdProduct;
    static const juce::Identifier propertyIdVersion;
    static const juce::Identifier propertyIdCategory;
    static const juce::Identifier propertyIdProgrammer;
    static const juce::Identifier propertyIdComment;

    // Nothing larger is read: a preset is a few tens of kilobytes.
    static constexpr size_t maxFileSize = 4 * 1024 * 1024;
    static constexpr size_t maxDecompressedSize = 4 * 1024 * 1024;

    juce::String vendor { "Quillon" };
    juce::String product { "PluginSuite" };
    int version = 0;
    juce::String category;
    juce::String programmer;
    juce::String comment;
    juce::ValueTree parameters { "Parameters" };

    ProgramFile() = default;
    ProgramFile(const ProgramFile& other);
    ProgramFile& operator=(const ProgramFile& other);
    ~ProgramFile() = default;

    // The template only decides which tree type is looked for under "Data";
    // none of its attributes survive.
    static std::unique_ptr<ProgramFile> createFromXml(const juce::XmlElement& element,
                                                      const ProgramFile* templateProgram);

    // Plain or zlib-compressed XML. Gives none for anything that is not a
    // readable regular file holding a preset document within the size limits.
    static std::unique_ptr<ProgramFile> readFromFile(const juce::File& file,
                                                     const ProgramFile* templateProgram);

    // The same for the bytes of a file already in memory.
    static std::unique_ptr<ProgramFile> readFromBytes(const void* data, size_t size,
                                                      const ProgramFile* templateProgram);

    // Writes through a temporary file that replaces the target only when
    // complete. Throws std::runtime_error("failed to write") on failure, in
    // which case an existing target is left as it was.
    bool writeToFile(const juce::File& file) const;

    // The XML element writeToFile stores.
    std::unique_ptr<juce::XmlElement> createXml() const;

private:
    static std::unique_ptr<ProgramFile> createFromBytes_(const void* data, size_t size,
                                                         const ProgramFile* templateProgram);
};

} // namespace plumo::juce_plugin_template
