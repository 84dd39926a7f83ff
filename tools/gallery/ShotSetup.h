// What every picture tool here starts from: PNG writing, running the message
// loop so the interface settles, and a processor's folders laid in a temporary
// folder so nothing of the user's is read or written.
#pragma once

#include "processor/ProcessorPaths.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace plumo::gallery {

inline bool save(const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out(file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream(image, out);
}

inline void pump(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

// The output folder and skins folder from the command line (relative to the
// working folder) and the processor's other folders in a temporary one, which
// goes when this does; and the pictures written so far.
struct ShotFolders
{
    ShotFolders(const char* outArg, const char* skinsArg)
        : out(juce::File::getCurrentWorkingDirectory().getChildFile(outArg))
    {
        out.createDirectory();
        const auto base = temp.getFile();
        base.createDirectory();
        paths.preferenceFolder = base.getChildFile("prefs");
        paths.skinsFolder = juce::File::getCurrentWorkingDirectory().getChildFile(skinsArg);
        paths.factoryPresets = base.getChildFile("factory");
        paths.userPresets = base.getChildFile("user");
    }

    // Saves a picture in the output folder and says so; ok stays false once a
    // picture could not be saved.
    void write(const juce::Image& image, const juce::String& name)
    {
        const auto file = out.getChildFile(name);
        ok = save(image, file) && ok;
        std::printf("wrote %s\n", file.getFullPathName().toRawUTF8());
    }

    const juce::File out;
    bool ok = true;
    juce::TemporaryFile temp { juce::String(), juce::TemporaryFile::useHiddenFile };
    plumo::juce_plugin_template::ProcessorPaths paths;
};

} // namespace plumo::gallery
