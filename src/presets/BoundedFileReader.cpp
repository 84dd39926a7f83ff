#include "presets/BoundedFileReader.h"

#include <cstring>
#include <sys/stat.h>

namespace plumo::juce_plugin_template {

bool BoundedFileReader::isRegularFile(const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return false;

    struct stat info {};
    if (::stat(file.getFullPathName().toRawUTF8(), &info) != 0)
        return false;
    return S_ISREG(info.st_mode);
}

bool BoundedFileReader::readBytes(const juce::File& file, size_t maxBytes, juce::MemoryBlock& out)
{
    out.reset();
    if (!isRegularFile(file))
        return false;

    const auto size = file.getSize();
    if (size < 0 || static_cast<juce::uint64>(size) > maxBytes)
        return false;

    juce::FileInputStream in(file);
    if (in.failedToOpen())
        return false;

    // Read at most one byte past the cap, in case the file grew after the size check.
    const auto read = in.readIntoMemoryBlock(out, static_cast<::ssize_t>(maxBytes) + 1);
    if (in.getStatus().failed())
        return false;
    return read <= maxBytes;
}

bool BoundedFileReader::decodeUtf8(const void* data, size_t size, juce::String& out)
{
    out.clear();
    if (size == 0)
        return true;
    if (data == nullptr || size > static_cast<size_t>(std::numeric_limits<int>::max()))
        return false;

    auto* bytes = static_cast<const char*>(data);
    if (std::memchr(bytes, 0, size) != nullptr)
        return false;
    if (!juce::CharPointer_UTF8::isValidString(bytes, static_cast<int>(size)))
        return false;

    if (size >= 3 && static_cast<unsigned char>(bytes[0]) == 0xef
        && static_cast<unsigned char>(bytes[1]) == 0xbb && static_cast<unsigned char>(bytes[2]) == 0xbf)
    {
        bytes += 3;
        size -= 3;
    }
    out = juce::String::fromUTF8(bytes, static_cast<int>(size));
    return true;
}

} // namespace plumo::juce_plugin_template
