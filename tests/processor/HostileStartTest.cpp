// A start with a hostile file in each place this part of the program reads:
// the preference folder, the impulse-response path of the first preset, the
// skin package. The start, the first paint of every picture and a restore of
// a saved state naming a FIFO all finish within a second, and the rig plays.
#include "processor/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

using namespace plumo;
using namespace plumo::juce_plugin_template;

TEST(HostileStart, FinishesWithinASecondAndPlays)
{
    test::TempFolders temp;
    const auto paths = temp.paths();
    const auto fifo = [](const juce::File& f) {
        f.getParentDirectory().createDirectory();
        return ::mkfifo(f.getFullPathName().toRawUTF8(), 0600) == 0;
    };

    // A first preset whose impulse response is a FIFO.
    const auto irFifo = temp.base.getChildFile("irs/cab.wav");
    ASSERT_TRUE(fifo(irFifo));
    {
        PluginProcessor maker(paths);
        ProgramFile preset;
        maker.getProgram(preset);
        for (auto child : preset.parameters)
            if (child.getProperty("id").toString() == "User_IR_Param")
                child.setProperty("path", irFifo.getFullPathName(), nullptr);
        paths.userPresets.getChildFile("Bass").createDirectory();
        ASSERT_TRUE(preset.writeToFile(paths.userPresets.getChildFile("Bass/First.xml")));
    }
    // Preferences: FIFOs in place of all three files.
    for (const auto* name : { "global.xml", "screen.xml", "cc_map.xml" })
    {
        paths.preferenceFolder.getChildFile(name).deleteFile();
        ASSERT_TRUE(fifo(paths.preferenceFolder.getChildFile(name)));
    }
    // A skin package whose pictures are a FIFO, a JPEG and a damaged PNG.
    const auto skin = paths.skinsFolder.getChildFile("Default");
    skin.getChildFile("Knob").createDirectory();
    skin.getChildFile("SkinPackage.json")
        .replaceWithText(R"({"SkinPackage":{"Name":"Default","ResourceMap":[
            {"ElementId":"Knob","FileNames":["pipe.png","photo.jpg","cut.png"]}]}})");
    ASSERT_TRUE(fifo(skin.getChildFile("Knob/pipe.png")));
    const juce::File fuzz(QUILLON_FUZZ_DIR);
    fuzz.getChildFile("regressions/png/jpeg_header.jpg").copyFileTo(skin.getChildFile("Knob/photo.jpg"));
    fuzz.getChildFile("regressions/png/truncated.png").copyFileTo(skin.getChildFile("Knob/cut.png"));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    PluginProcessor p(paths);
    p.skinManager->changeSkinPackage("Default");
    for (juce::uint32 i = 0; i < 3; ++i)
    {
        juce::Image image;
        SkinResourceHelper::loadImage(image, p.skinManager, { "Knob", i });
        EXPECT_TRUE(image.isNull());
    }
    juce::MemoryBlock state;
    p.getStateInformation(state);
    p.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - start, 1000.0);

    EXPECT_EQ(p.getProgramOperator()->getCurrentProgram().soundInfo.name, "First");
    int irNotices = 0;
    while (const auto notice = p.notices.pop())
        irNotices += notice->title == "Impulse response not loaded" ? 1 : 0;
    EXPECT_GE(irNotices, 1);

    // The rig plays: a tone in, a finite, audible signal out.
    p.setRateAndBufferSizeDetails(48000.0, 256);
    p.prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    double energy = 0.0;
    for (int block = 0; block < 40; ++block)
    {
        for (int i = 0; i < 256; ++i)
        {
            const float s = 0.3f * std::sin(2.0f * 3.14159265f * 110.0f * static_cast<float>(block * 256 + i) / 48000.0f);
            buffer.setSample(0, i, s);
            buffer.setSample(1, i, s);
        }
        p.processBlock(buffer, midi);
        for (int i = 0; i < 256; ++i)
        {
            ASSERT_TRUE(std::isfinite(buffer.getSample(0, i)));
            if (block >= 20)
                energy += buffer.getSample(0, i) * buffer.getSample(0, i);
        }
    }
    p.releaseResources();
    EXPECT_GT(energy / (20 * 256), 1e-6);
}
