#pragma once

#include <juce_core/juce_core.h>

namespace plumo::juce_plugin_template {

// The folders the processor reads and writes. One place, so that tests point
// everything at a temporary folder.
struct ProcessorPaths
{
    juce::File preferenceFolder; // global.xml, screen.xml, cc_map.xml
    juce::File skinsFolder;      // one sub-folder per skin package
    juce::File factoryPresets;   // machine-wide preset banks
    juce::File userPresets;      // the user's preset banks

    // The folders of this installation: the user's configuration folder and
    // documents, and the data folder installed beside the program.
    static ProcessorPaths defaults();
    // The data folder installed with the program (or laid out beside it in
    // the build tree).
    static juce::File installedDataFolder();
};

} // namespace plumo::juce_plugin_template
