/*
 * Turns presets into XML documents and back. Incoming bytes are checked for size, parsed as plain
 * XML and, if that yields no preset, tried again as a zlib stream; both attempts end in
 * createFromXml, which accepts only the expected root type. Writing builds the same tree layout
 * from the members and stores it uncompressed. A failed read gives a null pointer, a failed write
 * throws.
 */
#include "presets/ProgramFile.h"

#include "io/OutsideValues.h"
#include "io/XmlReader.h"
#include "presets/BoundedFileReader.h"

#include <stdexcept>

namespace plumo::juce_plugin_template {

// These strings are the names found in stored documents. Under a changed root name createFromXml
// rejects existing files; under a changed attribute name it silently finds no value.
const juce::Identifier ProgramFile::typeRoot { "Quillon_PluginSuite_Preset" };
const juce::Identifier ProgramFile::typeAttribute { "Attribute" };
const juce::Identifier ProgramFile::typeData { "Data" };
const juce::Identifier ProgramFile::propertyIdVendor { "vendor" };
const juce::Identifier ProgramFile::propertyIdProduct { "product" };
const juce::Identifier ProgramFile::propertyIdVersion { "version" };
const juce::Identifier ProgramFile::propertyIdCategory { "category" };
const juce::Identifier ProgramFile::propertyIdProgrammer { "programmer" };
const juce::Identifier ProgramFile::propertyIdComment { "comment" };

// A ValueTree is a reference-counted handle, so a memberwise copy would leave both programs
// editing one parameter tree. Declaring the copy operations also suppresses the implicit moves:
// std::move on a ProgramFile still copies deeply.
ProgramFile::ProgramFile(const ProgramFile& other)
    : vendor(other.vendor),
      product(other.product),
      version(other.version),
      category(other.category),
      programmer(other.programmer),
      comment(other.comment),
      parameters(other.parameters.createCopy())
{
}

ProgramFile& ProgramFile::operator=(const ProgramFile& other)
{
    if (this != &other)
    {
        vendor = other.vendor;
        product = other.product;
        version = other.version;
        category = other.category;
        programmer = other.programmer;
        comment = other.comment;
        parameters = other.parameters.createCopy();
    }
    return *this;
}

std::unique_ptr<ProgramFile> ProgramFile::createFromXml(const juce::XmlElement& element,
                                                        const ProgramFile* templateProgram)
{
    auto result = templateProgram != nullptr ? std::make_unique<ProgramFile>(*templateProgram)
                                             : std::make_unique<ProgramFile>();

    const auto root = juce::ValueTree::fromXml(element);
    if (!root.isValid() || root.getType() != typeRoot)
        return nullptr;

    const auto attributes = root.getChildWithName(typeAttribute);
    // A missing node or property reads as empty text, so neither the template's vendor nor the
    // default one survives a document without it.
    result->vendor = attributes.getProperty(propertyIdVendor).toString();
    result->product = attributes.getProperty(propertyIdProduct).toString();
    result->version = OutsideValues::version(attributes.getProperty(propertyIdVersion));
    result->category = attributes.getProperty(propertyIdCategory).toString();
    result->programmer = attributes.getProperty(propertyIdProgrammer).toString();
    result->comment = attributes.getProperty(propertyIdComment).toString();

    // The type must be taken before the next line replaces the tree. If "Data" has no child of
    // that type, parameters becomes an invalid tree and the program is still returned.
    const auto parameterType = result->parameters.getType();
    result->parameters = root.getChildWithName(typeData).getChildWithName(parameterType);
    return result;
}

std::unique_ptr<ProgramFile> ProgramFile::createFromBytes_(const void* data, size_t size,
                                                           const ProgramFile* templateProgram)
{
    XmlReader::Limits limits;
    limits.maxBytes = maxDecompressedSize;
    if (const auto document = XmlReader::parse(data, size, limits); document.element != nullptr)
        return createFromXml(*document.element, templateProgram);
    return nullptr;
}

std::unique_ptr<ProgramFile> ProgramFile::readFromFile(const juce::File& file,
                                                       const ProgramFile* templateProgram)
{
    juce::MemoryBlock bytes;
    if (!BoundedFileReader::readBytes(file, maxFileSize, bytes))
        return nullptr;
    return readFromBytes(bytes.getData(), bytes.getSize(), templateProgram);
}

std::unique_ptr<ProgramFile> ProgramFile::readFromBytes(const void* data, size_t size,
                                                        const ProgramFile* templateProgram)
{
    if (size > maxFileSize)
        return nullptr;
    if (auto program = createFromBytes_(data, size, templateProgram))
        return program;

    // Not a plain document: try it as a zlib stream, never inflating past the cap.
    juce::GZIPDecompressorInputStream inflater(
        new juce::MemoryInputStream(data, size, false), true, juce::GZIPDecompressorInputStream::zlibFormat);
    juce::MemoryBlock inflated;
    // Asking for one byte beyond the cap tells an oversized stream from one that just fits:
    // 4194304 inflated bytes are accepted, 4194305 are refused.
    const auto inflatedSize = inflater.readIntoMemoryBlock(
        inflated, static_cast<::ssize_t>(maxDecompressedSize) + 1);
    if (inflatedSize == 0 || inflatedSize > maxDecompressedSize)
        return nullptr;
    return createFromBytes_(inflated.getData(), inflated.getSize(), templateProgram);
}

std::unique_ptr<juce::XmlElement> ProgramFile::createXml() const
{
    juce::ValueTree attributes(typeAttribute);
    attributes.setProperty(propertyIdVendor, vendor, nullptr);
    attributes.setProperty(propertyIdProduct, product, nullptr);
    attributes.setProperty(propertyIdVersion, version, nullptr);
    attributes.setProperty(propertyIdCategory, category, nullptr);
    attributes.setProperty(propertyIdProgrammer, programmer, nullptr);
    attributes.setProperty(propertyIdComment, comment, nullptr);

    juce::ValueTree data(typeData);
    // An invalid tree, which createFromXml can leave behind, is omitted and "Data" stays empty.
    // The copy is needed because a ValueTree node has only one parent, and the member must not
    // become part of the document.
    if (parameters.isValid())
        data.appendChild(parameters.createCopy(), nullptr);

    juce::ValueTree root(typeRoot);
    root.appendChild(attributes, nullptr);
    root.appendChild(data, nullptr);
    return root.createXml();
}

bool ProgramFile::writeToFile(const juce::File& file) const
{
    // A folder in the way is never replaced by a file.
    if (file.getFullPathName().isEmpty() || file.isDirectory())
        throw std::runtime_error("failed to write");

    const auto xml = createXml();
    if (xml == nullptr || !xml->writeTo(file, {}))
        throw std::runtime_error("failed to write");
    return true;
}

} // namespace plumo::juce_plugin_template
