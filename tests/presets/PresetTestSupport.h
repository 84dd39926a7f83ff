#pragma once

#include "presets/ProgramFile.h"
#include "processor/IProgramIO.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace quillon_test {

using plumo::juce_plugin_template::IProgramIO;
using plumo::juce_plugin_template::ProgramFile;

// A folder below the system's temporary folder, removed with everything in it.
class TempFolder
{
public:
    // Named uniquely: ctest runs tests in parallel processes, and a name that
    // is only checked for existence could be taken by two of them at once.
    TempFolder()
        : folder(juce::File::getSpecialLocation(juce::File::tempDirectory)
                     .getChildFile("quillon-presets-test-" + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }
    ~TempFolder() { folder.deleteRecursively(); }

    const juce::File& get() const { return folder; }
    juce::File operator[](const char* relativePath) const { return folder.getChildFile(relativePath); }

private:
    juce::File folder;
};

// A program with one parameter entry per value.
inline ProgramFile makeProgram(std::vector<double> values = { 0.5 }, juce::String category = {})
{
    ProgramFile program;
    program.category = category;
    for (size_t i = 0; i < values.size(); ++i)
    {
        juce::ValueTree param("PARAM");
        param.setProperty("id", "P" + juce::String(static_cast<int>(i)), nullptr);
        param.setProperty("value", values[i], nullptr);
        program.parameters.appendChild(param, nullptr);
    }
    return program;
}

inline void writeProgram(const juce::File& file, const ProgramFile& program)
{
    file.getParentDirectory().createDirectory();
    program.writeToFile(file);
}

inline void writeText(const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText(text, false, false, nullptr);
}

inline void writeBytes(const juce::File& file, const void* data, size_t size)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithData(data, size);
}

inline std::string readAll(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return block.toString().toStdString();
}

// The processor's program interface as far as the preset side sees it:
// validation as the processor does it; setProgram refuses an invalid tree or a
// version other than 0 without applying or announcing anything.
class FakeProgramIO : public IProgramIO
{
public:
    bool checkProgram(const ProgramFile& file) override
    {
        return file.vendor == "Quillon" && file.product == "PluginSuite" && file.parameters.isValid()
               && file.version == 0;
    }

    void getProgram(ProgramFile& file) override
    {
        file.version = 0;
        file.parameters = applied.parameters.createCopy();
    }

    bool setProgram(const ProgramFile& file) override
    {
        ++setCalls;
        if (!file.parameters.isValid() || file.version != 0 || refuseAll)
            return false;
        applied = file;
        listeners.call([](Listener& l) { l.onSetProgram(); });
        return true;
    }

    void getDefaultProgram(ProgramFile& file) override { file = makeProgram({ 0.25 }); }

    int numListeners() const { return listeners.size(); }

    ProgramFile applied;
    int setCalls = 0;
    bool refuseAll = false;
};

} // namespace quillon_test
