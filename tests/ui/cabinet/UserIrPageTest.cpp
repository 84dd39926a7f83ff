/*
 * Works the user file page of the cabinet browser through its buttons and checks the three places
 * an import touches: the slot's path in the global tree, the program's path in the private tree
 * and the cabinet type parameter. A successful choice changes them as one undo step; a refused
 * file leaves them alone and raises the alert through the temporary tree. The page lights its
 * slots by the temporary cabinet selection, which the tests bring into line with the parameter by
 * hand.
 */
#include "cabinet/CabinetTestSupport.h"
#include "ui/cabinet/CabinetBrowser.h"

#include <sys/stat.h>

using plumo::quillon_plugin::ui::CabinetBrowser;
using plumo::quillon_plugin::ui::cabinet::CabinetBrowserPage_UserIR;
using namespace plumo::uitest;
namespace id = plumo::juce_plugin_template::PropertyIdentifier;

namespace {

constexpr unsigned kCabinetType = 28;

struct UserIrPage : CabinetFixture
{
    // The base fixture, and with it the processor, is constructed before HOME is redirected; the
    // redirect then holds for the whole test.
    HomeFolder home;
    std::unique_ptr<CabinetBrowser> browser;
    // Borrowed from the browser and invalid once that is reset.
    CabinetBrowserPage_UserIR* page = nullptr;
    juce::ValueTree program;

    void SetUp() override
    {
        CabinetFixture::SetUp();
        browser = std::make_unique<CabinetBrowser>(processor);
        browser->setBounds(0, 0, 1024, 578);
        page = &browser->getUserPage();
        program = processor.apvtsManager->getPrivateTree().state.getChildWithProperty("id", "User_IR_Param");
        set(kCabinetType, 2);
        // Parameter and selection both start at 2, a built-in cabinet, so a change to 13 and a
        // refusal that keeps 2 can be told apart.
        setTemporary(id::AmpPage_CabinetSelection, 2);
    }
    void TearDown() override
    {
        browser.reset();
        CabinetFixture::TearDown();
    }

    // Takes 0 to 5 for the slots A to F; the index is not checked.
    juce::ValueTree slot(int i)
    {
        const char* ids[] = { "Global:UserIrA", "Global:UserIrB", "Global:UserIrC",
                              "Global:UserIrD", "Global:UserIrE", "Global:UserIrF" };
        return processor.apvtsManager->getGlobalTree().state.getChildWithProperty("id", ids[i]);
    }
    // Imports through the page's file dialog seam, as the user would.
    void import(int i, const juce::File& file)
    {
        // The dialog answers at once, inside the click. The file is captured by value because the
        // page keeps this function after import() has returned.
        page->chooseFile = [file](std::function<void(const juce::File&)> done) { done(file); };
        page->getImportButton(i).triggerClick();
        pump(40);
        // After a refusal the parameter is still 2, so this writes the same value again and
        // changes nothing.
        setTemporary(id::AmpPage_CabinetSelection, (int) value(kCabinetType));
    }
};

} // namespace

TEST_F(UserIrPage, ImportIntoUserCStoresSlotProgramAndTypeAsOneStep)
{
    const auto file = writeWav(home.folder.getChildFile("Music/IR/cab.wav"), 48000.0, 300, 2);
    import(2, file);

    EXPECT_EQ(slot(2).getProperty("path").toString(), "Music/IR/cab.wav");
    EXPECT_EQ(program.getProperty("path").toString(), "Music/IR/cab.wav");
    EXPECT_EQ((int) value(kCabinetType), 13);
    EXPECT_TRUE(page->getSlotButton(2).getToggleState());
    EXPECT_EQ(page->getFileNameLabel(2).getText(), "cab.wav");
    EXPECT_EQ(page->getSlotNameLabel(2).findColour(juce::Label::textColourId).getARGB(), 0xffd6e4efu);
    EXPECT_FALSE((bool) processor.temporaryState.getProperty(id::Main_PresentDialog));
    EXPECT_TRUE(processor.temporaryState.getProperty(id::AmpPage_UserIrProblem).toString().isEmpty());

    // Both paths and the type must come back together, or the program could be left with type 13
    // and no file.
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(slot(2).getProperty("path").toString(), "");
    EXPECT_EQ(program.getProperty("path").toString(), "");
    EXPECT_EQ((int) value(kCabinetType), 2);
}

TEST_F(UserIrPage, FilesThatCannotBeUsedAreRefusedWithTheirReason)
{
    const auto fifo = home.folder.getChildFile("pipe.wav");
    // Opening a pipe that nobody writes to would block the reader, so it has to be recognised by
    // its kind before it is opened.
    ASSERT_EQ(mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    struct Case
    {
        juce::File file;
        const char* says;
    };
    // Each row fails for one reason: 44100 Hz instead of 48000, a valid header with zero frames,
    // and a pipe.
    for (const auto& c : { Case{ writeWav(home.folder.getChildFile("cd.wav"), 44100.0, 300), "48 kHz" },
                           Case{ writeWav(home.folder.getChildFile("empty.wav"), 48000.0, 0), "no samples" },
                           Case{ fifo, "not a regular file" } })
    {
        SCOPED_TRACE(c.file.getFileName());
        // Emptied so that canUndo() below speaks for this file alone.
        undo.clearUndoHistory();
        import(0, c.file);
        EXPECT_TRUE((bool) processor.temporaryState.getProperty(id::Main_PresentDialog));
        EXPECT_TRUE(processor.temporaryState.getProperty(id::Main_DialogMessage).toString().contains(c.says));
        EXPECT_EQ(slot(0).getProperty("path").toString(), "");
        EXPECT_EQ(program.getProperty("path").toString(), "");
        EXPECT_EQ((int) value(kCabinetType), 2);
        EXPECT_FALSE(undo.canUndo());
        // The alert was dismissed.
        setTemporary(id::Main_PresentDialog, false);
    }
}

TEST_F(UserIrPage, SlotsShowMissingFilesEmptySlotsAndSharedPaths)
{
    writeWav(home.folder.getChildFile("a.wav"), 48000.0, 100);
    // Passing no undo manager keeps these writes out of the history, so the count at the end sees
    // only the click.
    slot(0).setProperty("path", "a.wav", nullptr);
    slot(3).setProperty("path", "a.wav", nullptr);
    slot(1).setProperty("path", "gone/missing.wav", nullptr);
    page->updateView();

    // An empty slot has nothing to choose, while one whose file is gone stays enabled so that a
    // click can say why.
    EXPECT_FALSE(page->getSlotButton(2).isEnabled());
    EXPECT_TRUE(page->getSlotButton(1).isEnabled());
    EXPECT_EQ(page->getFileNameLabel(1).getText(), "missing.wav");
    EXPECT_EQ(page->getFileNameLabel(1).findColour(juce::Label::textColourId),
              juce::Colours::salmon.withAlpha((juce::uint8) 0x99));
    EXPECT_EQ(page->getFileNameLabel(0).findColour(juce::Label::textColourId), juce::Colour(0x99ffffffu));
    // With a built-in cabinet, nothing is lit and the cabinet is described.
    EXPECT_FALSE(page->getSlotButton(0).getToggleState());
    EXPECT_TRUE(page->getDescriptionBox().getText().isNotEmpty());

    // A missing file is refused with the alert when chosen.
    page->getSlotButton(1).triggerClick();
    pump(40);
    EXPECT_TRUE((bool) processor.temporaryState.getProperty(id::Main_PresentDialog));
    EXPECT_EQ((int) value(kCabinetType), 2);
    setTemporary(id::Main_PresentDialog, false);

    // Choosing slot A is one step and lights both slots holding its file.
    page->getSlotButton(0).triggerClick();
    pump(40);
    EXPECT_EQ((int) value(kCabinetType), 13);
    // The click moved the parameter; the lit slots follow the selection, so it is set as well.
    setTemporary(id::AmpPage_CabinetSelection, 13);
    EXPECT_TRUE(page->getSlotButton(0).getToggleState());
    // Slots are matched by path, so A and D, both holding "a.wav", light together.
    EXPECT_TRUE(page->getSlotButton(3).getToggleState());
    EXPECT_FALSE(page->getSlotButton(1).getToggleState());
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(program.getProperty("path").toString(), "");
}

TEST_F(UserIrPage, TheProcessorSaysWhyTheProgramsFileDidNotLoad)
{
    program.setProperty("path", "nowhere.wav", nullptr);
    // The type parameter stays at 2: the path and the temporary selection are enough to bring the
    // message.
    setTemporary(id::AmpPage_CabinetSelection, 13);
    const auto problem = processor.temporaryState.getProperty(id::AmpPage_UserIrProblem).toString();
    EXPECT_TRUE(problem.contains("nowhere.wav"));
    EXPECT_EQ(page->getDescriptionBox().getText(), problem);
}
