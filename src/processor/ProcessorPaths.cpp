/*
 * Works out the program's folders from two sources: the position of the running binary gives the
 * installed data folder, and the platform's per-user folders give the preference and user preset
 * locations. defaults() combines both and only builds paths, creating no folder.
 */
#include "processor/ProcessorPaths.h"

namespace plumo::juce_plugin_template {

juce::File ProcessorPaths::installedDataFolder()
{
    const auto exe = juce::File::getSpecialLocation(juce::File::currentExecutableFile);
    // <prefix>/bin/program -> <prefix>/share/Quillon/Quillon Plugin Suite
    const auto installed = exe.getParentDirectory().getSiblingFile("share").getChildFile("Quillon").getChildFile(
        "Quillon Plugin Suite");
    // Only this candidate is tested on disk; the fallback below is returned whether or not it
    // exists, so a caller can receive a folder that is absent.
    if (installed.isDirectory())
        return installed;
    // Build tree: the data folder lies beside the program.
    return exe.getParentDirectory().getChildFile("share").getChildFile("Quillon").getChildFile("Quillon Plugin Suite");
}

ProcessorPaths ProcessorPaths::defaults()
{
    ProcessorPaths p;
    p.preferenceFolder = juce::File::getSpecialLocation(juce::File::userApplicationDataDirectory)
                             .getChildFile("Quillon")
                             .getChildFile("Quillon Plugin Suite");
    const auto data = installedDataFolder();
    p.skinsFolder = data.getChildFile("Skins");
    p.factoryPresets = data.getChildFile("Presets");
    p.userPresets = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
                        .getChildFile("Quillon")
                        .getChildFile("Quillon Plugin Suite")
                        .getChildFile("Presets");
    return p;
}

} // namespace plumo::juce_plugin_template
