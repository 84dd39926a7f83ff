#include "processor/PreferenceFiles.h"

#include "presets/BoundedFileReader.h"

#include <cerrno>
#include <sys/stat.h>

namespace plumo::juce_plugin_template {

bool PreferenceFiles::keepCopyOfUnreadable(const juce::File& file, juce::File* copyMade)
{
    struct stat info {};
    if (::lstat(file.getFullPathName().toRawUTF8(), &info) != 0)
        return errno == ENOENT;

    // The copy is read with the same care as any outside file: only a
    // regular file, never more than the cap, so it can neither block nor
    // take unbounded time.
    juce::MemoryBlock bytes;
    if (!BoundedFileReader::readBytes(file, maxCopyBytes, bytes))
        return false;

    auto copy = file.getSiblingFile(file.getFileName() + ".unreadable");
    if (copy.exists())
        copy = copy.getNonexistentSibling(false);
    const bool written = bytes.isEmpty() ? copy.create().wasOk()
                                         : copy.replaceWithData(bytes.getData(), bytes.getSize());
    if (!written || copy.getSize() != static_cast<juce::int64>(bytes.getSize()))
    {
        copy.deleteFile();
        return false;
    }
    if (copyMade != nullptr)
        *copyMade = copy;
    return true;
}

} // namespace plumo::juce_plugin_template
