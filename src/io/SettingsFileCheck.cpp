/*
 * Decides whether a settings file may stay where the framework will look for it. check reads it
 * within a byte limit, parses it and tests its root tag, and renames whatever fails to a sibling
 * name; inTheWay is the outcome when that rename fails too.
 */
#include "io/SettingsFileCheck.h"

#include "io/XmlReader.h"
#include "presets/BoundedFileReader.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>

namespace plumo::juce_plugin_template {

juce::File SettingsFileCheck::setAsideFile(const juce::File& file)
{
    return file.getSiblingFile(file.getFileName() + ".unreadable");
}

SettingsFileCheck::Outcome SettingsFileCheck::check(const juce::File& file)
{
    struct stat info {};
    // lstat does not follow links, so even a dangling symbolic link counts as present and goes
    // through the checks.
    if (::lstat(file.getFullPathName().toRawUTF8(), &info) != 0)
        return Outcome::missing;

    bool acceptable = false;
    juce::MemoryBlock bytes;
    if (BoundedFileReader::readBytes(file, maxBytes, bytes))
    {
        const auto* text = static_cast<const char*>(bytes.getData());
        // Each reference starts with '&', so counting that byte may overcount, as in a comment,
        // but cannot undercount.
        const auto references = std::count(text, text + bytes.getSize(), '&');
        XmlReader::Limits limits;
        limits.maxBytes = maxBytes;
        limits.maxDepth = 16;
        const auto document = XmlReader::parse(bytes.getData(), bytes.getSize(), limits);
        acceptable = references <= maxEntityReferences && document.element != nullptr
                     && document.element->hasTagName("PROPERTIES");
    }
    if (acceptable)
        return Outcome::accepted;

    // rename() moves whatever it is (a FIFO too) without opening it.
    const auto aside = setAsideFile(file);
    if (std::rename(file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) == 0)
        return Outcome::setAside;
    return Outcome::inTheWay;
}

} // namespace plumo::juce_plugin_template
