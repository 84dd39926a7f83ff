/*
 * Loads a file from disk into memory and turns bytes into text, with each step returning false as
 * soon as a check fails. The path is checked first, then the opened descriptor, so the type and
 * size that count belong to the file really being read. Reading and decoding are separate calls
 * that share no state, and a caller may use the output only after a true result.
 */
#include "presets/BoundedFileReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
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

    // Opened without waiting (a FIFO swapped in after the check would
    // otherwise block the open), then checked again on the descriptor.
    const int fd = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Closes the descriptor on each return below, whether the size check fails, a read fails or
    // the read succeeds.
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{ fd };

    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0
        || static_cast<juce::uint64>(info.st_size) > maxBytes)
        return false;

    // A file that grew since the size check is read on, but never more than
    // one byte past the cap.
    out.setSize(static_cast<size_t>(info.st_size) + 1);
    size_t done = 0;
    for (;;)
    {
        if (done == out.getSize())
        {
            if (done > maxBytes)
                break;
            // With maxBytes 100 and a file that was 60 bytes, the buffer goes from 61 to 101;
            // filling all 101 proves the file too large.
            out.setSize(std::min(maxBytes + 1, done * 2));
        }
        const auto n = ::read(fd, static_cast<char*>(out.getData()) + done, out.getSize() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            out.reset();
            return false;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    out.setSize(done);
    return done <= maxBytes;
}

bool BoundedFileReader::decodeUtf8(const void* data, size_t size, juce::String& out)
{
    out.clear();
    if (size == 0)
        return true;
    if (data == nullptr || size > static_cast<size_t>(std::numeric_limits<int>::max()))
        return false;

    auto* bytes = static_cast<const char*>(data);
    // JUCE strings end at the first NUL, so one inside the data would cut the text short.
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
