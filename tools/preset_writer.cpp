// Writes preset files through the program's own processor and writer.
//
//   quillon_preset_writer <description.txt> <folder>
//
// The description holds one block per preset:
//   file <name>.xml
//   category <text>
//   programmer <text>
//   comment <text>
//   set <parameter id><TAB><value>      (plain value, as the preset stores it)
//   end
// Every preset starts from the processor's default program; the listed values
// replace the defaults, the processor applies the result and the program it
// then holds is written. An unknown id, or a value the processor does not keep
// (out of range, off its step), stops the run.
#include "presets/ProgramFile.h"
#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

using plumo::juce_plugin_template::PluginProcessor;
using plumo::juce_plugin_template::ProcessorPaths;
using plumo::juce_plugin_template::ProgramFile;

namespace {

int fail(const juce::String& message)
{
    std::fprintf(stderr, "%s\n", message.toRawUTF8());
    return 1;
}

struct Entry
{
    juce::String file, category, programmer, comment;
    std::map<juce::String, double> values;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return fail("usage: quillon_preset_writer <description.txt> <folder>");
    juce::ScopedJuceInitialiser_GUI juceInit;

    const juce::File description(juce::File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    const juce::File folder(juce::File::getCurrentWorkingDirectory().getChildFile(argv[2]));
    if (!folder.createDirectory())
        return fail("cannot create " + folder.getFullPathName());

    std::vector<Entry> entries;
    Entry current;
    juce::StringArray lines;
    lines.addLines(description.loadFileAsString());
    for (const auto& line : lines)
    {
        const auto key = line.upToFirstOccurrenceOf(" ", false, false);
        const auto rest = line.fromFirstOccurrenceOf(" ", false, false);
        if (key == "file")
            current.file = rest;
        else if (key == "category")
            current.category = rest;
        else if (key == "programmer")
            current.programmer = rest;
        else if (key == "comment")
            current.comment = rest;
        else if (key == "set")
            current.values[rest.upToFirstOccurrenceOf("\t", false, false)] =
                rest.fromFirstOccurrenceOf("\t", false, false).getDoubleValue();
        else if (key == "end")
        {
            entries.push_back(current);
            current = Entry();
        }
        else if (line.trim().isNotEmpty())
            return fail("cannot read line: " + line);
    }

    // A processor of its own, with folders that hold nothing.
    const auto scratch = juce::File::createTempFile("quillon-preset-writer");
    scratch.createDirectory();
    ProcessorPaths paths;
    paths.preferenceFolder = scratch.getChildFile("prefs");
    paths.skinsFolder = scratch.getChildFile("skins");
    paths.factoryPresets = scratch.getChildFile("factory");
    paths.userPresets = scratch.getChildFile("user");
    int status = 0;
    {
        PluginProcessor processor(paths);
        ProgramFile defaults;
        processor.getDefaultProgram(defaults);

        for (const auto& entry : entries)
        {
            ProgramFile program(defaults);
            auto remaining = entry.values;
            for (auto param : program.parameters)
            {
                const auto id = param.getProperty("id").toString();
                if (auto it = remaining.find(id); it != remaining.end())
                {
                    param.setProperty("value", it->second, nullptr);
                    remaining.erase(it);
                }
            }
            if (!remaining.empty())
            {
                status = fail(entry.file + ": no parameter " + remaining.begin()->first);
                break;
            }
            if (!processor.setProgram(program))
            {
                status = fail(entry.file + ": the processor refused the program");
                break;
            }
            ProgramFile applied;
            processor.getProgram(applied);
            for (const auto& param : applied.parameters)
            {
                const auto id = param.getProperty("id").toString();
                const auto it = entry.values.find(id);
                const double value = param.getProperty("value");
                if (it != entry.values.end() && std::abs(value - it->second) > 1e-4 * (1.0 + std::abs(it->second)))
                    status = fail(entry.file + ": " + id + " " + juce::String(it->second) + " became " +
                                  juce::String(value));
            }
            if (status != 0)
                break;
            applied.category = entry.category;
            applied.programmer = entry.programmer;
            applied.comment = entry.comment;
            try
            {
                applied.writeToFile(folder.getChildFile(entry.file));
            }
            catch (const std::exception&)
            {
                status = fail(entry.file + ": cannot write it");
                break;
            }
        }
    }
    scratch.deleteRecursively();
    return status;
}
