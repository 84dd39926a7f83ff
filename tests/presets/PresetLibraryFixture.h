#pragma once

#include "presets/ProgramOperator.h"

#include "PresetTestSupport.h"
#include "presets/BrowserDatasource.h"
#include "presets/PresetFolders.h"

#include <memory>

namespace quillon_test {

using plumo::juce_plugin_template::BrowserDatasource;
using plumo::juce_plugin_template::PresetFolders;
using plumo::juce_plugin_template::SoundInfo;

// One tree of preset folders that shows the library's rules:
//
//   factory/a/      A.xml (BASS), a1.xml (no category), b.xml (bass),
//                   Foreign.xml (other vendor), OtherProduct.xml, Version1.xml, Broken.xml, folder.xml/,
//                   deep/Deep.xml (two levels down)
//   factory/B/      Zed.xml (Drive)
//   factory/User/   f.xml (drum)         an ordinary, non-editable bank
//   factory/Loose.xml                    directly in the root
//   user/Live/                           an empty bank
//   user/User/      Mine.xml (Drive)
//
// Numbers after a scan: 0 A, 1 a1, 2 b, 3 Zed, 4 f, 5 Mine.
struct PresetTree
{
    TempFolder temp;
    PresetFolders folders = PresetFolders::under(temp.get());
    FakeProgramIO io;

    PresetTree()
    {
        const auto& f = folders.factoryRoot;
        writeProgram(f.getChildFile("a/A.xml"), makeProgram({ 1 }, "BASS"));
        writeProgram(f.getChildFile("a/a1.xml"), makeProgram({ 2 }));
        writeProgram(f.getChildFile("a/b.xml"), makeProgram({ 3 }, "bass"));
        auto foreign = makeProgram({ 4 }, "Foreign");
        foreign.vendor = "Other";
        writeProgram(f.getChildFile("a/Foreign.xml"), foreign);
        auto otherProduct = makeProgram({ 4 }, "Foreign");
        otherProduct.product = "OtherSuite";
        writeProgram(f.getChildFile("a/OtherProduct.xml"), otherProduct);
        auto future = makeProgram({ 5 }, "Future");
        future.version = 1;
        writeProgram(f.getChildFile("a/Version1.xml"), future);
        writeText(f.getChildFile("a/Broken.xml"), "<Quillon_PluginSuite_Preset><Attribute vendor=\"Quil");
        f.getChildFile("a/folder.xml").createDirectory();
        writeProgram(f.getChildFile("a/deep/Deep.xml"), makeProgram({ 6 }, "Deep"));
        writeProgram(f.getChildFile("B/Zed.xml"), makeProgram({ 7 }, "Drive"));
        writeProgram(f.getChildFile("User/f.xml"), makeProgram({ 8 }, "drum"));
        writeProgram(f.getChildFile("Loose.xml"), makeProgram({ 9 }, "Loose"));
        folders.userRoot.getChildFile("Live").createDirectory();
        writeProgram(folders.userRoot.getChildFile("User/Mine.xml"), makeProgram({ 10 }, "Drive"));
    }

    std::unique_ptr<BrowserDatasource> openLibrary()
    {
        auto library = std::make_unique<BrowserDatasource>(io, folders);
        library->reloadMaster_();
        library->reloadRefs_();
        return library;
    }

    juce::File factory(const char* path) const { return folders.factoryRoot.getChildFile(path); }
    juce::File user(const char* path) const { return folders.userRoot.getChildFile(path); }
    juce::File favoritesFile() const { return folders.settings.getChildFile("Favorite.json"); }
    juce::File programChangeFile() const { return folders.settings.getChildFile("ProgramChange.json"); }
};

inline int numberOf(BrowserDatasource& library, const juce::File& file)
{
    int number = -1;
    library.findSoundInfo(file.getFullPathName().toStdString(), number);
    return number;
}


// Records every notice of a program operator in order.
struct OperatorEventRecorder : plumo::juce_plugin_template::ProgramOperator::Listener
{
    void onCurrentProgramSaved() override { events.push_back("saved"); }
    void onCurrentProgramLoaded() override { events.push_back("loaded"); }
    void onCurrentProgramModified() override { events.push_back("modified"); }
    void onBrowserDataSourceReloaded() override { events.push_back("reloaded"); }
    void onBrowserDataSourceChanged() override { events.push_back("changed"); }
    void onFilterStateChanged() override { events.push_back("filter"); }

    std::vector<std::string> events;
};

} // namespace quillon_test
