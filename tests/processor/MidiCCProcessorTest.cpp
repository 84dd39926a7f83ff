/*
 * Exercises MIDI controller handling from the audio path to the menus: learning, assigning,
 * scaling, storing and presenting the map. Most tests open a processor on temporary folders, send
 * controller events through its audio block and read the DSP value directly, which is up to date
 * when the block returns. Parameter objects and listeners follow on timers, so those checks have
 * to run the message loop first. Closing the processor writes the map file and opening it reads
 * the file, so tests that replace the file close the processor beforehand. Parameters are mostly
 * found by searching for a property instead of by fixed index.
 */
#include "support/AllocationCounter.h"
#include "ProcessorTestSupport.h"
#include "processor/MidiCCProcessor.h"
#include "ui/foundation/MidiCCProcessorClient.h"
#include "ui/foundation/FontProvider.h"
#include "ui/foundation/LookAndFeel_PopupMenu.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <deque>
#include <sys/stat.h>
#include <thread>

using namespace plumo;
using juce_plugin_template::MidiCCDialogs;
using juce_plugin_template::MidiCCProcessor;
using juce_plugin_template::MidiCCProcessorClient;
using juce_plugin_template::PluginProcessor;

namespace {

// The program index that the identifiers _Rev Time and _Rev_Time both lead to. It is fixed because
// the map tests need a name with a space in it.
constexpr int kRevTime = 32;

// Timers and posted callbacks run only while the message loop is dispatched, so without this call
// a test would never see their effects.
void pumpMessages(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

std::string idOf(PluginProcessor& p, int index)
{
    return p.apvtsManager->getProgramParameterIdFromParamIndex(static_cast<unsigned>(index));
}

// An index without an identifier gives null, so callers either check the index first or search
// with findIndex, which does.
juce::RangedAudioParameter* parameterOf(PluginProcessor& p, int index)
{
    const auto id = idOf(p, index);
    return id.empty() ? nullptr : p.apvtsManager->getProgramParameter(id.c_str());
}

// The first learnable program index that satisfies `pred`, or -1.
template <typename Pred>
int findIndex(PluginProcessor& p, Pred pred)
{
    // The validity check must stay in front: it keeps the predicate from receiving a dereferenced
    // null parameter. The search runs upwards, so a second search with i > a finds the next
    // learnable index after a.
    for (int i = 0; i < MidiCCProcessor::kNumProgramIndices; ++i)
        if (p.midiCCProcessor->isValidProgramParameterIndex(i) && pred(i, *parameterOf(p, i)))
            return i;
    return -1;
}

// A knob of pedal slot 1 (not the pedal type, which switches models).
int slotOneKnob(PluginProcessor& p)
{
    // rfind with start 0 can match only at the beginning, so this accepts identifiers that start
    // with 1__ and no others that merely contain it.
    return findIndex(p, [&](int i, auto&) { return i > 34 && idOf(p, i).rfind("1__", 0) == 0; });
}

// A processor that runs blocks at 96 kHz, so MIDI events reach the DSP
// side as they are.
struct Rig
{
    test::TempFolders folders;
    // Held by pointer so that a test can close the processor and open another on the same folders.
    // It is declared after the folders and therefore destroyed before them, while its shutdown can
    // still write there.
    std::unique_ptr<PluginProcessor> p;
    juce::AudioBuffer<float> buffer{ 2, 64 };
    juce::MidiBuffer midi;

    Rig() { open(); }
    void open()
    {
        // The new processor is constructed before the assignment destroys an old one. A test that
        // reopens has to reset the pointer first, or the new processor would read the map before
        // the old one had written it.
        p = std::make_unique<PluginProcessor>(folders.paths());
        p->setRateAndBufferSizeDetails(96000.0, 64);
        p->prepareToPlay(96000.0, 64);
        midi.ensureSize(1024);
    }
    MidiCCProcessor& cc() { return *p->midiCCProcessor; }
    juce::File mapFile() const { return folders.paths().preferenceFolder.getChildFile("cc_map.xml"); }

    // Sends one event at sample 10 of a 64-sample block of silence. The block is processed in the
    // calling thread, so a learn or a value change caused by the event can be checked as soon as
    // this returns.
    void controller(int number, int value, int channel = 1)
    {
        midi.clear();
        midi.addEvent(juce::MidiMessage::controllerEvent(channel, number, value), 10);
        buffer.clear();
        p->processBlock(buffer, midi);
    }
    // Reads the DSP side in the parameter's plain units, not in 0..1, and does not depend on the
    // message loop.
    float dspValue(int index) { return p->dspProcessor->getProgramParameter(static_cast<unsigned>(index)); }
};

} // namespace

TEST(MidiCCProcessor, LearnCompletesOnTheAudioPathAndMovesTheParameter)
{
    Rig rig;
    auto& cc = rig.cc();
    // The starting value must be below 1, since the test later sends 127 and a parameter already
    // at its maximum would not show that it moved.
    const int target = findIndex(*rig.p, [](int i, auto& param) { return i > 1 && param.getValue() < 1.0f; });
    ASSERT_GE(target, 0);
    auto* param = parameterOf(*rig.p, target);

    // Controllers 96 and above are not learnable: the learn stays pending.
    cc.startLearning(target);
    rig.controller(100, 127);
    EXPECT_TRUE(cc.isLearning());
    EXPECT_EQ(cc.findController(target), -1);

    // The message that completes the learn also sets the value, on any channel.
    rig.controller(7, 127, 16);
    EXPECT_FALSE(cc.isLearning());
    EXPECT_EQ(cc.getAssignment(7), target);
    // 127 becomes the normalised value 1, which is the end of the range. The DSP has it when the
    // block returns, while the parameter object is updated later from the message thread.
    EXPECT_FLOAT_EQ(rig.dspValue(target), param->getNormalisableRange().end);
    // The synchronisation timer runs late on a loaded machine: wait, at most 2 s.
    for (int waited = 0; waited < 2000 && param->getValue() != 1.0f; waited += 10)
        pumpMessages(10);
    EXPECT_FLOAT_EQ(param->getValue(), 1.0f);

    rig.controller(7, 0);
    EXPECT_FLOAT_EQ(rig.dspValue(target), param->getNormalisableRange().start);

    // Learning again moves the assignment.
    cc.startLearning(target);
    // Completing the learn on controller 9 must also free controller 7, because a parameter is
    // driven by one controller at most.
    rig.controller(9, 64);
    EXPECT_EQ(cc.getAssignment(9), target);
    EXPECT_EQ(cc.getAssignment(7), -1);
    EXPECT_EQ(cc.findController(target), 9);
}

TEST(MidiCCProcessor, TableAndLearningOperations)
{
    Rig rig;
    auto& cc = rig.cc();
    const int a = findIndex(*rig.p, [](int, auto&) { return true; });
    // Searching above a guarantees two different parameters, which the takeover checks below
    // depend on.
    const int b = findIndex(*rig.p, [&](int i, auto&) { return i > a; });
    ASSERT_GE(b, 0);

    // Parameters that are not automatable, or none at all, are never learned
    // or assigned; asking cancels a pending learn.
    const int routing = 468;
    // The list covers a negative index, the routing parameter, which exists but is not
    // automatable, the index just after it and one far outside the table.
    for (int invalid : { -1, routing, 469, 100000 })
    {
        EXPECT_FALSE(cc.isValidProgramParameterIndex(invalid)) << invalid;
        // A valid learn is made pending first. Otherwise isLearning would be false anyway, and the
        // check could not tell a cancelled learn from one that never began.
        cc.startLearning(a);
        cc.startLearning(invalid);
        EXPECT_FALSE(cc.isLearning()) << invalid;
        cc.assignController(3, invalid);
        EXPECT_EQ(cc.getAssignment(3), -1) << invalid;
    }

    // Clearing keeps a pending learn; an assignment ends it.
    cc.assignController(3, a);
    cc.startLearning(b);
    cc.clearAssignments();
    EXPECT_TRUE(cc.isLearning());
    EXPECT_EQ(cc.getLearningIndex(), b);
    EXPECT_EQ(cc.getAssignment(3), -1);
    // The pending learn is for b and the assignment is for a, so any valid assignment ends the
    // learn, not just one for the parameter being learned.
    cc.assignController(4, a);
    EXPECT_FALSE(cc.isLearning());

    // A controller that cannot be learned only removes the assignment; a
    // controller takes over from the parameter it drove before.
    cc.assignController(120, a);
    // Parameter a was on controller 4 until now. Moving it to 120 takes it off 4 and puts it
    // nowhere, and asking for the assignment of 120 gives -1.
    EXPECT_EQ(cc.findController(a), -1);
    EXPECT_EQ(cc.getAssignment(120), -1);
    cc.assignController(5, a);
    cc.assignController(5, b);
    EXPECT_EQ(cc.getAssignment(5), b);
    EXPECT_EQ(cc.findController(a), -1);

    // An unassigned controller does nothing.
    const float before = rig.dspValue(a);
    // Controller 6 was never assigned here, and 127 would move a to its maximum if the event
    // reached it.
    rig.controller(6, 127);
    EXPECT_EQ(rig.dspValue(a), before);
}

TEST(MidiCCProcessor, ControllerValueSnapsToTheParameterSteps)
{
    Rig rig;
    // Integer parameters; the 0..10 knob is the plain example.
    const int steps = findIndex(*rig.p, [](int, auto& param) {
        const auto& r = param.getNormalisableRange();
        return r.interval == 1.0f && r.start == 0.0f && r.end == 10.0f;
    });
    // A range of at least two steps leaves a value between the ends for the middle case. This
    // parameter must exist, while the 0..10 knob is skipped when the program has none.
    const int integer = findIndex(*rig.p, [](int, auto& param) {
        const auto& r = param.getNormalisableRange();
        return r.interval == 1.0f && r.end - r.start >= 2.0f;
    });
    ASSERT_GE(integer, 0);
    for (int index : { steps, integer })
    {
        if (index < 0)
            continue;
        const auto range = parameterOf(*rig.p, index)->getNormalisableRange();
        rig.cc().assignController(11, index);
        struct Case { int value; float plain; };
        // For a range of 0..10, 64 / 127 is about 0.504, which scales to 5.04 and rounds to 5. The
        // two ends must be reached exactly.
        const Case cases[] = {
            { 64, range.start + std::round(64.0f / 127.0f * (range.end - range.start)) },
            { 0, range.start },
            { 127, range.end },
        };
        for (const auto& c : cases)
        {
            rig.controller(11, c.value);
            EXPECT_FLOAT_EQ(rig.dspValue(index), c.plain) << idOf(*rig.p, index) << " value " << c.value;
        }
    }
    if (steps >= 0)
    {
        // Controller 11 last sent 127 to this knob and was then given to the other parameter, so
        // the knob must have kept 10. If both searches found the same parameter, its last event
        // was 127 as well.
        EXPECT_FLOAT_EQ(rig.dspValue(steps), 10.0f);
    }

    // The plain case: 64 on a 0..10 knob in steps of 1 is 5.
    juce::AudioParameterInt knob(juce::ParameterID("knob", 1), "Knob", 0, 10, 0);
    EXPECT_FLOAT_EQ(knob.convertFrom0to1(MidiCCProcessor::controllerToNormalised(knob, 64)), 5.0f);
    EXPECT_FLOAT_EQ(knob.convertFrom0to1(MidiCCProcessor::controllerToNormalised(knob, 127)), 10.0f);
}

TEST(MidiCCProcessor, MapEntriesAreReadOrSkipped)
{
    Rig rig;
    const int knob = slotOneKnob(*rig.p);
    // Leaves out the reverb time as well as the knob, so the entries in the table below stay
    // independent of the name with a space.
    const int other = findIndex(*rig.p, [&](int i, auto&) { return i != knob && i != kRevTime; });
    ASSERT_GE(knob, 0);
    ASSERT_TRUE(rig.cc().isValidProgramParameterIndex(kRevTime));
    const juce::String knobId(idOf(*rig.p, knob));
    const juce::String otherId(idOf(*rig.p, other));

    // The last two fields are the controllers expected to drive knob and other after the file is
    // read, with -1 for none.
    struct Case { const char* what; juce::String attributes; int knobController; int otherController; };
    // A bad entry is dropped alone and the entries beside it still count: with abc for the knob
    // and 4 for the other, only the other is assigned. A fraction is not cut down to a whole
    // number, so 1.5 does not become controller 1. When two entries name controller 20, the second
    // one keeps it.
    const Case cases[] = {
        { "valid, name beginning with a digit", knobId + "=\"12\"", 12, -1 },
        { "out of range", knobId + "=\"120\"", -1, -1 },
        { "negative", knobId + "=\"-3\"", -1, -1 },
        { "not a number", knobId + "=\"abc\" " + otherId + "=\"4\"", -1, 4 },
        { "empty value", knobId + "=\"\"", -1, -1 },
        { "fraction", knobId + "=\"1.5\"", -1, -1 },
        { "unknown identifier", "Nope=\"2\" " + otherId + "=\"2\"", -1, 2 },
        { "not automatable", "Pedal_Routing=\"8\" " + knobId + "=\"8\"", 8, -1 },
        { "later entry takes the controller", knobId + "=\"20\" " + otherId + "=\"20\"", -1, 20 },
    };
    for (const auto& c : cases)
    {
        const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<midi_control_change_assign " +
                          c.attributes + "/>\n";
        // The shutdown writes this same file, so the processor must be gone before the test puts
        // its own text there.
        rig.p.reset();
        ASSERT_TRUE(rig.mapFile().getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE(rig.mapFile().replaceWithText(text));
        rig.open();
        EXPECT_EQ(rig.cc().findController(knob), c.knobController) << c.what;
        EXPECT_EQ(rig.cc().findController(other), c.otherController) << c.what;
        // Text such as abc or an empty value turns into 0 in a plain integer conversion.
        // Controller 0 must therefore stay free, or a skipped entry would have been taken as a
        // real one.
        EXPECT_EQ(rig.cc().getAssignment(0), -1) << c.what;
    }

    // The reverb time's name has a space: written with an underscore, read
    // in either form.
    for (const char* name : { "_Rev Time", "_Rev_Time" })
    {
        // The element is built in memory because a parsed XML attribute cannot have a space in its
        // name, and both spellings have to reach the same lookup.
        juce::XmlElement xml(MidiCCProcessor::kMapTag);
        xml.setAttribute(juce::Identifier(name), 30);
        rig.cc().loadFromXml(xml);
        EXPECT_EQ(rig.cc().getAssignment(30), kRevTime) << name;
    }
}

TEST(MidiCCProcessor, UnreadableMapFilesLeaveTheTableEmptyAndAreKept)
{
    Rig rig;
    // Replacing the extension turns cc_map.xml into cc_map.xml.unreadable, next to the original.
    const auto bad = rig.mapFile().withFileExtension("xml.unreadable");
    // copied says whether the bad input is expected under the second name afterwards. That holds
    // for the regular files, but not for the folder or the pipe.
    struct Case { const char* what; std::function<void(const juce::File&)> make; bool copied; };
    // The truncated text, the invalid UTF-8 and the processing instruction each carry an entry for
    // the reverb time on controller 3, so a reader that kept part of a bad file would show up in
    // the table. The 200000 open elements would exhaust the stack of a parser that recurses
    // without a limit. In the UTF-8 case sizeof b - 1 leaves out the terminating zero.
    const Case cases[] = {
        { "truncated", [](const juce::File& f) { f.replaceWithText("<midi_control_change_assign _Rev_Time=\"3"); }, true },
        { "invalid UTF-8", [](const juce::File& f) { const char b[] = "<a _Rev_Time=\"3\" x=\"\xff\xfe\"/>"; f.replaceWithData(b, sizeof b - 1); }, true },
        { "empty", [](const juce::File& f) { f.create(); }, true },
        { "processing instruction", [](const juce::File& f) { f.replaceWithText("<midi_control_change_assign _Rev_Time=\"3\"><?x?>b</midi_control_change_assign>"); }, true },
        { "deep nesting", [](const juce::File& f) { f.replaceWithText(juce::String::repeatedString("<a>", 200000)); }, true },
        { "folder", [](const juce::File& f) { f.createDirectory(); }, false },
        { "pipe", [](const juce::File& f) { ::mkfifo(f.getFullPathName().toRawUTF8(), 0600); }, false },
    };
    for (const auto& c : cases)
    {
        // The order matters: closing writes a map file, deleting then removes it or the folder or
        // pipe of the previous case, and only then is the new input made. The old copy goes too,
        // so that it cannot satisfy the check for this case.
        rig.p.reset();
        rig.mapFile().deleteRecursively();
        bad.deleteFile();
        c.make(rig.mapFile());
        rig.open();
        for (int n = 0; n < MidiCCProcessor::kNumControllers; ++n)
            ASSERT_EQ(rig.cc().getAssignment(n), -1) << c.what;
        EXPECT_EQ(bad.existsAsFile(), c.copied) << c.what;
    }
    // Closing first keeps the shutdown from writing the file again after it has been deleted.
    rig.p.reset();
    rig.mapFile().deleteRecursively();
}

TEST(MidiCCProcessor, MapRoundTripsThroughFilesAndTheShutdown)
{
    Rig rig;
    const int knob = slotOneKnob(*rig.p);
    const int first = findIndex(*rig.p, [&](int, auto&) { return true; });
    ASSERT_GE(knob, 0);
    auto& cc = rig.cc();
    cc.assignController(5, knob);
    cc.assignController(3, kRevTime);
    // 95 is the highest controller that can be learned, so the round trip covers the upper edge of
    // the table.
    cc.assignController(95, first);

    // Ascending controller order; the space written as an underscore.
    const auto xml = cc.createXml();
    ASSERT_TRUE(xml->hasTagName("midi_control_change_assign"));
    ASSERT_EQ(xml->getNumAttributes(), 3);
    // Controllers 3, 5 and 95 were assigned in the order 5, 3, 95, so finding the reverb time
    // first shows that the output is sorted by controller.
    EXPECT_EQ(xml->getAttributeName(0), "_Rev_Time");
    EXPECT_EQ(xml->getAttributeName(1), juce::String(idOf(*rig.p, knob)));
    EXPECT_EQ(xml->getIntAttribute(juce::String(idOf(*rig.p, knob))), 5);

    // Neither parent folder exists yet, so the save succeeds only if it creates them.
    const auto file = rig.folders.base.getChildFile("maps/nested/mine.xml");
    ASSERT_TRUE(cc.saveTo(file));
    // Emptying the table first means that the assignments checked below can have come only from
    // the file.
    cc.clearAssignments();
    auto read = MidiCCProcessor::readMapFile(file);
    ASSERT_NE(read, nullptr);
    cc.loadFromXml(*read);
    EXPECT_EQ(cc.getAssignment(5), knob);
    EXPECT_EQ(cc.getAssignment(3), kRevTime);
    EXPECT_EQ(cc.getAssignment(95), first);

    // Shutdown writes the preference file; the next start reads it.
    cc.assignController(40, first);
    // This also ends the life of the object behind cc, so everything below goes through rig.cc()
    // to reach the new processor.
    rig.p.reset();
    ASSERT_TRUE(rig.mapFile().existsAsFile());
    rig.open();
    EXPECT_EQ(rig.cc().getAssignment(5), knob);
    EXPECT_EQ(rig.cc().getAssignment(3), kRevTime);
    EXPECT_EQ(rig.cc().getAssignment(40), first);
    // The first parameter moved from 95 to 40 before the shutdown, and the file must hold the
    // later assignment alone.
    EXPECT_EQ(rig.cc().getAssignment(95), -1);
}

TEST(MidiCCProcessor, AssignmentsTravelInThePluginState)
{
    Rig rig;
    const int knob = slotOneKnob(*rig.p);
    ASSERT_GE(knob, 0);
    rig.cc().assignController(3, kRevTime);
    rig.cc().assignController(12, knob);
    juce::MemoryBlock state;
    rig.p->getStateInformation(state);

    // Separate folders rule out the preference file as the way the assignments get across.
    test::TempFolders otherFolders;
    PluginProcessor other(otherFolders.paths());
    // The knob starts on a different controller here, so the restore has to take it off 50 as well
    // as put it on 12.
    other.midiCCProcessor->assignController(50, knob);
    other.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    EXPECT_EQ(other.midiCCProcessor->getAssignment(3), kRevTime);
    EXPECT_EQ(other.midiCCProcessor->getAssignment(12), knob);
    EXPECT_EQ(other.midiCCProcessor->getAssignment(50), -1);
}

namespace {

// Dialog answers queued by the test.
struct ScriptedDialogs : MidiCCDialogs
{
    // Kept outside the dialogs because the processor takes ownership of that object, while the
    // test goes on queuing answers and reading what was asked.
    struct Log
    {
        std::deque<juce::File> files;
        std::deque<bool> overwriteAnswers;
        int overwriteQuestions = 0;
        juce::StringArray errors;
        juce::StringArray titles;
    };
    explicit ScriptedDialogs(Log& l) : log(l) {}
    void chooseFile(const juce::String& title, bool, std::function<void(const juce::File&)> done) override
    {
        log.titles.add(title);
        // The test must queue one file for each expected call, as front() on an empty deque is
        // undefined. The entry is removed before done runs, so a further question asked from
        // inside the callback gets the next answer. Since done is called directly, a save or load
        // has finished when the command returns.
        auto f = log.files.front();
        log.files.pop_front();
        done(f);
    }
    void confirmOverwrite(const juce::File&, std::function<void(bool)> done) override
    {
        ++log.overwriteQuestions;
        const bool answer = log.overwriteAnswers.front();
        log.overwriteAnswers.pop_front();
        done(answer);
    }
    void showError(const juce::String&, const juce::String& message) override { log.errors.add(message); }
    Log& log;
};

} // namespace

TEST(MidiCCProcessor, SaveAndLoadCommands)
{
    Rig rig;
    ScriptedDialogs::Log log;
    auto& cc = rig.cc();
    cc.setDialogs(std::make_unique<ScriptedDialogs>(log));
    const int a = findIndex(*rig.p, [](int, auto&) { return true; });
    const auto file = rig.folders.base.getChildFile("map.xml");
    cc.assignController(1, a);

    // Cancelled: nothing written.
    log.files = { juce::File() };
    cc.save();
    EXPECT_FALSE(file.exists());
    EXPECT_EQ(log.titles[0], "Save CC Map");

    // A new file is written without a question; an existing one only when
    // the user agrees.
    log.files = { file };
    cc.save();
    EXPECT_EQ(MidiCCProcessor::readMapFile(file)->getIntAttribute(juce::String(idOf(*rig.p, a))), 1);
    EXPECT_EQ(log.overwriteQuestions, 0);
    // Moving the parameter to controller 2 makes the two possible contents distinguishable: the
    // file still says 1 after the refused save and says 2 after the accepted one.
    cc.assignController(2, a);
    log.files = { file, file };
    log.overwriteAnswers = { false, true };
    cc.save();
    EXPECT_EQ(MidiCCProcessor::readMapFile(file)->getIntAttribute(juce::String(idOf(*rig.p, a))), 1);
    cc.save();
    EXPECT_EQ(MidiCCProcessor::readMapFile(file)->getIntAttribute(juce::String(idOf(*rig.p, a))), 2);
    EXPECT_EQ(log.overwriteQuestions, 2);

    // A write that fails is reported; a folder is no file to replace.
    const auto blocked = rig.folders.base.getChildFile("map.xml/inside.xml");
    // The first path lies below map.xml, which is a regular file, so its parent folder cannot be
    // created. The second choice is an existing folder. Both end in an error message without an
    // overwrite question, so the count of questions stays at 2.
    log.files = { blocked, rig.folders.base };
    cc.save();
    cc.save();
    ASSERT_EQ(log.errors.size(), 2);
    EXPECT_TRUE(log.errors[0].contains("could not be written"));
    EXPECT_EQ(log.overwriteQuestions, 2);
    EXPECT_TRUE(rig.folders.base.isDirectory());

    // Loading: a map replaces the table; a broken file, another kind of XML
    // or a folder is reported and changes nothing.
    const auto other = rig.folders.base.getChildFile("preset.xml");
    other.replaceWithText("<Parameters><PARAM id=\"x\" value=\"1\"/></Parameters>");
    const auto broken = rig.folders.base.getChildFile("broken.xml");
    broken.replaceWithText("<midi_control_change_assign");
    const auto hostile = rig.folders.base.getChildFile("hostile.xml");
    hostile.replaceWithText("<midi_control_change_assign _Rev_Time=\"3\"><?x?>b</midi_control_change_assign>");
    cc.clearAssignments();
    // This assignment is the marker: it must survive every load that fails, and the file saved
    // earlier does not contain it.
    cc.assignController(9, a);
    log.errors.clear();
    // The first five choices are the cancelled one and four that cannot be loaded, and they give
    // four messages because a cancel is silent. The sixth is the valid map and is left for the
    // load after the loop.
    log.files = { juce::File(), broken, other, rig.folders.base, hostile, file };
    for (int i = 0; i < 5; ++i)
    {
        cc.load();
        EXPECT_EQ(cc.getAssignment(9), a) << i;
    }
    EXPECT_EQ(log.errors.size(), 4) << log.errors.joinIntoString("\n");
    EXPECT_EQ(log.titles[log.titles.size() - 1], "Load CC Map");
    cc.load();
    // The saved map has the parameter on controller 2. Controller 9 being empty shows that the old
    // assignment did not survive beside the loaded one.
    EXPECT_EQ(cc.getAssignment(9), -1);
    EXPECT_EQ(cc.getAssignment(2), a);
}

TEST(MidiCCProcessor, AudioThreadNeitherAllocatesNorWaitsWhileAMapLoads)
{
    Rig rig;
    auto& cc = rig.cc();
    // Parameters with long identifiers: building their names would allocate.
    std::vector<int> targets;
    // Stops after eight parameters, so the map built from them uses at most controllers 0 to 7.
    // The audio thread sends 0 to 11 and thus meets both assigned and unassigned controllers.
    for (int i = 0; i < MidiCCProcessor::kNumProgramIndices && targets.size() < 8; ++i)
        if (cc.isValidProgramParameterIndex(i) && i > 1 && (i - 33) % 54 != 0 && idOf(*rig.p, i).size() > 16)
            targets.push_back(i);
    ASSERT_GE(targets.size(), 4u);

    juce::XmlElement map(MidiCCProcessor::kMapTag);
    for (std::size_t k = 0; k < targets.size(); ++k)
        map.setAttribute(juce::String(idOf(*rig.p, targets[k])), static_cast<int>(k));

    juce::MidiBuffer burst;
    // Room for the 32 events of a block is reserved before counting begins, so filling the buffer
    // does not itself allocate.
    burst.ensureSize(4096);
    std::atomic<bool> done{ false };
    // Starts at 1 so that the final check fails if the thread never stores its count. The plain
    // variable needs no lock, since it is read only after the join.
    std::size_t allocations = 1;
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, 64);
        rig.p->processBlock(buffer, burst); // first block outside the count
        test::ScopedAllocationCheck check;
        // 400 blocks keep the audio side busy while the other thread replaces the table and starts
        // learns. In each block the 32 events sit two samples apart, from 0 to 62, and so fit into
        // 64 samples.
        for (int block = 0; block < 400; ++block)
        {
            burst.clear();
            for (int e = 0; e < 32; ++e)
                burst.addEvent(juce::MidiMessage::controllerEvent(1, (block + e) % 12, (block * 7 + e) % 128), e * 2);
            buffer.clear();
            rig.p->processBlock(buffer, burst);
        }
        allocations = check.count();
        done = true;
    });
    int loads = 0;
    while (!done)
    {
        // Every pass rewrites the table and then makes a learn pending, so the controller events
        // compete with both: they look up assignments that are being replaced and can complete a
        // learn between two loads.
        cc.loadFromXml(map);
        cc.startLearning(targets[static_cast<std::size_t>(loads) % targets.size()]);
        ++loads;
    }
    audio.join();
    EXPECT_EQ(allocations, 0u);
    EXPECT_GT(loads, 0);

    // The table is whole afterwards: every parameter on at most one controller.
    for (int t : targets)
    {
        // A comparison adds 1 for each controller that holds this parameter. Zero is allowed,
        // because the last learn or load may have taken it away, but two would mean that a
        // concurrent change left a stale entry.
        int count = 0;
        for (int c = 0; c < MidiCCProcessor::kNumControllers; ++c)
            count += cc.getAssignment(c) == t;
        EXPECT_LE(count, 1);
    }
}

TEST(MidiCCProcessor, ListenersHearOfChangesOnTheTimer)
{
    Rig rig;
    struct Counter : MidiCCProcessor::Listener
    {
        int calls = 0;
        void midiCCProcessorStateChanged() override { ++calls; }
    } counter;
    auto& cc = rig.cc();
    pumpMessages(300); // the construction's change
    cc.addListener(&counter);
    const int a = findIndex(*rig.p, [](int, auto&) { return true; });
    // Three changes are made without running the message loop, so no call can have arrived yet.
    // They are then reported together in one call, and a further wait without changes brings no
    // second one.
    cc.startLearning(a);
    cc.assignController(4, a);
    cc.clearAssignments();
    EXPECT_EQ(counter.calls, 0);
    pumpMessages(400);
    EXPECT_EQ(counter.calls, 1);
    pumpMessages(300);
    EXPECT_EQ(counter.calls, 1);
    // The counter is destroyed before the rig, so it must be taken off the list while both are
    // still alive.
    cc.removeListener(&counter);
}

namespace {

// Turns a menu into one line per item, with its disabled and ticked state, so a whole menu can be
// compared at once. Only the top level is walked, without entering submenus.
juce::StringArray describe(const juce::PopupMenu& menu)
{
    juce::StringArray lines;
    juce::PopupMenu::MenuItemIterator it(menu);
    while (it.next())
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            lines.add("---");
        else
            lines.add(item.text + (item.isEnabled ? "" : " (disabled)") + (item.isTicked ? " (ticked)" : ""));
    }
    return lines;
}

// Runs the item's action directly, as a pick would, without putting a menu on screen. Items
// without an action are passed over, and a text that matches none fails the test.
void choose(const juce::PopupMenu& menu, const juce::String& text)
{
    juce::PopupMenu::MenuItemIterator it(menu);
    while (it.next())
        if (it.getItem().text == text && it.getItem().action)
            return it.getItem().action();
    FAIL() << "no item " << text;
}

} // namespace

TEST(MidiCCProcessor, LearnMenuOfAKnob)
{
    Rig rig;
    auto& cc = rig.cc();
    const int a = findIndex(*rig.p, [](int, auto&) { return true; });
    const int b = findIndex(*rig.p, [&](int i, auto&) { return i > a; });

    // With no learn pending the menu offers to start one for a. Its wording depends on whether any
    // learn is pending, not on which knob it was opened from.
    const auto enable = cc.createLearnMenu(a);
    EXPECT_EQ(describe(enable), juce::StringArray("Enable MIDI Learn"));
    choose(enable, "Enable MIDI Learn");
    EXPECT_EQ(cc.getLearningIndex(), a);

    // Another knob's menu offers to cancel the pending learn.
    const auto disable = cc.createLearnMenu(b);
    EXPECT_EQ(describe(disable), juce::StringArray("Disable MIDI Learn"));
    choose(disable, "Disable MIDI Learn");
    EXPECT_FALSE(cc.isLearning());

    // A knob's context-menu action shows that menu on screen: choosing its
    // item starts the learn for the knob's parameter, and shown again while
    // learning it stops it. (The menu is worked at once: with no window of the
    // process in focus, the framework closes it at its first timer tick.)
    auto shownMenu = [] () -> juce::Component* {
        auto& desktop = juce::Desktop::getInstance();
        // An open popup menu is a top-level component of the desktop. The search goes from the
        // last component to the first and ignores menus that are no longer showing.
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* c = desktop.getComponent(i); c->getName() == "menu" && c->isShowing())
                return c;
        return nullptr;
    };
    ASSERT_FALSE(juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        << "this test shows a menu: run it with a display (xvfb-run)";
    juce::Component knob;
    // The action is kept and called twice below: the first call leads to a learn for a, the second
    // one finds that learn pending and offers to end it.
    const auto action = PluginProcessor::makeMidiLearnFunction(cc, a, &knob);
    auto chooseTheItem = [&] {
        action();
        auto* menu = shownMenu();
        ASSERT_NE(menu, nullptr);
        // The down key highlights the first item and the return key picks it. The result is
        // delivered through the message loop, so the loop has to run before the test can look at
        // the learn state or expect the menu to be gone.
        menu->keyPressed(juce::KeyPress(juce::KeyPress::downKey));
        menu->keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
        pumpMessages(50);
        EXPECT_EQ(shownMenu(), nullptr);
    };
    chooseTheItem();
    EXPECT_EQ(cc.getLearningIndex(), a);
    EXPECT_TRUE(cc.isLearning());
    chooseTheItem();
    EXPECT_FALSE(cc.isLearning());
}

TEST(MidiCCProcessorClient, MenuShowsAssignmentAndLearnState)
{
    Rig rig;
    auto& cc = rig.cc();
    const int a = findIndex(*rig.p, [](int, auto&) { return true; });
    const int b = findIndex(*rig.p, [&](int i, auto&) { return i > a; });

    // The label becomes a child of the knob and is not registered itself, so a click on it can be
    // answered only by looking through its parents. The unrelated component has no registered
    // parent.
    juce::Component knob, otherKnob, unrelated;
    juce::Label label;
    knob.addAndMakeVisible(label);
    auto client = std::make_unique<MidiCCProcessorClient>(cc);
    client->addControl(knob, a, "Gain", "");
    client->addControl(otherKnob, b);
    juce::PopupMenu shown;
    juce::Component* shownFor = nullptr;
    // Replacing this hook captures the menu and its component instead of showing them, so the test
    // can read and work the menu without a window.
    client->presentMenu = [&](juce::PopupMenu& m, juce::Component& c) {
        shown = m;
        shownFor = &c;
    };
    auto menuFor = [&](juce::Component& c) {
        // Clearing the captured values first means that a call which presents nothing gives an
        // empty list, not the menu of the call before.
        shown = {};
        shownFor = nullptr;
        client->showMenuFor(&c);
        return describe(shown);
    };

    EXPECT_EQ(menuFor(knob), juce::StringArray({ "Unassigned (disabled)", "---", "MIDI Learn" }));
    // A click on a part of the knob opens the knob's menu; other components none.
    cc.assignController(3, a);
    // The first line names the controller and cannot be chosen. Unassign appears only while there
    // is an assignment to remove.
    EXPECT_EQ(menuFor(label), juce::StringArray({ "CC#3 (disabled)", "---", "Unassign", "MIDI Learn" }));
    EXPECT_EQ(shownFor, &knob);
    EXPECT_FALSE(client->showMenuFor(&unrelated));

    choose(shown, "Unassign");
    EXPECT_EQ(cc.findController(a), -1);

    // Ticked only on the control whose learn is pending; choosing it again
    // cancels the learn.
    menuFor(otherKnob);
    choose(shown, "MIDI Learn");
    EXPECT_EQ(cc.getLearningIndex(), b);
    // The learn is pending for b, so the knob for a must not be ticked even though isLearning is
    // true for the processor as a whole.
    EXPECT_EQ(menuFor(knob), juce::StringArray({ "Unassigned (disabled)", "---", "MIDI Learn" }));
    EXPECT_EQ(menuFor(otherKnob), juce::StringArray({ "Unassigned (disabled)", "---", "MIDI Learn (ticked)" }));
    choose(shown, "MIDI Learn");
    EXPECT_FALSE(cc.isLearning());

    // A control for no learnable parameter: learning it cancels and starts none.
    juce::Component routingKnob;
    client->addControl(routingKnob, 468);
    // A learn for another parameter is pending, so the test can see that choosing the item here
    // ends that one. The item is not ticked, because the pending learn belongs to a different
    // control.
    cc.startLearning(a);
    EXPECT_EQ(menuFor(routingKnob), juce::StringArray({ "Unassigned (disabled)", "---", "MIDI Learn" }));
    choose(shown, "MIDI Learn");
    EXPECT_FALSE(cc.isLearning());

    // After the client is gone its menu does nothing.
    cc.assignController(3, a);
    menuFor(knob);
    // The copy keeps the menu items and their actions alive after the client is destroyed. The
    // processor still exists and could be changed, so the unchanged assignment and learn state
    // show that the actions notice the client has gone.
    const auto stale = shown;
    client.reset();
    choose(stale, "Unassign");
    choose(stale, "MIDI Learn");
    EXPECT_EQ(cc.getAssignment(3), a);
    EXPECT_FALSE(cc.isLearning());
}

TEST(LookAndFeel_PopupMenu, ItemSizes)
{
    auto& look = juce_plugin_template::LookAndFeel_PopupMenu::getShared();
    EXPECT_EQ(&look, &juce_plugin_template::LookAndFeel_PopupMenu::getShared());
    int w = 0, h = 0;
    // A separator has a fixed size of 50 by 8 and does not take the height of 10 that is passed
    // in.
    look.getIdealPopupMenuItemSize({}, true, 10, w, h);
    EXPECT_EQ(w, 50);
    EXPECT_EQ(h, 8);
    // An item is 1.5 times the height of the 18-pixel menu face (the
    // multilingual one), and as wide as its text in that face plus twice that
    // height.
    const auto face = juce_plugin_template::FontProvider::retrieveMultilingualFont(18.0f);
    for (const juce::String text : { "MIDI Learn", "Unassigned", "CC#95", "" })
    {
        look.getIdealPopupMenuItemSize(text, false, 10, w, h);
        EXPECT_EQ(h, 27) << text;
        // The text width is rounded up before the margin of twice 27 is added, so a fraction of a
        // pixel does not cut the text. An empty text gives 54, the margin alone.
        EXPECT_EQ(w, static_cast<int>(std::ceil(face.getStringWidthFloat(text))) + 54) << text;
    }
    EXPECT_EQ(look.findColour(juce::PopupMenu::highlightedBackgroundColourId), juce::Colour(0xff007aff));
}
