#pragma once

#include "processor/PluginProcessor.h"

#include <juce_core/juce_core.h>

namespace plumo::test {

// A temporary folder tree standing in for the user's and the machine's
// folders; deleted at the end of the test.
struct TempFolders
{
    juce::TemporaryFile root{ juce::String(), juce::TemporaryFile::useHiddenFile };
    juce::File base;

    TempFolders()
    {
        base = root.getFile();
        base.createDirectory();
    }
    ~TempFolders() { base.deleteRecursively(); }

    juce_plugin_template::ProcessorPaths paths() const
    {
        juce_plugin_template::ProcessorPaths p;
        p.preferenceFolder = base.getChildFile("prefs");
        p.skinsFolder = base.getChildFile("skins");
        p.factoryPresets = base.getChildFile("factory");
        p.userPresets = base.getChildFile("user");
        return p;
    }
};

} // namespace plumo::test
