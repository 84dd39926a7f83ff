#include "PresetLibraryFixture.h"
#include "presets/ProgramOperator.h"

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using namespace quillon_test;
using plumo::juce_plugin_template::ProgramOperator;
using plumo::juce_plugin_template::SoundDatasource;

namespace {

// The library of PresetTree (numbers 0 A, 1 a1, 2 b, 3 Zed, 4 f, 5 Mine) under
// an operator whose boxes and chooser are answered by the test.
struct PresetFileCommandsTest : ::testing::Test
{
    PresetTree tree;
    std::unique_ptr<ProgramOperator> op;
    OperatorEventRecorder recorder;

    std::vector<ProgramOperator::CommandBox> boxes;       // every box shown or asked
    std::function<void(bool)> pendingAnswer;               // the open question
    juce::File proposed;                                   // where the save dialog started
    std::function<void(const juce::File&)> pendingChoice;  // the open save dialog
    int doneCalls = 0;

    void open()
    {
        op = std::make_unique<ProgramOperator>(tree.io, tree.folders);
        op->setAlertPresenter([this](const juce::String& title, const juce::String& message) {
            boxes.push_back({ juce::MessageBoxIconType::WarningIcon, title, message, {}, {} });
        });
        op->setMessagePresenter([this](const ProgramOperator::CommandBox& box) { boxes.push_back(box); });
        op->setConfirmPresenter([this](const ProgramOperator::CommandBox& box, std::function<void(bool)> answer) {
            boxes.push_back(box);
            pendingAnswer = std::move(answer);
        });
        op->setSaveFileChooser([this](const juce::File& start, std::function<void(const juce::File&)> onClosed) {
            proposed = start;
            pendingChoice = std::move(onClosed);
        });
        op->addListener(&recorder);
    }

    void TearDown() override
    {
        if (op != nullptr)
            op->removeListener(&recorder);
        op.reset();
    }

    void clearRecords()
    {
        recorder.events.clear();
        boxes.clear();
        doneCalls = 0;
    }

    std::function<void()> countDone()
    {
        return [this] { ++doneCalls; };
    }

    void answer(bool confirmed)
    {
        ASSERT_TRUE(pendingAnswer);
        auto answerNow = std::move(pendingAnswer);
        pendingAnswer = nullptr;
        answerNow(confirmed);
    }

    void save(const juce::File& chosen)
    {
        op->openSaveDialog(countDone());
        ASSERT_TRUE(pendingChoice);
        pendingChoice(chosen);
    }

    SoundInfo entry(int number) const
    {
        SoundInfo info;
        op->getDatasource().getSoundInfo(number, info);
        return info;
    }

    SoundInfo renamed(int number, const char* name) const
    {
        auto info = entry(number);
        info.name = name;
        return info;
    }

    // Mine.xml is a favourite and sits in program-change slots 3 and 7.
    void markMine()
    {
        const auto path = tree.user("User/Mine.xml").getFullPathName();
        writeText(tree.favoritesFile(), "[{\"index\": 0, \"patch\": 5, \"path\": \"" + path + "\"}]");
        writeText(tree.programChangeFile(), "[{\"index\": 3, \"patch\": 5, \"path\": \"" + path
                                                + "\"}, {\"index\": 7, \"patch\": 5, \"path\": \"" + path + "\"}]");
    }

    // What a library opened afresh on the same folders holds for a file:
    // whether it is a favourite and which slots name it.
    static std::pair<bool, std::vector<int>> marksOf(BrowserDatasource& library, const juce::File& file)
    {
        const auto number = numberOf(library, file);
        std::vector<int> slots;
        if (number < 0)
            return { false, slots };
        const auto& table = library.getSoundReferenceTable(SoundDatasource::tableProgramChange);
        for (int slot = 0; slot < table.size(); ++slot)
            if (table.get(slot) == number)
                slots.push_back(slot);
        return { library.getSoundReferenceTable(SoundDatasource::tableFavorites).contains(number), slots };
    }

    bool folderHasTemporary(const juce::File& folder) const
    {
        for (const auto& f : folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
            if (f.getFileName().contains("_temp"))
                return true;
        return false;
    }

    std::string currentName() const { return op->getCurrentProgram().soundInfo.name; }
    std::string currentPath() const { return op->getCurrentProgram().soundInfo.path; }
    static double valueIn(const juce::File& file)
    {
        const auto program = ProgramFile::readFromFile(file, nullptr);
        return program == nullptr ? -1.0 : static_cast<double>(program->parameters.getChild(0)["value"]);
    }
};

} // namespace

// Save from the initial program into the user's bank: the proposed file, the
// processor's values on disk, the library and the current program naming the
// new file, the notices in order; a second save proposes that very file.
TEST_F(PresetFileCommandsTest, SaveWritesReloadsAndNamesTheNewFile)
{
    open();
    op->loadToCurrentProgram(op->getInitProgram());
    tree.io.applied = makeProgram({ 42 });
    clearRecords();

    op->openSaveDialog(countDone());
    EXPECT_EQ(proposed, tree.user("User/Init Preset"));

    // Typed without the extension: the file gets ".xml".
    pendingChoice(tree.user("User/Big Bottom"));
    const auto saved = tree.user("User/Big Bottom.xml");
    EXPECT_EQ(valueIn(saved), 42.0);
    EXPECT_EQ(recorder.events, (std::vector<std::string> { "modified", "saved" }));
    EXPECT_EQ(doneCalls, 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(currentName(), "Big Bottom");
    EXPECT_EQ(currentPath(), saved.getFullPathName().toStdString());
    EXPECT_EQ(op->getCurrentSoundIndex(), numberOf(op->getBrowserDatasource(), saved));
    EXPECT_GE(op->getCurrentSoundIndex(), 0);
    ASSERT_NE(op->getCurrentProgramCache(), nullptr);
    EXPECT_TRUE(op->getCurrentProgram().soundInfo.editable);
    EXPECT_GE(numberOf(*tree.openLibrary(), saved), 0);

    // Saving again starts at the current file; a factory preset starts in the user's bank.
    op->openSaveDialog({});
    EXPECT_EQ(proposed, saved);
    op->loadToCurrentProgram(3);
    op->openSaveDialog({});
    EXPECT_EQ(proposed, tree.user("User/Zed"));
}

TEST_F(PresetFileCommandsTest, CancelledSaveWritesNothing)
{
    open();
    op->loadToCurrentProgram(5);
    const auto before = tree.user("User").findChildFiles(juce::File::findFiles, false).size();
    clearRecords();

    save({});
    EXPECT_EQ(doneCalls, 1);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(tree.user("User").findChildFiles(juce::File::findFiles, false).size(), before);
}

// A write that fails is reported; the file that was there stays as it was and
// the current program still names what it named.
TEST_F(PresetFileCommandsTest, FailedSaveIsReportedAndKeepsTheOldFile)
{
    // 250 bytes: the file itself fits, the writer's temporary sibling does not.
    const auto longFile = tree.user(("User/" + std::string(246, 'L') + ".xml").c_str());
    {
        juce::FileOutputStream out(longFile);
        ASSERT_TRUE(out.openedOk());
        out << makeProgram({ 3 }).createXml()->toString();
    }
    const auto oldText = readAll(longFile);
    tree.user("User/Taken.xml").createDirectory();

    open();
    op->loadToCurrentProgram(tree.user("User/Mine.xml"));
    tree.io.applied = makeProgram({ 77 });

    for (const auto& target : { longFile, tree.user("User/Taken.xml") })
    {
        SCOPED_TRACE(target.getFileName().substring(0, 20));
        clearRecords();
        save(target);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Failed to save preset file");
        EXPECT_TRUE(boxes[0].message.contains(target.getFullPathName()));
        EXPECT_TRUE(recorder.events.empty());
        EXPECT_EQ(doneCalls, 1);
        EXPECT_EQ(currentName(), "Mine");
        EXPECT_EQ(static_cast<double>(op->getCurrentProgram().programFile.parameters.getChild(0)["value"]), 10.0);
    }
    EXPECT_EQ(readAll(longFile), oldText);
    EXPECT_TRUE(tree.user("User/Taken.xml").isDirectory());
    EXPECT_FALSE(folderHasTemporary(tree.user("User")));
}

// The chooser warned only about the name as typed; the completed name is asked for.
TEST_F(PresetFileCommandsTest, SaveAsksBeforeReplacingUnderTheCompletedName)
{
    open();
    op->loadToCurrentProgram(3);
    tree.io.applied = makeProgram({ 55 });
    clearRecords();

    save(tree.user("User/Mine"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "File already exists");
    EXPECT_EQ(boxes[0].okButton, "Overwrite");
    answer(false);
    EXPECT_EQ(valueIn(tree.user("User/Mine.xml")), 10.0);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(doneCalls, 1);

    clearRecords();
    save(tree.user("User/Mine"));
    answer(true);
    EXPECT_EQ(valueIn(tree.user("User/Mine.xml")), 55.0);
    EXPECT_EQ(recorder.events, (std::vector<std::string> { "modified", "saved" }));
    EXPECT_EQ(currentName(), "Mine");
    EXPECT_EQ(doneCalls, 1);
}

// A deleted favourite in two slots is gone from all of them, now and for a
// library opened afresh, and no "deleted outside" notice is raised for it.
TEST_F(PresetFileCommandsTest, DeleteRemovesTheFileItsFavouriteAndEverySlot)
{
    markMine();
    open();
    const auto mine = tree.user("User/Mine.xml");
    ASSERT_EQ(marksOf(op->getBrowserDatasource(), mine), (std::pair<bool, std::vector<int>> { true, { 3, 7 } }));
    op->loadToCurrentProgram(mine);

    op->openDeleteDialog(5);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].icon, juce::MessageBoxIconType::QuestionIcon);
    EXPECT_EQ(boxes[0].title, "Delete preset file");
    EXPECT_EQ(boxes[0].message, "Are you sure you want to delete this preset file?\n\nMine");
    answer(false);
    EXPECT_TRUE(mine.existsAsFile());

    clearRecords();
    op->openDeleteDialog(5);
    answer(true);
    EXPECT_FALSE(mine.exists());
    EXPECT_EQ(recorder.events, std::vector<std::string> { "reloaded" });
    EXPECT_EQ(op->getDatasource().getNumSounds(), 5);
    EXPECT_EQ(op->getDatasource().getSoundReferenceTable(SoundDatasource::tableFavorites).size(), 0);
    for (int slot = 0; slot < 128; ++slot)
        EXPECT_EQ(op->getDatasource().getSoundReferenceTable(SoundDatasource::tableProgramChange).get(slot), -1);
    EXPECT_EQ(op->getBrowserDatasource().getNumAlertMessages(), 0);
    // The current program stays what it was; it just names no library entry now.
    EXPECT_EQ(currentName(), "Mine");
    EXPECT_EQ(op->getCurrentSoundIndex(), -1);

    TearDown();
    auto fresh = tree.openLibrary();
    EXPECT_EQ(fresh->getSoundReferenceTable(SoundDatasource::tableFavorites).size(), 0);
    for (const auto number : fresh->getSoundReferenceTable(SoundDatasource::tableProgramChange).getNumbers())
        EXPECT_EQ(number, -1);
    EXPECT_EQ(fresh->getNumAlertMessages(), 0);
}

TEST_F(PresetFileCommandsTest, DeleteFollowsThePathWhenTheLibraryChangedMeanwhile)
{
    markMine();
    open();
    op->openDeleteDialog(5);

    // A rescan while the question is open puts another preset at number 5.
    writeProgram(tree.user("User/Aaa.xml"), makeProgram({ 12 }));
    op->onDirectoryChanged(tree.folders.userRoot);
    const auto aaa = numberOf(op->getBrowserDatasource(), tree.user("User/Aaa.xml"));
    ASSERT_EQ(aaa, 5);
    op->getDatasource().getSoundReferenceTable(SoundDatasource::tableFavorites).add(aaa);

    answer(true);
    EXPECT_FALSE(tree.user("User/Mine.xml").exists());
    EXPECT_TRUE(tree.user("User/Aaa.xml").existsAsFile());
    EXPECT_TRUE(marksOf(op->getBrowserDatasource(), tree.user("User/Aaa.xml")).first);
}

TEST_F(PresetFileCommandsTest, DeleteAsksNothingForSharedPresetsOrUnknownNumbersAndOutlivesNoOperator)
{
    open();
    for (const auto number : { -1, 0, 3, 6 })
        op->openDeleteDialog(number);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(tree.factory("a/A.xml").existsAsFile());

    // An answer that arrives after the operator has gone does nothing.
    op->openDeleteDialog(5);
    TearDown();
    answer(true);
    EXPECT_TRUE(tree.user("User/Mine.xml").existsAsFile());
}

// A rename moves the file with its new texts; favourites and slots follow it,
// the current program follows it without its values being reloaded, and a
// program that was not renamed stays current.
TEST_F(PresetFileCommandsTest, RenameKeepsFavouritesSlotsAndTheCurrentProgram)
{
    markMine();
    open();
    op->loadToCurrentProgram(5);
    tree.io.applied = makeProgram({ 31 });   // dialled in since the load
    const auto setCalls = tree.io.setCalls;
    clearRecords();

    auto edited = renamed(5, "Groove");
    edited.comment = "round and deep";
    edited.category = "Funk";
    op->editProgram(edited, countDone());

    const auto groove = tree.user("User/Groove.xml");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(doneCalls, 1);
    EXPECT_FALSE(tree.user("User/Mine.xml").exists());
    const auto written = ProgramFile::readFromFile(groove, nullptr);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->comment, "round and deep");
    EXPECT_EQ(written->category, "Funk");
    EXPECT_EQ(valueIn(groove), 10.0);

    EXPECT_EQ(currentName(), "Groove");
    EXPECT_EQ(currentPath(), groove.getFullPathName().toStdString());
    EXPECT_EQ(op->getCurrentSoundIndex(), numberOf(op->getBrowserDatasource(), groove));
    EXPECT_EQ(op->getCurrentProgram().programFile.category, "Funk");
    EXPECT_EQ(tree.io.setCalls, setCalls);
    EXPECT_EQ(static_cast<double>(tree.io.applied.parameters.getChild(0)["value"]), 31.0);

    const std::pair<bool, std::vector<int>> marked { true, { 3, 7 } };
    EXPECT_EQ(marksOf(op->getBrowserDatasource(), groove), marked);
    TearDown();
    EXPECT_EQ(marksOf(*tree.openLibrary(), groove), marked);

    // Renaming a program that is not current leaves the current one alone.
    open();
    op->loadToCurrentProgram(3);
    op->editProgram(renamed(numberOf(op->getBrowserDatasource(), groove), "Groove 2"), countDone());
    EXPECT_TRUE(tree.user("User/Groove 2.xml").existsAsFile());
    EXPECT_EQ(currentName(), "Zed");
}

TEST_F(PresetFileCommandsTest, CommentOnlyEditRewritesTheSameFile)
{
    markMine();
    open();
    auto edited = entry(5);
    edited.comment = "new strings";
    op->editProgram(edited, countDone());

    EXPECT_EQ(doneCalls, 1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ProgramFile::readFromFile(tree.user("User/Mine.xml"), nullptr)->comment, "new strings");
    TearDown();
    auto fresh = tree.openLibrary();
    EXPECT_EQ(marksOf(*fresh, tree.user("User/Mine.xml")), (std::pair<bool, std::vector<int>> { true, { 3, 7 } }));
}

// A name can never leave the preset's folder or be cut short by the file rules.
TEST_F(PresetFileCommandsTest, IllegalNamesAreRefused)
{
    open();
    const auto folder = tree.user("User");
    const auto before = folder.findChildFiles(juce::File::findFilesAndDirectories, true).size();

    for (const auto* name : { "a/b", "../Escape", "/tmp/Abs", "Bass #1", "x:y", "back\\slash", "..", ".",
                              "tab\tname", "Pipe|line", "~Escape", "~" })
    {
        SCOPED_TRACE(name);
        clearRecords();
        op->editProgram(renamed(5, name), countDone());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "File name is illegal");
        EXPECT_EQ(boxes[0].message, "The file name contains unavailable characters: " + juce::String(name));
        EXPECT_EQ(boxes[0].okButton, "Close");
        EXPECT_EQ(doneCalls, 0);
    }

    clearRecords();
    op->editProgram(renamed(5, std::string(200, 'n').c_str()), countDone());
    EXPECT_EQ(boxes.size(), 1u);

    clearRecords();
    op->editProgram(renamed(5, ""), countDone());
    auto relative = renamed(5, "Fine");
    relative.path = "User/Mine.xml";
    op->editProgram(relative, countDone());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(doneCalls, 0);

    EXPECT_EQ(folder.findChildFiles(juce::File::findFilesAndDirectories, true).size(), before);
    EXPECT_TRUE(tree.user("User/Mine.xml").existsAsFile());
    EXPECT_FALSE(tree.folders.userRoot.getParentDirectory().getChildFile("Escape.xml").exists());
    EXPECT_FALSE(juce::File::getCurrentWorkingDirectory().getChildFile("~Escape.xml").exists());
}

// Places no preset belongs: a folder, a name the framework would read as a
// home folder, a file the user marked read-only. Each is refused with its
// reason, nothing is written and the current program stays.
TEST_F(PresetFileCommandsTest, SaveRefusesFoldersTildeNamesAndReadOnlyFiles)
{
    const auto locked = tree.user("User/Locked.xml");
    writeProgram(locked, makeProgram({ 8 }));
    ASSERT_EQ(::chmod(locked.getFullPathName().toRawUTF8(), 0444), 0);
    open();
    op->loadToCurrentProgram(tree.user("User/Mine.xml"));
    tree.io.applied = makeProgram({ 77 });
    const auto before = tree.folders.userRoot.findChildFiles(juce::File::findFilesAndDirectories, true).size();

    struct Case { juce::File chosen; const char* reason; bool asked; };
    const Case cases[] = {
        { tree.user("User"), "This is a folder, not a file name.", false },
        { tree.user("User/~Home"), "A preset name cannot begin with \"~\".", false },
        { tree.user("User/~Home.xml"), "A preset name cannot begin with \"~\".", false },
        { locked, "The file is read-only.", false },
        { tree.user("User/Locked"), "The file is read-only.", true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.chosen.getFullPathName());
        clearRecords();
        save(c.chosen);
        if (c.asked)
            answer(true);
        ASSERT_EQ(boxes.size(), c.asked ? 2u : 1u);
        EXPECT_EQ(boxes.back().title, "Failed to save preset file");
        EXPECT_TRUE(boxes.back().message.endsWith(c.reason)) << boxes.back().message;
        EXPECT_TRUE(recorder.events.empty());
        EXPECT_EQ(doneCalls, 1);
        EXPECT_EQ(currentName(), "Mine");
    }
    EXPECT_EQ(valueIn(locked), 8.0);
    EXPECT_EQ(tree.folders.userRoot.findChildFiles(juce::File::findFilesAndDirectories, true).size(), before);
    EXPECT_FALSE(tree.folders.userRoot.getChildFile("User.xml").exists());
}

TEST_F(PresetFileCommandsTest, EditRefusesReadOnlyFiles)
{
    markMine();
    const auto locked = tree.user("User/Locked.xml");
    writeProgram(locked, makeProgram({ 8 }));
    ASSERT_EQ(::chmod(locked.getFullPathName().toRawUTF8(), 0444), 0);
    open();
    const auto mine = tree.user("User/Mine.xml");
    const auto mineText = readAll(mine);
    const auto lockedText = readAll(locked);

    // Renaming onto a read-only file, and rewriting or renaming one.
    auto onto = renamed(5, "Locked");
    auto comment = entry(numberOf(op->getBrowserDatasource(), locked));
    comment.comment = "new words";
    auto away = entry(numberOf(op->getBrowserDatasource(), locked));
    away.name = "Unlocked";
    for (const auto& edited : { onto, comment, away })
    {
        SCOPED_TRACE(edited.name);
        clearRecords();
        op->editProgram(edited, countDone());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "File edit failed");
        EXPECT_EQ(boxes[0].message, "Failed to edit the file: " + juce::String(edited.name) + "\nThe file is read-only.");
        EXPECT_EQ(doneCalls, 0);
    }
    EXPECT_EQ(readAll(mine), mineText);
    EXPECT_EQ(readAll(locked), lockedText);
    EXPECT_FALSE(tree.user("User/Unlocked.xml").exists());
    TearDown();
    EXPECT_EQ(marksOf(*tree.openLibrary(), mine), (std::pair<bool, std::vector<int>> { true, { 3, 7 } }));
}

// Bass -> bass: the file ends up under the new letter case with its marks and
// no temporary file, also when a file of that spelling already stood there.
TEST_F(PresetFileCommandsTest, CaseOnlyRenameGoesThroughATemporaryFile)
{
    markMine();
    open();
    op->editProgram(renamed(5, "mine"), countDone());
    const auto lower = tree.user("User/mine.xml");
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(doneCalls, 1);
    EXPECT_TRUE(lower.existsAsFile());
    EXPECT_FALSE(tree.user("User/Mine.xml").exists());
    EXPECT_EQ(valueIn(lower), 10.0);
    EXPECT_FALSE(folderHasTemporary(tree.user("User")));
    TearDown();
    EXPECT_EQ(marksOf(*tree.openLibrary(), lower), (std::pair<bool, std::vector<int>> { true, { 3, 7 } }));

    // Where "MINE.xml" already exists the user is asked first.
    writeProgram(tree.user("User/MINE.xml"), makeProgram({ 99 }));
    clearRecords();
    open();
    op->editProgram(renamed(numberOf(op->getBrowserDatasource(), lower), "MINE"), countDone());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "File already exists");
    EXPECT_EQ(boxes[0].message, "There's already a file called: MINE\n\nAre you sure you want to overwrite it?");
    answer(true);
    EXPECT_EQ(valueIn(tree.user("User/MINE.xml")), 10.0);
    EXPECT_FALSE(lower.exists());
    EXPECT_FALSE(folderHasTemporary(tree.user("User")));
    EXPECT_EQ(doneCalls, 1);
}

// A rename whose write fails is reported; the old file, its marks and the
// library stay, and the dialog's completion does not run.
TEST_F(PresetFileCommandsTest, FailedEditIsReportedAndKeepsTheOldFile)
{
    markMine();
    tree.user("User/Taken.xml").createDirectory();
    tree.user("User/mINE.xml").createDirectory();
    open();
    const auto mine = tree.user("User/Mine.xml");
    const auto oldText = readAll(mine);

    for (const auto* name : { "Taken", "mINE" })
    {
        SCOPED_TRACE(name);
        clearRecords();
        op->editProgram(renamed(5, name), countDone());
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "File edit failed");
        EXPECT_EQ(boxes[0].message, "Failed to edit the file: " + juce::String(name));
        EXPECT_EQ(doneCalls, 0);
        EXPECT_EQ(readAll(mine), oldText);
        EXPECT_FALSE(folderHasTemporary(tree.user("User")));
    }

    // Asked to overwrite, then cancelled: nothing changes.
    writeProgram(tree.user("User/Other.xml"), makeProgram({ 4 }));
    clearRecords();
    op->editProgram(renamed(5, "Other"), countDone());
    answer(false);
    EXPECT_EQ(valueIn(tree.user("User/Other.xml")), 4.0);
    EXPECT_EQ(readAll(mine), oldText);
    EXPECT_EQ(doneCalls, 0);

    TearDown();
    EXPECT_EQ(marksOf(*tree.openLibrary(), mine), (std::pair<bool, std::vector<int>> { true, { 3, 7 } }));
}

TEST_F(PresetFileCommandsTest, EditOfAMissingOrSharedFile)
{
    open();
    const auto mine = entry(5);
    tree.user("User/Mine.xml").deleteFile();
    op->editProgram(mine, countDone());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Failed to load program file");
    EXPECT_EQ(boxes[0].message, "The file to edit is not exist...");
    EXPECT_EQ(recorder.events, std::vector<std::string> { "reloaded" });
    EXPECT_EQ(op->getDatasource().getNumSounds(), 5);
    EXPECT_EQ(doneCalls, 0);

    // A shared preset is never rewritten: passed back unchanged there is
    // nothing to do, changed it is refused.
    const auto sharedText = readAll(tree.factory("B/Zed.xml"));
    clearRecords();
    op->editProgram(entry(3), countDone());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(doneCalls, 1);

    clearRecords();
    op->editProgram(renamed(3, "Zed 2"), countDone());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "File edit failed");
    EXPECT_EQ(doneCalls, 0);
    EXPECT_EQ(readAll(tree.factory("B/Zed.xml")), sharedText);
    EXPECT_FALSE(tree.factory("B/Zed 2.xml").exists());
}

TEST_F(PresetFileCommandsTest, OpenModalDialogClosesWithTheOperator)
{
    open();
    juce::Component::SafePointer<juce::Component> dialog(new juce::Component());
    op->setOpenModalDialog(dialog.getComponent());
    TearDown();
    EXPECT_EQ(dialog.getComponent(), nullptr);
}
