/*
 * Drives a complete PluginProcessor through its program interface: reading, checking and applying
 * programs, the output fade around a load, the impulse response a program names, and a preset
 * library with program change and saved state. Each test makes its own TempFolders and builds its
 * processors on those paths. Programs mostly come from getProgram, have one property changed and
 * go back through setProgram. The result is read from the DSP's own parameters, where index 466
 * follows the gate intensity, because host parameters catch up only when the message loop runs.
 */
#include "processor/ProcessorTestSupport.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace plumo;
using namespace plumo::juce_plugin_template;

namespace {

// getValue gives the normalised 0 to 1 value; converting it to the parameter's own range makes it
// comparable with the value stored in a program.
float plain(juce::RangedAudioParameter* p) { return p->convertFrom0to1(p->getValue()); }

// Runs the message loop on the calling thread, which must be the message thread, so that pending
// timers and asynchronous calls are delivered before a test checks their effect.
void pump(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

// A preset of this product: the processor's present program with the gate
// intensity set to a given value.
ProgramFile presetWithGate(PluginProcessor& p, double gate)
{
    ProgramFile file;
    p.getProgram(file);
    // child is a handle to the node inside file, so the loop edits the program although it
    // iterates by value. If no entry has this id, the program comes back unchanged.
    for (auto child : file.parameters)
        if (child.getProperty("id").toString() == "_NoiseGate_Intensity")
            child.setProperty("value", gate, nullptr);
    return file;
}

void writeWav(const juce::File& file, double rate, int frames)
{
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so an old one has to go first.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // Once created, the writer owns the stream. Its destruction on return completes the file, so
    // callers can load it at once.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        wav.createWriterFor(new juce::FileOutputStream(file), rate, 1, 24, {}, 0));
    ASSERT_NE(writer, nullptr);
    juce::AudioBuffer<float> buffer(1, frames);
    // A decaying pulse: frame 0 is 0.5 and frame 100 about 0.18 (0.5 times e to the power of -1).
    // The non-zero start lets userIrSilent recognise a loaded response.
    for (int i = 0; i < frames; ++i)
        buffer.setSample(0, i, 0.5f * std::exp(-0.01f * static_cast<float>(i)));
    writer->writeFromAudioSampleBuffer(buffer, 0, frames);
}

// Silent means that the first 2048 values are exactly zero; a single other value is enough to
// report a response.
bool userIrSilent(PluginProcessor& p)
{
    const float* ir = p.dspProcessor->suite().mCabinet.UserIr();
    for (int i = 0; i < 2048; ++i)
        if (ir[i] != 0.0f)
            return false;
    return true;
}

} // namespace

TEST(ProgramInterface, EmptyLibraryStartsWithTheInitialProgram)
{
    test::TempFolders folders;
    PluginProcessor p(folders.paths());
    ASSERT_NE(p.getProgramOperator(), nullptr);
    EXPECT_EQ(p.getProgramOperator()->getCurrentProgram().soundInfo.name, "Init Preset");
    // The program count stays at 128 even with no presets. An unassigned slot such as 5 and an
    // index beyond the range such as 200 both give an empty name.
    EXPECT_EQ(p.getNumPrograms(), 128);
    EXPECT_EQ(p.getProgramName(5), "");
    EXPECT_EQ(p.getProgramName(200), "");
}

TEST(ProgramInterface, GetAndSetProgramRoundTrip)
{
    test::TempFolders folders;
    PluginProcessor p(folders.paths());
    ProgramFile file;
    p.getProgram(file);
    EXPECT_TRUE(p.checkProgram(file));
    int children = 0;
    bool hasUserIr = false;
    for (const auto& child : file.parameters)
    {
        ++children;
        EXPECT_FALSE(child.hasProperty("type"));
        hasUserIr = hasUserIr || child.getProperty("id").toString() == "User_IR_Param";
    }
    EXPECT_TRUE(hasUserIr); // the user response's path travels with the program
    EXPECT_GT(children, 460);

    auto* gate = p.apvtsManager->getProgramParameter("_NoiseGate_Intensity");
    auto changed = presetWithGate(p, 0.7);
    struct Listener : IProgramIO::Listener
    {
        int sets = 0;
        void onSetProgram() override { ++sets; }
        void onProgramValueChanged() override {}
    } listener;
    // The listener lives on this test's stack, so it has to be removed again before the test ends.
    p.addProgramIOListener(&listener);
    EXPECT_TRUE(p.setProgram(changed));
    EXPECT_EQ(listener.sets, 1);
    // With no audio running, the DSP has the new value as soon as setProgram returns.
    EXPECT_FLOAT_EQ(p.dspProcessor->getProgramParameter(466), 0.7f);
    pump(50); // the host parameter follows at the next synchronisation
    EXPECT_NEAR(plain(gate), 0.7f, 1e-6f);

    // Another version, or another product, changes nothing and tells nobody.
    auto refused = presetWithGate(p, 0.1);
    // The refused program carries 0.1 while the DSP holds 0.7, so a value applied in spite of the
    // refusal would show below.
    refused.version = 1;
    EXPECT_FALSE(p.checkProgram(refused));
    EXPECT_FALSE(p.setProgram(refused));
    EXPECT_EQ(listener.sets, 1);
    EXPECT_FLOAT_EQ(p.dspProcessor->getProgramParameter(466), 0.7f);
    auto foreign = presetWithGate(p, 0.1);
    foreign.product = "Other";
    EXPECT_FALSE(p.checkProgram(foreign));
    p.removeProgramIOListener(&listener);

    // The default program is what the DSP held after construction.
    ProgramFile defaults;
    // Asked for after 0.7 was loaded, so the 0.0 expected below shows that the defaults do not
    // follow the present program.
    p.getDefaultProgram(defaults);
    for (const auto& child : defaults.parameters)
        if (child.getProperty("id").toString() == "_NoiseGate_Intensity")
            EXPECT_EQ(static_cast<double>(child.getProperty("value")), 0.0);
}

// While audio runs, a program load fades the output out and changes the DSP
// values only once it is silent (-60 dB), then fades back in.
TEST(ProgramInterface, ProgramValuesChangeOnlyInSilence)
{
    test::TempFolders folders;
    PluginProcessor p(folders.paths());
    p.setRateAndBufferSizeDetails(48000.0, 256);
    p.prepareToPlay(48000.0, 256);
    const auto preset = presetWithGate(p, 0.7);
    // If the DSP started at 0.7, the search below would match the first block and say nothing
    // about the load.
    ASSERT_NE(p.dspProcessor->getProgramParameter(466), 0.7f);

    // Pairs the fade before a block with the gate value after it, which tells how loud the output
    // was when the block that changed the values began.
    struct Block { float fadeAtStart, gateAfter; };
    std::vector<Block> blocks;
    // Reserves as many entries as the loop can add, so push_back never reallocates while the audio
    // thread runs.
    blocks.reserve(20000);
    std::atomic<bool> stop { false };
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        while (!stop.load() && blocks.size() < 20000)
        {
            buffer.clear();
            // Read before processBlock, because the block itself can move the fade.
            const float fade = p.getOutputFadeGain();
            p.processBlock(buffer, midi);
            blocks.push_back({ fade, p.dspProcessor->getProgramParameter(466) });
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // Lets some blocks run at full level first; the checks on the first block depend on them.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const bool loaded = p.setProgram(preset);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop.store(true);
    // Until this join only the audio thread touches blocks; afterwards the test can read them
    // without a lock.
    audio.join();

    EXPECT_TRUE(loaded);
    const auto first = std::find_if(blocks.begin(), blocks.end(), [](const Block& b) { return b.gateAfter == 0.7f; });
    ASSERT_NE(first, blocks.end());
    ASSERT_NE(first, blocks.begin());
    // -60 dB is a gain of 10 to the power of -60/20, which is 0.001.
    EXPECT_LE(first->fadeAtStart, 0.001f);
    EXPECT_EQ(blocks.front().fadeAtStart, 1.0f); // audible before the load
    EXPECT_GT(blocks.back().fadeAtStart, 0.99f); // faded back in
}

TEST(ProgramInterface, UserResponseOfAProgram)
{
    test::TempFolders folders;
    PluginProcessor p(folders.paths());
    const auto good = folders.base.getChildFile("irs/cab48.wav");
    const auto wrongRate = folders.base.getChildFile("irs/cab44.wav");
    writeWav(good, 48000.0, 3000);
    // Same samples and length as the good file, so only the sample rate can make the difference.
    writeWav(wrongRate, 44100.0, 3000);

    auto withPath = [&](const juce::File& file) {
        ProgramFile program;
        p.getProgram(program);
        for (auto child : program.parameters)
            if (child.getProperty("id").toString() == "User_IR_Param")
                child.setProperty("path", file.getFullPathName(), nullptr);
        return program;
    };
    ASSERT_TRUE(p.setProgram(withPath(good)));
    EXPECT_FALSE(userIrSilent(p));
    // Saved again, the program names the same response.
    ProgramFile saved;
    p.getProgram(saved);
    juce::String path;
    for (const auto& child : saved.parameters)
        if (child.getProperty("id").toString() == "User_IR_Param")
            path = child.getProperty("path").toString();
    EXPECT_EQ(path, good.getFullPathName());

    // The program itself is accepted although its response is not used. The good response was
    // loaded just before, so silence also proves that the old one does not linger.
    ASSERT_TRUE(p.setProgram(withPath(wrongRate)));
    EXPECT_TRUE(userIrSilent(p));
}

// A program naming a file that cannot serve as an impulse response loads
// with the user response silent (as a missing file does), and the user is
// told which file and why; nothing blocks on a FIFO or a device.
TEST(ProgramInterface, UnusableUserResponseFilesAreReported)
{
    test::TempFolders folders;
    PluginProcessor p(folders.paths());
    const auto good = folders.base.getChildFile("irs/cab48.wav");
    writeWav(good, 48000.0, 3000);
    const auto fifo = folders.base.getChildFile("irs/pipe.wav");
    // Nobody opens the other end of this FIFO, so a plain blocking open for reading would wait
    // forever.
    ASSERT_EQ(::mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto regressions = juce::File(QUILLON_FUZZ_DIR).getChildFile("regressions/impulse_response");

    auto withPath = [&](const juce::File& file) {
        ProgramFile program = presetWithGate(p, 0.5);
        for (auto child : program.parameters)
            if (child.getProperty("id").toString() == "User_IR_Param")
                child.setProperty("path", file.getFullPathName(), nullptr);
        return program;
    };
    for (const auto& file : { fifo, folders.base.getChildFile("irs"), juce::File("/dev/zero"),
                              regressions.getChildFile("huge_channel_count.wav"),
                              regressions.getChildFile("truncated_header.wav"), regressions.getChildFile("empty.wav") })
    {
        SCOPED_TRACE(file.getFileName());
        // Each case starts from an audible response and an empty notice queue, so the silence and
        // the notice found afterwards must come from the file under test.
        ASSERT_TRUE(p.setProgram(withPath(good)));
        ASSERT_FALSE(userIrSilent(p));
        while (p.notices.pop()) {}

        const auto start = juce::Time::getMillisecondCounterHiRes();
        EXPECT_TRUE(p.setProgram(withPath(file)));
        // Bounds the time of a refusal: /dev/zero has no end, so a loader that tried to read all
        // of it would never return.
        EXPECT_LT(juce::Time::getMillisecondCounterHiRes() - start, 500.0);
        EXPECT_TRUE(userIrSilent(p));
        EXPECT_FLOAT_EQ(p.dspProcessor->getProgramParameter(466), 0.5f);
        const auto notice = p.notices.pop();
        ASSERT_TRUE(notice.has_value());
        EXPECT_EQ(notice->title, "Impulse response not loaded");
        EXPECT_TRUE(notice->message.startsWith(file.getFullPathName() + "\n"));
        // The message is the path, a line break and the reason. More than 10 extra characters, one
        // of them the line break, leaves at least 10 for the reason.
        EXPECT_GT(notice->message.length(), file.getFullPathName().length() + 10);
    }
}

TEST(ProgramInterface, LibraryFirstProgramMidiProgramChangeAndSavedState)
{
    test::TempFolders folders;
    const auto paths = folders.paths();
    const auto bass = paths.userPresets.getChildFile("Bass");
    const auto first = bass.getChildFile("A Round.xml");
    const auto third = bass.getChildFile("C Growl.xml");
    {
        // This processor only supplies complete programs to save. It is gone before the next one
        // starts and finds the three presets, whose gate values 0.25, 0.5 and 0.75 tell which of
        // them is loaded.
        PluginProcessor maker(paths);
        bass.createDirectory();
        ASSERT_TRUE(presetWithGate(maker, 0.25).writeToFile(first));
        ASSERT_TRUE(presetWithGate(maker, 0.5).writeToFile(bass.getChildFile("B Mid.xml")));
        ASSERT_TRUE(presetWithGate(maker, 0.75).writeToFile(third));
    }
    // Program-change slot 3 names the third preset.
    const auto settings = paths.userPresets.getSiblingFile("Settings");
    settings.createDirectory();
    // The file has to exist before the processor under test is built. JSON::toString adds the
    // quotes and escapes the path.
    settings.getChildFile("ProgramChange.json")
        .replaceWithText("[{\"index\": 3, \"patch\": 2, \"path\": " + juce::JSON::toString(third.getFullPathName()) +
                         "}]");

    juce::MemoryBlock state;
    {
        PluginProcessor p(paths);
        // The first library entry is loaded at start.
        EXPECT_EQ(p.getProgramOperator()->getCurrentProgram().soundInfo.name, "A Round");
        EXPECT_FLOAT_EQ(p.dspProcessor->getProgramParameter(466), 0.25f);
        EXPECT_EQ(p.getProgramName(3), "C Growl");

        // A note-on of velocity 0 for note 3 loads the preset of slot 3.
        p.setRateAndBufferSizeDetails(96000.0, 256);
        p.prepareToPlay(96000.0, 256);
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        // 0x92 is a note-on on channel 3, as the low four bits count channels from 0; the data
        // bytes are note 3 and velocity 0.
        const juce::uint8 noteOn[] = { 0x92, 3, 0 };
        midi.addEvent(noteOn, 3, 0);
        p.processBlock(buffer, midi);
        p.releaseResources();
        // The new program is checked only after the message loop has run, since processBlock alone
        // need not complete the load.
        pump(60);
        EXPECT_EQ(p.getProgramOperator()->getCurrentProgram().soundInfo.name, "C Growl");
        EXPECT_FLOAT_EQ(p.dspProcessor->getProgramParameter(466), 0.75f);

        // A value changed after the load is restored with the state too.
        auto* routing = p.apvtsManager->getProgramParameter("Pedal_Routing");
        // The setter expects a normalised value, so 12345 is converted first; the DSP shows it in
        // plain form at index 468.
        routing->setValueNotifyingHost(routing->convertTo0to1(12345.0f));
        p.getStateInformation(state);
    }
    PluginProcessor restored(paths);
    // A fresh processor starts with the first preset again, so the change to "C Growl" below can
    // only come from the restored state.
    EXPECT_EQ(restored.getProgramOperator()->getCurrentProgram().soundInfo.name, "A Round");
    restored.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_EQ(restored.getProgramOperator()->getCurrentProgram().soundInfo.name, "C Growl");
    EXPECT_FLOAT_EQ(restored.dspProcessor->getProgramParameter(466), 0.75f);
    // The preset file was saved before the routing was changed, so this value must come from the
    // state and not from loading the file again.
    EXPECT_FLOAT_EQ(restored.dspProcessor->getProgramParameter(468), 12345.0f);
}
