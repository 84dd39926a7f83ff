#pragma once

#include <juce_core/juce_core.h>

namespace plumo::juce_plugin_template {

struct ProcessorPaths;

// Where the library looks for presets and keeps its lists. The program uses
// standard(); tests hand in temporary folders.
struct PresetFolders
{
    juce::File factoryRoot;   // shared, read-only presets installed with the program
    juce::File userRoot;      // the user's presets; its child "User" is the save bank
    juce::File settings;      // "Favorite.json" and "ProgramChange.json"

    // The processor's preset folders; the settings folder lies beside the user root.
    static PresetFolders from(const ProcessorPaths& paths);

    // Factory presets in the data folder installed with the program, user
    // presets and settings under the user's documents folder.
    static PresetFolders standard();

    // Folders of the same layout below one base folder (factory/, user/, settings/).
    static PresetFolders under(const juce::File& base);
};

} // namespace plumo::juce_plugin_template
