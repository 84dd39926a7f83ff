/*
 * Runs whole PluginProcessor instances on temporary folders and checks preferences, MIDI handling,
 * gain and fade, allocation, synchronisation and bus layouts. Host parameter changes reach the DSP
 * directly, while DSP-side changes are marked dirty and travel back when the timer handles a
 * synchronisation request. Program changes found in processBlock are left in programChangeRequest,
 * where -1 means none, until the timer or an editor frame takes them. Tests that depend on the
 * running timer must pump the message loop; others call timerCallback() themselves to count ticks
 * exactly.
 */
#include "support/AllocationCounter.h"
#include "ProcessorTestSupport.h"
#include "processor/PropertyIdentifier.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plumo;
using plumo::juce_plugin_template::PluginProcessor;

namespace {

// Records how a 96 kHz block is split at MIDI events.
class SplitRecorder : public PluginProcessor
{
public:
    using PluginProcessor::PluginProcessor;
    // The tests clear both vectors before a block, because they grow with each call.
    std::vector<std::pair<int, int>> segments; // start, frames
    std::vector<int> eventsAt;                 // segment count when each event applied

protected:
    // Notes the segment and then forwards it, so the real processing still runs and the split is
    // seen as the base class makes it.
    void processSegment_(int start, int frames) override
    {
        segments.emplace_back(start, frames);
        PluginProcessor::processSegment_(start, frames);
    }
    void applyMidiEvent_(const juce::MidiMessageMetadata& e) override
    {
        // The count is taken as the event is applied, so it equals the number of segments rendered
        // before it: 0 means ahead of the first one.
        eventsAt.push_back(static_cast<int>(segments.size()));
        PluginProcessor::applyMidiEvent_(e);
    }
};

// JUCE timers fire from the message loop, so nothing asynchronous happens in a test until this
// runs. It blocks for about the given time.
void pumpMessages(int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

} // namespace

TEST(PluginProcessor, ConstructionWithEmptyFoldersAndShutdownFiles)
{
    test::TempFolders folders;
    const auto prefs = folders.paths().preferenceFolder;
    {
        // The inner scope ends the processor's life before the files are checked, since its
        // destructor writes them.
        PluginProcessor p(folders.paths());
        EXPECT_EQ(p.getName(), "Quillon Plugin Suite");
        EXPECT_TRUE(p.acceptsMidi());
        EXPECT_FALSE(p.producesMidi());
        EXPECT_EQ(p.getTailLengthSeconds(), 0.0);
        EXPECT_EQ(static_cast<int>(p.editorState.getProperty("ViewScaling")), 100);
        EXPECT_EQ(p.retrieveViewScalingList(), (std::vector<int>{ 60, 70, 80, 90, 100, 120, 140, 160 }));

        namespace id = juce_plugin_template::PropertyIdentifier;
        struct Default { juce::Identifier id; juce::var value; };
        const Default defaults[] = {
            { id::PresentBrowser, false },
            { id::PresentPageIndex, 0 },
            { id::Main_PresentTuner, false },
            { id::AmpPage_AmpCabinetComposition, 0 },
            { id::AmpPage_AmpSelection, 0 },
            { id::AmpPage_CabinetSelection, 0 },
            { id::AmpPage_AmpStatus, 0 },
            { id::AmpPage_PresentAmpBrowser, false },
            { id::AmpPage_PresentCabinetBrowser, false },
            { id::AmpPage_FadeAnimationDurationMsec, 150 },
            { id::PedalPage_PresentPedalBrowser, false },
            { id::PedalPage_UserSelectedStompModel, -1 },
            { id::PedalPage_Stomp_FadeAnimationDurationMsec, 150 },
            { id::PedalPage_PedalBoard_ReorderAnimationDurationMsec, 500 },
            { id::PedalPage_PedalBoard_Stomp_ReorderCollisionRatio, 0.1 },
            { id::PedalPage_PedalBoard_ScrollBar_ReorderCollisionRatio, 0.1 },
            { id::Main_PresentDialog, false },
        };
        // The exact count catches a property added without an entry in the table, which the loop
        // below would miss.
        EXPECT_EQ(p.temporaryState.getNumProperties(), 17);
        for (const auto& d : defaults)
        {
            ASSERT_TRUE(p.temporaryState.hasProperty(d.id)) << d.id.toString();
            EXPECT_EQ(p.temporaryState.getProperty(d.id), d.value) << d.id.toString();
        }

        // The host sees exactly the public tree.
        for (auto* param : p.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(param);
            ASSERT_NE(ranged, nullptr);
            const auto pid = ranged->getParameterID();
            // These parameters are kept from the host's list, yet the processor still uses them:
            // the tests below reach Global:OutputLevel through apvtsManager.
            EXPECT_FALSE(pid.endsWith("__Pedal_Type")) << pid;
            EXPECT_FALSE(pid.startsWith("Global:")) << pid;
            EXPECT_NE(pid, "Pedal_Routing");
            EXPECT_NE(pid, "User_IR_Param");
        }
        // Construction alone must leave the disk untouched; the folder and both files appear at
        // shutdown.
        EXPECT_FALSE(prefs.exists());
    }
    EXPECT_TRUE(prefs.getChildFile("screen.xml").existsAsFile());
    EXPECT_TRUE(prefs.getChildFile("global.xml").existsAsFile());
    auto screen = juce::parseXML(prefs.getChildFile("screen.xml"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->getTagName(), "screen_size");
    EXPECT_EQ(screen->getIntAttribute("ViewScaling"), 100);
}

TEST(PluginProcessor, PreferencesAreReadBack)
{
    test::TempFolders folders;
    const auto prefs = folders.paths().preferenceFolder;
    prefs.createDirectory();
    // The root tag differs from the "screen_size" that is written at shutdown, so reading must
    // depend on the attribute and not on the tag.
    prefs.getChildFile("screen.xml").replaceWithText("<?xml version=\"1.0\"?>\n<anything ViewScaling=\"80\"/>\n");
    {
        PluginProcessor p(folders.paths());
        EXPECT_EQ(static_cast<int>(p.editorState.getProperty("ViewScaling")), 80);
        auto* level = p.apvtsManager->getGlobalParameter("Global:OutputLevel");
        level->setValueNotifyingHost(level->convertTo0to1(127.0f));
        // Level 127 is +24 dB, and 10^(24 / 20) = 15.848932. The gain target follows the parameter
        // at once, without the message loop.
        EXPECT_FLOAT_EQ(p.outputGainTarget.load(), 15.848932f);
    }
    {
        // Reads the global.xml that the previous processor wrote as it was destroyed. The gain
        // target must be restored along with the parameter, or the first blocks would play at the
        // wrong level.
        PluginProcessor p(folders.paths());
        auto* level = p.apvtsManager->getGlobalParameter("Global:OutputLevel");
        EXPECT_FLOAT_EQ(level->convertFrom0to1(level->getValue()), 127.0f);
        EXPECT_FLOAT_EQ(p.outputGainTarget.load(), 15.848932f);
    }
    // Files that cannot be taken leave the defaults (scaling 100, output
    // level 64), though they carry the values written above: a global file of
    // another version, files cut short, files that are no text, folders.
    const auto written = prefs.getChildFile("global.xml").loadFileAsString();
    // Guards the cases below: without the saved level in the text, finding the default afterwards
    // would prove nothing.
    ASSERT_TRUE(written.contains("Global:OutputLevel"));
    struct Broken { juce::String screen, global; bool folders; };
    const Broken cases[] = {
        { "\xff\xfe<x", written.replace("version=\"0\"", "version=\"2\""), false },
        { "ViewScaling=80", written.substring(0, written.length() - 12), false },
        { {}, {}, true },
    };
    for (const auto& c : cases)
    {
        // The processor of the previous case wrote at shutdown, so leftovers must go first.
        // Deleting recursively also copes with a path that is a folder.
        for (const auto* name : { "screen.xml", "global.xml" })
            prefs.getChildFile(name).deleteRecursively();
        if (c.folders)
        {
            prefs.getChildFile("screen.xml").createDirectory();
            prefs.getChildFile("global.xml").createDirectory();
        }
        else
        {
            prefs.getChildFile("screen.xml").replaceWithText(c.screen);
            prefs.getChildFile("global.xml").replaceWithText(c.global);
        }
        PluginProcessor p(folders.paths());
        EXPECT_EQ(static_cast<int>(p.editorState.getProperty("ViewScaling")), 100) << c.screen;
        auto* level = p.apvtsManager->getGlobalParameter("Global:OutputLevel");
        EXPECT_FLOAT_EQ(level->convertFrom0to1(level->getValue()), 64.0f) << c.global;
        EXPECT_FLOAT_EQ(p.outputGainTarget.load(), 1.0f);
    }
}

TEST(PluginProcessor, LevelToGainTable)
{
    struct Case { float level, gain; };
    // The gain is 10^(dB / 20) with dB = (level - 64) * 24 / 63. Level 65 is 0.381 dB, or 1.0448,
    // and level 1 is -24 dB, or 0.0631. Levels outside 1..127 take the gain of the nearer end, as
    // 0 and 200 show, and 64.5 gives the same gain as 64.
    const Case cases[] = { { 64, 1.0f }, { 127, 15.848932f }, { 1, 0.0630957f }, { 0, 0.0630957f },
                           { 65, 1.0448348f }, { 64.5f, 1.0f }, { 200, 15.848932f } };
    // The tolerance is relative for gains above 1 and absolute below, as a float near 15.8 has
    // coarser steps than one near 1.
    for (const auto& c : cases)
        EXPECT_NEAR(PluginProcessor::levelToGain(c.level), c.gain, 1e-6f * std::max(1.0f, c.gain)) << c.level;
}

TEST(PluginProcessor, MidiSplitsTheBlockAtEachEvent)
{
    test::TempFolders folders;
    SplitRecorder p(folders.paths());
    p.setRateAndBufferSizeDetails(96000.0, 256);
    p.prepareToPlay(96000.0, 256);

    struct Case
    {
        std::vector<int> positions;
        std::vector<std::pair<int, int>> segments;
        std::vector<int> eventsAt;
    };
    // An event at 100 ends the first segment there and the rest starts at the same frame, 100 +
    // 156 = 256. Two events at one position must not produce an empty segment between them, and
    // one at 0 is applied before any audio. Position 300 lies past the block: the event is not
    // lost but applied after the full segment.
    const Case cases[] = {
        { { 100 }, { { 0, 100 }, { 100, 156 } }, { 1 } },
        { { 100, 100 }, { { 0, 100 }, { 100, 156 } }, { 1, 1 } },
        { { 0 }, { { 0, 256 } }, { 0 } },
        { { 300 }, { { 0, 256 } }, { 1 } },
        { {}, { { 0, 256 } }, {} },
    };
    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> buffer(2, 256);
        buffer.clear();
        juce::MidiBuffer midi;
        // Successive events carry different programs, so the request left at the end shows which
        // event won. For two events these are 5 and 6, and 6 must remain.
        int program = 5;
        for (int pos : c.positions)
            midi.addEvent(juce::MidiMessage::programChange(1, program++), pos);
        p.segments.clear();
        p.eventsAt.clear();
        p.processBlock(buffer, midi);
        EXPECT_EQ(p.segments, c.segments);
        EXPECT_EQ(p.eventsAt, c.eventsAt);
        if (!c.positions.empty())
            EXPECT_EQ(p.programChangeRequest.exchange(-1), program - 1); // the last request counts
    }

    // A note-on of velocity 0 on channel 10 requests its note number.
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    // Status 0x99 is a note-on for channel 10, as the low four bits count channels from 0. JUCE's
    // isNoteOn() by default takes velocity 0 for a note-off, so a test by that call alone would
    // drop this event.
    const juce::uint8 noteOn[] = { 0x99, 36, 0 };
    midi.addEvent(noteOn, 3, 10);
    p.processBlock(buffer, midi);
    EXPECT_EQ(p.programChangeRequest.exchange(-1), 36);
}

TEST(PluginProcessor, OutputFadeFollowsItsCoefficient)
{
    test::TempFolders folders;
    PluginProcessor p(folders.paths());
    p.setRateAndBufferSizeDetails(48000.0, 512);
    p.prepareToPlay(48000.0, 512);
    // In one block the gain covers this share of its distance to the target. From 1 toward 0 that
    // leaves 1 - 0.8634992 = 0.1365008, and a second block leaves 0.1365008 squared, or 0.0186325.
    EXPECT_NEAR(p.getOutputFadeCoefficient(), 0.8634992f, 1e-6f);
    juce::AudioBuffer<float> buffer(2, 512);
    juce::MidiBuffer midi;
    p.outputFadeTarget.store(0.0f);
    p.processBlock(buffer, midi);
    EXPECT_NEAR(p.getOutputFadeGain(), 0.1365008f, 1e-6f);
    p.processBlock(buffer, midi);
    EXPECT_NEAR(p.getOutputFadeGain(), 0.0186325f, 1e-6f);
}

// In the standalone application every output sample is clamped to full
// scale, and the output meter shows at most 1; inside a host it is not.
TEST(PluginProcessor, StandaloneClampsTheOutput)
{
    // The wrapper type is a global shared with the other tests, so it is saved here. It goes back
    // right after construction and before the first assertion, because a failed ASSERT returns
    // early and would leave it changed.
    const auto wrapper = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
    for (const bool standalone : { true, false })
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType =
            standalone ? juce::AudioProcessor::wrapperType_Standalone : juce::AudioProcessor::wrapperType_VST3;
        test::TempFolders folders;
        PluginProcessor p(folders.paths());
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = wrapper;
        ASSERT_EQ(p.isStandalone, standalone);

        // Amplifier and cabinet off, gate open: the input passes at unity,
        // then the output level of +24 dB takes a 0.5 sine beyond full scale.
        p.dspProcessor->setProgramParameter(quillon_plugin::DspProcessor::kPreampOn, 0.0f);
        p.dspProcessor->setProgramParameter(quillon_plugin::DspProcessor::kCabinetOn, 0.0f);
        p.dspProcessor->setProgramParameter(quillon_plugin::DspProcessor::kGateIntensity, 0.0f);
        auto* level = p.apvtsManager->getGlobalParameter("Global:OutputLevel");
        level->setValueNotifyingHost(level->convertTo0to1(127.0f));
        p.setRateAndBufferSizeDetails(96000.0, 512);
        p.prepareToPlay(96000.0, 512);
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        // 200 blocks are 102400 frames, a little over a second at 96 kHz, which gives gains time
        // to settle before the last block is judged. That block's sine runs from about 1.00 to
        // 6.11 rad within its cycle, so it holds both the crest and the trough.
        for (int b = 0; b < 200; ++b)
        {
            for (int i = 0; i < 512; ++i)
                buffer.setSample(0, i, 0.5f * std::sin(0.01f * static_cast<float>(b * 512 + i)));
            buffer.copyFrom(1, 0, buffer, 0, 0, 512);
            p.processBlock(buffer, midi);
        }
        const auto range = buffer.findMinMax(0, 0, 512);
        const float meter = p.outputPeakLevels[0].exchange(0.0f);
        if (standalone)
        {
            // Exact equality is meant: a clamped sample is the limit itself, not a value near it.
            EXPECT_EQ(range.getEnd(), 1.0f);
            EXPECT_EQ(range.getStart(), -1.0f);
            EXPECT_EQ(meter, 1.0f);
        }
        else
        {
            // Unclamped, the crest is about 0.5 * 15.85 = 7.9, so 7 leaves some margin.
            EXPECT_GT(range.getEnd(), 7.0f);
            EXPECT_GT(meter, 7.0f);
        }
    }
}

TEST(PluginProcessor, NoAllocationInProcessBlock)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        test::TempFolders folders;
        PluginProcessor p(folders.paths());
        p.setRateAndBufferSizeDetails(rate, 480);
        p.prepareToPlay(rate, 480);
        juce::AudioBuffer<float> buffer(2, 480);
        juce::MidiBuffer midi;
        // Space is reserved before counting starts, or addEvent() could allocate inside the
        // checked scope and be blamed on the processor.
        midi.ensureSize(256);
        std::size_t allocations = 0;
        {
            test::ScopedAllocationCheck check;
            for (int b = 0; b < 50; ++b)
            {
                for (int i = 0; i < 480; ++i)
                    buffer.setSample(0, i, 0.2f * std::sin(0.05f * static_cast<float>(i + b * 480)));
                buffer.copyFrom(1, 0, buffer, 0, 0, 480);
                midi.clear();
                // Seven of the 50 blocks (3, 10, ... 45) carry a program change at frame 100, so
                // the path that handles MIDI within a block is counted too.
                if (b % 7 == 3)
                {
                    const juce::uint8 pc[] = { 0xc0, 3 };
                    midi.addEvent(pc, 2, 100);
                }
                p.processBlock(buffer, midi);
            }
            // Read while the check is still alive and compared after the scope, which keeps the
            // test framework's own allocations out of the count.
            allocations = check.count();
        }
        EXPECT_EQ(allocations, 0u) << rate;
        for (int i = 0; i < 480; ++i)
            ASSERT_TRUE(std::isfinite(buffer.getSample(0, i)));
    }
}

TEST(PluginProcessor, DspSideChangeReachesTheHostParameterAndUndoIsCleared)
{
    test::TempFolders folders;
    PluginProcessor p(folders.paths());
    // A host change goes straight to the DSP.
    auto* gate = p.apvtsManager->getProgramParameter("_NoiseGate_Intensity");
    ASSERT_NE(gate, nullptr);
    gate->beginChangeGesture();
    gate->setValueNotifyingHost(0.25f);
    gate->endChangeGesture();
    // No pumping before this line: the host's change must have reached the DSP within the call
    // itself.
    EXPECT_FLOAT_EQ(p.dspProcessor->getProgramParameter(466), 0.25f);

    // A change made on the DSP side (as a MIDI controller would) reaches
    // the host parameter at the next synchronisation.
    EXPECT_TRUE(p.setProgramValue_(466, 0.75f));
    // The dirty mark stays until the host parameter has been given the value, which is why the
    // loop below can wait on it.
    EXPECT_TRUE(p.isDirty(466));
    p.requestSynchronisation();
    // The 6 ms timer runs late on a loaded machine: wait for it, at most 2 s.
    for (int waited = 0; waited < 2000 && p.isDirty(466); waited += 10)
        pumpMessages(10);
    EXPECT_FLOAT_EQ(gate->getValue(), 0.75f);
    EXPECT_FALSE(p.isDirty(466));
    // This edit would normally be undoable. The synchronisation requested next is followed by a
    // delayed clearing of the history, and the 700 ms outlast that delay.
    p.undoManager->beginNewTransaction();
    gate->setValueNotifyingHost(0.5f);
    pumpMessages(20);
    p.requestSynchronisation();
    pumpMessages(700);
    EXPECT_FALSE(p.undoManager->canUndo());
}

// At rest the timer wakes the application less often; any request brings
// back the short period at the tick that finds it.
TEST(PluginProcessor, TimerRestsWithoutRequestsAndWakesOnOne)
{
    test::TempFolders folders;
    PluginProcessor p(folders.paths());
    EXPECT_EQ(p.getTimerInterval(), 6);
    // Integer division makes 1000 / 6 = 166. After 165 idle ticks the period is still 6 ms, and
    // the 166th, at 996 ms, switches to 30. Calling timerCallback() directly keeps the count
    // independent of the machine's speed.
    auto rest = [&] {
        for (int i = 0; i < 1000 / 6 - 1; ++i)
            p.timerCallback();
        EXPECT_EQ(p.getTimerInterval(), 6); // not before a second without requests
        p.timerCallback();
        EXPECT_EQ(p.getTimerInterval(), 30);
    };
    // This tick finds a request, so it does not count as idle. Left out, rest() would come up one
    // tick short.
    p.timerCallback(); // the synchronisation the startup program asked for
    rest();
    p.requestSynchronisation();
    p.timerCallback();
    EXPECT_EQ(p.getTimerInterval(), 6);
    // Needs the full 166 ticks again, which shows that the request also restarted the idle count.
    rest();
    p.programChangeRequest.store(5);
    p.timerCallback();
    EXPECT_EQ(p.programChangeRequest.load(), -1);
    EXPECT_EQ(p.getTimerInterval(), 6);
}

// With an editor on screen the window's frames stand in for the rest ticks:
// the timer stops at rest and a frame that finds a request restarts it.
TEST(PluginProcessor, EditorFramesReplaceTheRestTicks)
{
    test::TempFolders folders;
    PluginProcessor p(folders.paths());
    p.setRestTicksFromEditor(true);
    // 167 ticks: the first handles the startup synchronisation and the other 166 are idle, just
    // enough to reach rest.
    for (int i = 0; i < 1000 / 6 + 1; ++i)
        p.timerCallback();
    EXPECT_FALSE(p.isTimerRunning());
    p.lookForRequests(); // nothing asked: still at rest
    EXPECT_FALSE(p.isTimerRunning());
    p.programChangeRequest.store(5);
    p.lookForRequests();
    // The frame takes the request itself instead of merely waking the timer to do so later.
    EXPECT_EQ(p.programChangeRequest.load(), -1);
    EXPECT_EQ(p.getTimerInterval(), 6);

    // Without the editor the timer rests at its own period again.
    for (int i = 0; i < 1000 / 6 + 1; ++i)
        p.timerCallback();
    // The timer has stopped by now, so dropping the editor must start it again; otherwise a later
    // request would go unnoticed.
    p.setRestTicksFromEditor(false);
    EXPECT_EQ(p.getTimerInterval(), 30);
}

TEST(PluginProcessor, LayoutsAndUserResponsePath)
{
    test::TempFolders folders;
    PluginProcessor p(folders.paths());
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool ok; };
    // A mono input may feed a mono or stereo output, but stereo is not folded down to mono, and an
    // input is required.
    const Case cases[] = { { Set::mono(), Set::mono(), true },     { Set::mono(), Set::stereo(), true },
                           { Set::stereo(), Set::stereo(), true }, { Set::stereo(), Set::mono(), false },
                           { Set::disabled(), Set::stereo(), false } };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(c.in);
        layout.outputBuses.add(c.out);
        EXPECT_EQ(p.checkBusesLayoutSupported(layout), c.ok);
    }

    // A FIFO or a folder is never opened as an impulse response.
    const auto folder = folders.base.getChildFile("a folder.wav");
    // The .wav name makes sure that the refusal rests on what the path is and not on its
    // extension.
    folder.createDirectory();
    EXPECT_FALSE(PluginProcessor::getIrData(folder).has_value());
    EXPECT_FALSE(PluginProcessor::getIrData(folders.base.getChildFile("missing.wav")).has_value());
    // An existing regular file gets past the checks on the path, so here the refusal must come
    // from its content.
    const auto notAudio = folders.base.getChildFile("text.wav");
    notAudio.replaceWithText("not audio");
    EXPECT_FALSE(PluginProcessor::getIrData(notAudio).has_value());
}
