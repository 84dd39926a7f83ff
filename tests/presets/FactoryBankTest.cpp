// The factory bank shipped in data/Presets, read the way the program reads it:
// a processor whose factory root is a copy of the bank.
#include "PresetTestSupport.h"
#include "presets/ProgramOperator.h"
#include "processor/PluginProcessor.h"

#include "dsp/host/DspProcessor.h"
#include "dsp/host/StompBoxConst.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace quillon_test;
using plumo::juce_plugin_template::PluginProcessor;
using plumo::juce_plugin_template::ProcessorPaths;
using plumo::juce_plugin_template::ProgramOperator;
using plumo::juce_plugin_template::SoundInfo;
using plumo::quillon_plugin::DspProcessor;

namespace {

const juce::File sourceBank{ QUILLON_FACTORY_PRESETS };

// Each test gets its own processor over a copy of the bank, and its dialogs end up in vectors
// instead of on screen. temp is declared before processor, so the folder object outlives the
// processor that uses it.
struct FactoryBankTest : ::testing::Test
{
    TempFolder temp;
    std::unique_ptr<PluginProcessor> processor;
    std::vector<juce::String> alerts;
    std::vector<ProgramOperator::CommandBox> boxes;

    void SetUp() override
    {
        // A fatal failure here makes the test framework skip the test body, which would otherwise
        // use a null processor.
        ASSERT_TRUE(sourceBank.isDirectory()) << sourceBank.getFullPathName();
        ASSERT_TRUE(sourceBank.copyDirectoryTo(temp["factory"]));
        // All four paths point into the temporary folder, so settings and presets of the machine
        // cannot influence a test, and each test begins as a first start.
        ProcessorPaths paths;
        paths.preferenceFolder = temp["prefs"];
        paths.skinsFolder = temp["skins"];
        paths.factoryPresets = temp["factory"];
        paths.userPresets = temp["user"];
        processor = std::make_unique<PluginProcessor>(paths);
        auto& op = programOperator();
        op.setAlertPresenter([this](const juce::String& title, const juce::String&) { alerts.push_back(title); });
        op.setMessagePresenter([this](const ProgramOperator::CommandBox& box) { boxes.push_back(box); });
        // Answers yes at once, so a delete question that should not be asked would be recorded and
        // the deletion could go ahead.
        op.setConfirmPresenter([this](const ProgramOperator::CommandBox& box, std::function<void(bool)> answer) {
            boxes.push_back(box);
            answer(true);
        });
    }

    ProgramOperator& programOperator() { return *processor->getProgramOperator(); }

    SoundInfo entry(int number)
    {
        SoundInfo info;
        programOperator().getDatasource().getSoundInfo(number, info);
        return info;
    }

    // Reads the value the processor holds after a load, not the one in the file. Rounding matters:
    // a 3 held as 2.9999 would be cut to 2 by a plain cast.
    int value(unsigned index) const
    {
        return static_cast<int>(std::lround(processor->dspProcessor->getProgramParameter(index)));
    }
};

// Every preset is a factory preset that the processor loads, the categories
// are the ten of the bank, and together the presets play every amplifier,
// every built-in cabinet and every pedal model.
TEST_F(FactoryBankTest, EveryPresetLoadsAndEveryModelIsPlayed)
{
    auto& library = programOperator().getDatasource();
    // A lower bound, so presets can be added without a change here.
    ASSERT_GE(library.getNumSounds(), 40);
    std::set<std::string> categories;
    for (int c = 0; c < library.getNumCategories(); ++c)
        categories.insert(library.getCategoryName(c));
    EXPECT_EQ(categories, (std::set<std::string>{ "Ambient", "Clean DI", "Envelope", "Fuzz", "Metal", "Modern",
                                                   "Octave and Synth", "Rock", "Slap and Funk", "Vintage" }));

    std::set<int> amplifiers, cabinets, pedals;
    for (int n = 0; n < library.getNumSounds(); ++n)
    {
        const auto info = entry(n);
        SCOPED_TRACE(info.name);
        EXPECT_FALSE(info.editable);
        EXPECT_FALSE(info.comment.empty());
        programOperator().loadToCurrentProgram(n);
        // alerts is never cleared, so it stays empty only if no preset so far has raised one.
        ASSERT_TRUE(alerts.empty());
        ASSERT_EQ(programOperator().getCurrentSoundIndex(), n);

        EXPECT_EQ(value(DspProcessor::kPreampOn), 1);
        EXPECT_EQ(value(DspProcessor::kCabinetOn), 1);
        EXPECT_EQ(value(DspProcessor::kAllPedalsOn), 1);
        amplifiers.insert(value(DspProcessor::kPreampType));
        cabinets.insert(value(DspProcessor::kCabinetType));
        // Each slot takes kParamsPerSlot consecutive parameters, the model first and its on switch
        // second; slot 2 starts at kFirstPedal + 2 * kParamsPerSlot. A pedal that is present but
        // switched off counts neither as played nor towards kNumberOfPedals.
        int board = 0;
        for (unsigned slot = 0; slot < plumo::StompBoxConst::kNumSlots; ++slot)
        {
            const unsigned first = DspProcessor::kFirstPedal + slot * plumo::StompBoxConst::kParamsPerSlot;
            if (value(first) != plumo::StompBoxConst::kBypass && value(first + 1) == 1)
            {
                pedals.insert(value(first));
                ++board;
            }
        }
        EXPECT_EQ(value(DspProcessor::kNumberOfPedals), board);
    }
    EXPECT_EQ(amplifiers, (std::set<int>{ 0, 1, 2 }));
    std::set<int> builtInCabinets;
    for (int type = 0; type <= 19; ++type)
        if (type != 13) // 13 plays the user's impulse response
            builtInCabinets.insert(type);
    // Types 0 to 19 without 13 make 19 cabinets. The sets must be equal, so a preset that used 13
    // would fail as well.
    EXPECT_EQ(cabinets, builtInCabinets);
    std::set<int> pedalModels;
    // A raised kMaxType makes the comparison fail until a preset plays the new model.
    for (int type = 1; type <= plumo::StompBoxConst::kMaxType; ++type)
        pedalModels.insert(type);
    EXPECT_EQ(pedals, pedalModels);
}

// The first start plays library entry 0, the first factory preset.
TEST_F(FactoryBankTest, FirstStartLoadsTheFirstFactoryPreset)
{
    // The test itself loads nothing, so entry 0 must have been chosen while the processor was
    // constructed.
    EXPECT_EQ(programOperator().getCurrentSoundIndex(), 0);
    const auto path = juce::File(juce::String(programOperator().getCurrentProgram().soundInfo.path));
    EXPECT_TRUE(path.isAChildOf(temp["factory"])) << path.getFullPathName();
}

// Factory presets can be neither deleted nor edited: no question is asked and
// every file stays as it was.
TEST_F(FactoryBankTest, FactoryPresetsAreReadOnly)
{
    auto& op = programOperator();
    for (int n : { 0, op.getDatasource().getNumSounds() - 1 })
    {
        const auto info = entry(n);
        SCOPED_TRACE(info.name);
        const juce::File file(juce::String(info.path));
        const auto before = readAll(file);
        EXPECT_FALSE(op.checkEditableProgram(n));

        op.openDeleteDialog(n);
        EXPECT_TRUE(file.existsAsFile());

        // Name and comment change together: an accepted edit would have to produce a file under
        // the new name, so both the old text and the absence of that file are checked.
        auto edited = info;
        edited.name += " edited";
        edited.comment = "changed";
        bool done = false;
        op.editProgram(edited, [&] { done = true; });
        EXPECT_FALSE(done);
        EXPECT_EQ(readAll(file), before);
        EXPECT_FALSE(file.getSiblingFile(juce::String(edited.name) + ".xml").exists());
    }
    EXPECT_EQ(boxes.size(), 2u); // the two refused edits are reported; no delete question was asked
    for (const auto& box : boxes)
        EXPECT_EQ(box.title, "File edit failed");
}

} // namespace
