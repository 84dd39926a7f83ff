#include "presets/PresetFolders.h"

namespace plumo::juce_plugin_template {

PresetFolders PresetFolders::standard()
{
    const auto executableFolder =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory();
    const auto documents = juce::File::getSpecialLocation(juce::File::userDocumentsDirectory)
                               .getChildFile("Quillon")
                               .getChildFile("Quillon Plugin Suite");

    PresetFolders folders;
    folders.factoryRoot = executableFolder.getParentDirectory()
                              .getChildFile("share")
                              .getChildFile("Quillon")
                              .getChildFile("Quillon Plugin Suite")
                              .getChildFile("Presets");
    folders.userRoot = documents.getChildFile("Presets");
    folders.settings = documents.getChildFile("Settings");
    return folders;
}

PresetFolders PresetFolders::under(const juce::File& base)
{
    PresetFolders folders;
    folders.factoryRoot = base.getChildFile("factory");
    folders.userRoot = base.getChildFile("user");
    folders.settings = base.getChildFile("settings");
    return folders;
}

} // namespace plumo::juce_plugin_template
