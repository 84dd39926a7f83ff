/*
 * Checks how ProgramOperator scans a preset tree, loads programs from it and keeps its current
 * program when a load fails. A test prepares the tree, calls open() to build the operator on it,
 * and then compares what a load left behind: the events in recorder, the texts in alerts, the
 * operator's current program and the state applied to tree.io. The order matters, because the
 * operator scans when it is built. Programs are numbered in scan order, so the six of the tree run
 * from 0 (A) to 5 (Mine).
 */
#include "PresetLibraryFixture.h"
#include "presets/ProgramOperator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <sys/stat.h>

using namespace quillon_test;
using plumo::juce_plugin_template::Program;
using plumo::juce_plugin_template::ProgramOperator;
using plumo::juce_plugin_template::SoundDatasource;

namespace {

struct ProgramOperatorTest : ::testing::Test
{
    PresetTree tree;
    std::unique_ptr<ProgramOperator> op;
    OperatorEventRecorder recorder;
    std::vector<juce::String> alerts;

    // Called by the test bodies and not from a SetUp(), so that a test can write presets or a slot
    // list before the operator reads the tree.
    void open()
    {
        op = std::make_unique<ProgramOperator>(tree.io, tree.folders);
        op->setAlertPresenter([this](const juce::String& title, const juce::String& message) {
            alerts.push_back(title + " / " + message);
        });
        op->addListener(&recorder);
    }

    // Also called in the middle of a test to end one operator before the next open(). The null
    // check covers tests that have already reset op.
    void TearDown() override
    {
        if (op != nullptr)
            op->removeListener(&recorder);
        // Members go in reverse order, so without this reset the recorder and alerts would be
        // destroyed while the operator still lived.
        op.reset();
    }

    void clearRecords()
    {
        recorder.events.clear();
        alerts.clear();
    }

    std::string currentPath() const { return op->getCurrentProgram().soundInfo.path; }
    std::string currentName() const { return op->getCurrentProgram().soundInfo.name; }
    // Reads the first parameter of the state tree.io received, so it proves that a program was
    // really applied and not just entered as the current one.
    double appliedValue() const { return tree.io.applied.parameters.getChild(0)["value"]; }

    const std::vector<std::string> loadedEvents { "modified", "loaded" };
    const juce::String loadError = "Failed to load program file / This file format is not supported...";
};

} // namespace

TEST_F(ProgramOperatorTest, ConstructionScansAndLoadsNothing)
{
    open();
    EXPECT_EQ(tree.io.numListeners(), 1);
    EXPECT_EQ(tree.io.setCalls, 0);
    EXPECT_EQ(op->getDatasource().getNumSounds(), 6);
    EXPECT_EQ(op->getFilterState(), -2);
    EXPECT_EQ(op->getCurrentSoundIndex(), -1);
    EXPECT_EQ(op->getCurrentProgram().soundInfo.number, -1);
    EXPECT_EQ(op->getCurrentProgram().soundInfo.bankIndex, -1);
    EXPECT_EQ(op->getStateTree().getType().toString(), "ProgramOperator");
    // Checked apart from the value, because a ValueTree also gives an empty string for a property
    // it does not have.
    EXPECT_TRUE(op->getStateTree().hasProperty("lastLoadedProgramPath"));
    EXPECT_TRUE(op->getStateTree()["lastLoadedProgramPath"].toString().isEmpty());

    const auto& init = op->getInitProgram();
    EXPECT_EQ(init.soundInfo.name, "Init Preset");
    EXPECT_EQ(init.soundInfo.number, -1);
    EXPECT_FALSE(init.soundInfo.editable);
    EXPECT_TRUE(init.soundInfo.path.empty());
    EXPECT_TRUE(init.programFile.parameters.isEquivalentTo(makeProgram({ 0.25 }).parameters));

    // Done by hand here, since TearDown() skips the removal once op is null.
    op->removeListener(&recorder);
    op.reset();
    EXPECT_EQ(tree.io.numListeners(), 0);
}

TEST_F(ProgramOperatorTest, StartupLoadsTheFirstProgramOrTheInitialProgram)
{
    open();
    op->loadStartupProgram();
    EXPECT_EQ(recorder.events, loadedEvents);
    EXPECT_EQ(op->getCurrentSoundIndex(), 0);
    EXPECT_EQ(currentName(), "A");
    EXPECT_EQ(appliedValue(), 1.0);
    ASSERT_NE(op->getCurrentProgramCache(), nullptr);
    EXPECT_EQ(op->getCurrentProgramCache()->category, "BASS");

    // Ends the first operator, so that the next open() scans again and finds no programs, which
    // leaves the init program as the one to start with.
    TearDown();
    ASSERT_TRUE(tree.folders.factoryRoot.deleteRecursively());
    ASSERT_TRUE(tree.folders.userRoot.deleteRecursively());
    clearRecords();
    open();
    op->loadStartupProgram();
    EXPECT_EQ(recorder.events, loadedEvents);
    EXPECT_EQ(currentName(), "Init Preset");
    EXPECT_EQ(op->getCurrentSoundIndex(), -1);
    EXPECT_EQ(op->getCurrentProgramCache(), nullptr);
    EXPECT_EQ(appliedValue(), 0.25);
}

TEST_F(ProgramOperatorTest, LoadsByNumberFileAndRecord)
{
    open();
    op->loadToCurrentProgram(3);
    EXPECT_EQ(recorder.events, loadedEvents);
    EXPECT_EQ(currentName(), "Zed");
    EXPECT_EQ(op->getCurrentSoundIndex(), 3);
    EXPECT_EQ(appliedValue(), 7.0);

    clearRecords();
    op->loadToCurrentProgram(tree.user("User/Mine.xml"));
    EXPECT_EQ(recorder.events, loadedEvents);
    // A file that belongs to the library is matched to its number, even when it is loaded by path.
    EXPECT_EQ(op->getCurrentSoundIndex(), 5);
    EXPECT_TRUE(op->getCurrentProgram().soundInfo.editable);

    // A file outside the library names itself.
    const auto outside = tree.temp["Elsewhere/Borrowed Tone.xml"];
    writeProgram(outside, makeProgram({ 11 }, "Guest"));
    clearRecords();
    op->loadToCurrentProgram(outside);
    EXPECT_EQ(recorder.events, loadedEvents);
    EXPECT_EQ(currentName(), "Borrowed Tone");
    EXPECT_EQ(currentPath(), outside.getFullPathName().toStdString());
    EXPECT_EQ(op->getCurrentProgram().soundInfo.category, "Guest");
    EXPECT_EQ(op->getCurrentSoundIndex(), -1);
    // An index of -1 does not imply an empty cache: the outside file has a cache entry, while the
    // init program in the startup test has none.
    ASSERT_NE(op->getCurrentProgramCache(), nullptr);

    clearRecords();
    op->loadToCurrentProgram(op->getInitProgram());
    EXPECT_EQ(recorder.events, loadedEvents);
    EXPECT_EQ(currentName(), "Init Preset");
    EXPECT_EQ(op->getCurrentSoundIndex(), -1);
    EXPECT_TRUE(alerts.empty());
}

// A load that fails shows one error, sends no Loaded and leaves the current
// program exactly as it was.
TEST_F(ProgramOperatorTest, FailedLoadsKeepTheCurrentProgram)
{
    auto future = makeProgram({ 99 }, "Future");
    future.version = 1;
    writeProgram(tree.temp["Future.xml"], future);
    writeText(tree.temp["Broken.xml"], "<Quillon_PluginSuite_Preset><Attribute");
    open();
    // Sets the state that the cases are compared with. They share this operator and run in order,
    // so a case that changed the current program would also fail those after it.
    op->loadToCurrentProgram(3);

    struct Case
    {
        const char* name;
        std::function<void()> load;
        // True when exactly one error is expected. Numbers out of range, a path with nothing
        // behind it and a folder are turned down silently.
        bool alert;
    };
    // The lambdas run later, in the loop, so a case breaks or deletes its file just before loading
    // it and after the operator has scanned the tree.
    const std::vector<Case> cases = {
        { "version 1 by file", [&] { op->loadToCurrentProgram(tree.temp["Future.xml"]); }, true },
        { "broken file", [&] { op->loadToCurrentProgram(tree.temp["Broken.xml"]); }, true },
        { "missing file", [&] { op->loadToCurrentProgram(tree.temp["Nowhere.xml"]); }, false },
        { "folder", [&] { op->loadToCurrentProgram(tree.factory("a/folder.xml")); }, false },
        { "FIFO", [&] {
              ::mkfifo(tree.temp["pipe.xml"].getFullPathName().toRawUTF8(), 0600);
              // Opening a FIFO for reading normally blocks until a writer comes, so a loader that
              // simply opened the path would hang the test here.
              op->loadToCurrentProgram(tree.temp["pipe.xml"]); }, true },
        { "number out of range", [&] { op->loadToCurrentProgram(6); op->loadToCurrentProgram(-1); }, false },
        { "entry deleted outside", [&] {
              // The number still stands for the scanned entry, so this load gives an error, unlike
              // the path of a file that was not there.
              tree.factory("a/b.xml").deleteFile();
              op->loadToCurrentProgram(2); }, true },
        { "entry broken outside", [&] {
              writeText(tree.factory("a/a1.xml"), "nonsense");
              op->loadToCurrentProgram(1); }, true },
        { "refused record", [&] {
              Program p;
              p.programFile.parameters = juce::ValueTree();
              p.soundInfo.name = "Invalid";
              op->loadToCurrentProgram(p); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        clearRecords();
        c.load();
        EXPECT_EQ(alerts.size(), c.alert ? 1u : 0u);
        if (c.alert)
        {
            EXPECT_EQ(alerts[0], loadError);
        }
        // Rules out "loaded" alone; a "modified" event would not fail the case.
        EXPECT_TRUE(std::find(recorder.events.begin(), recorder.events.end(), "loaded") == recorder.events.end());
        EXPECT_EQ(currentName(), "Zed");
        EXPECT_EQ(op->getCurrentSoundIndex(), 3);
        EXPECT_EQ(op->getCurrentProgram().programFile.category, "Drive");
        EXPECT_EQ(appliedValue(), 7.0);
    }
}

TEST_F(ProgramOperatorTest, ProgramChangeGoesThroughTheSlotTable)
{
    // Written before open(), because the slots are read when the operator is built. Slot 4 has a
    // relative path, which is not accepted, while slot 9 names the same preset by its full path.
    writeText(tree.programChangeFile(),
              "[{\"index\": 127, \"patch\": 0, \"path\": \"" + tree.user("User/Mine.xml").getFullPathName()
                  + "\"}, {\"index\": 4, \"patch\": 0, \"path\": \"B/Zed.xml\"}, {\"index\": 9, \"patch\": 0, "
                    "\"path\": \"" + tree.factory("B/Zed.xml").getFullPathName() + "\"}]");
    open();
    op->loadToCurrentProgram(0);
    auto& slots = op->getDatasource().getSoundReferenceTable(SoundDatasource::tableProgramChange);
    slots.set(10, 42);   // names no program

    // -1, 128 and 1000 lie outside the slots 0 to 127, slot 0 is empty, slot 4 was not accepted
    // and slot 10 holds a number beyond the six programs. A is already current, so the empty event
    // list is what shows that nothing was loaded.
    for (const auto change : { -1, 128, 1000, 0, 4, 10 })
    {
        SCOPED_TRACE(change);
        clearRecords();
        op->processMidiProgramChangeMessageOnMainThread(change);
        EXPECT_TRUE(recorder.events.empty());
        EXPECT_TRUE(alerts.empty());
        EXPECT_EQ(currentName(), "A");
    }

    clearRecords();
    op->processMidiProgramChangeMessageOnMainThread(127);
    EXPECT_EQ(recorder.events, loadedEvents);
    EXPECT_EQ(currentName(), "Mine");

    clearRecords();
    op->processMidiProgramChangeMessageOnMainThread(9);
    EXPECT_EQ(recorder.events, loadedEvents);
    EXPECT_EQ(currentName(), "Zed");
}

TEST_F(ProgramOperatorTest, EditableFlagAndDirectoryChange)
{
    open();
    // -1 and 6 fall outside the numbers 0 to 5 and count as not editable; 0 is a factory program
    // and 5 a user one.
    EXPECT_FALSE(op->checkEditableProgram(-1));
    EXPECT_FALSE(op->checkEditableProgram(6));
    EXPECT_FALSE(op->checkEditableProgram(0));
    EXPECT_TRUE(op->checkEditableProgram(5));

    op->loadToCurrentProgram(tree.user("User/Mine.xml"));
    writeProgram(tree.factory("a/0first.xml"), makeProgram());
    clearRecords();
    // The new preset sorts first, so Mine moves from 5 to 6. The operator has to find its index
    // again without loading the program a second time, hence the single "reloaded" event.
    op->onDirectoryChanged(tree.folders.factoryRoot);
    EXPECT_EQ(recorder.events, std::vector<std::string> { "reloaded" });
    EXPECT_EQ(op->getDatasource().getNumSounds(), 7);
    EXPECT_EQ(op->getCurrentSoundIndex(), 6);
}
