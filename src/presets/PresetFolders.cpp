/*
 * Works out the factory, user and settings folders, either from the processor's paths or below one
 * base folder. It only builds paths and creates nothing.
 */
#include "presets/PresetFolders.h"

#include "processor/ProcessorPaths.h"

namespace plumo::juce_plugin_template {

PresetFolders PresetFolders::from(const ProcessorPaths& paths)
{
    PresetFolders folders;
    folders.factoryRoot = paths.factoryPresets;
    folders.userRoot = paths.userPresets;
    // Settings sit beside the user presets, not inside them, so the scan never takes them for a
    // bank.
    folders.settings = paths.userPresets.getSiblingFile("Settings");
    return folders;
}

PresetFolders PresetFolders::standard()
{
    return from(ProcessorPaths::defaults());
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
