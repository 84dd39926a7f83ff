/*
 * Exercises the whole browser component on a host of fixed size, with a real ProgramOperator over
 * the fixture's preset tree. Input goes in as it would from a user: row clicks, text in the search
 * field, menu actions and dropped files. The results are read from the browser's model, its list
 * boxes, the operator's current program, the slot table and the files on disk. Much of this
 * travels through the message loop, so many steps are followed by a pump before anything is
 * checked. Alerts and operator events are recorded to be counted.
 */
#include "presets/browser/ProgramBrowserEditor.h"
#include "processor/PropertyIdentifier.h"
#include "ui/foundation/PlumoLookAndFeel.h"

#include "presets/PresetLibraryFixture.h"
#include "presets/browser/BrowserTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace quillon_test;
using namespace plumo::juce_plugin_template;

namespace {

struct BrowserEditorTest : ::testing::Test
{
    PresetTree tree;
    std::unique_ptr<ProgramOperator> op;
    juce::ValueTree temporary { "temporary" };
    plumo::ui::PlumoLookAndFeel lookAndFeel;
    juce::Component host;
    std::unique_ptr<ProgramBrowserEditor> browser;
    OperatorEventRecorder recorder;
    std::vector<juce::String> alerts;

    void SetUp() override
    {
        op = std::make_unique<ProgramOperator>(tree.io, tree.folders);
        op->setAlertPresenter([this](const juce::String& t, const juce::String& m) { alerts.push_back(t + ": " + m); });
        // The browser shares this tree and closes itself by setting the property to false, so it
        // has to start as true for the double click test to prove anything.
        temporary.setProperty(PropertyIdentifier::PresentBrowser, true, nullptr);
        host.setLookAndFeel(&lookAndFeel);
        host.setBounds(0, 0, 1024, 578);
        browser = std::make_unique<ProgramBrowserEditor>(*op, temporary);
        host.addAndMakeVisible(*browser);
        browser->setBounds(host.getLocalBounds());
        // The recorder joins after the browser is built, so events from the construction are not
        // in its list.
        op->addListener(&recorder);
    }

    void TearDown() override
    {
        op->removeListener(&recorder);
        // The browser goes first, while the operator, the tree and the look and feel it uses still
        // exist. The host then lets go of the look and feel, which JUCE requires before that
        // object is destroyed.
        browser.reset();
        host.setLookAndFeel(nullptr);
    }

    // Gives the row on display, not the library number. It changes with the view, the category and
    // the search, so it should be asked for again after any of them changes.
    int rowOf(const std::string& name)
    {
        const auto& rows = browser->getModel().displayedProgramTable;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name == name)
                return static_cast<int>(i);
        return -1;
    }

    int slot(int j) { return op->getDatasource().getSoundReferenceTable(SoundDatasource::tableProgramChange).get(j); }
};

// The items of a menu, depth first, with their texts and states.
std::vector<juce::PopupMenu::Item> items(const juce::PopupMenu& menu)
{
    // The search is recursive, so a submenu's header comes directly before its entries and the
    // indices used in the tests count both. The items are copies and keep their actions after the
    // menu itself is gone.
    std::vector<juce::PopupMenu::Item> out;
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        out.push_back(it.getItem());
    return out;
}

} // namespace

TEST_F(BrowserEditorTest, LayoutFollowsTheRowCounts)
{
    // Every row is 36 high and the parts below are pushed down by the bank rows. With 5 banks the
    // bank list ends at 28 + 180 = 208, the categories label starts at 228 and the category list
    // at 256.
    const int nb = browser->getBankListBox().getNumRows();
    const int nc = browser->getCategoryListBox().getNumRows();
    EXPECT_EQ(browser->getTitleLabel().getBounds(), juce::Rectangle<int>(79, 52, 219, 16));
    EXPECT_EQ(browser->getBankListBox().getBounds(), juce::Rectangle<int>(0, 28, 219, 36 * nb));
    EXPECT_EQ(browser->getCategoriesLabel().getY(), 36 * nb + 48);
    EXPECT_EQ(browser->getCategoryListBox().getBounds(), juce::Rectangle<int>(0, 36 * nb + 76, 219, 36 * nc));
    EXPECT_EQ(browser->getProgramListBox().getBounds(), juce::Rectangle<int>(344, 87, 613, 441));
    EXPECT_EQ(browser->getSearchEditor().getBounds(), juce::Rectangle<int>(374, 53, 208, 15));
    EXPECT_EQ(browser->getClearSearchButton().getBounds(), juce::Rectangle<int>(566, 52, 16, 16));
    EXPECT_EQ(browser->getCloseButton().getBounds(), juce::Rectangle<int>(939, 50, 16, 16));
    // The scrolled content ends exactly with the last category row, so there is neither a cut-off
    // row nor empty space below it.
    EXPECT_EQ(browser->getCollectionViewport().getViewedComponent()->getHeight(), 36 * nb + 76 + 36 * nc);
}

TEST_F(BrowserEditorTest, FreshBrowserAndSearch)
{
    EXPECT_EQ(browser->getBankListBox().getLastRowSelected(), 0);
    EXPECT_EQ(browser->getCategoryListBox().getLastRowSelected(), 0);
    EXPECT_FALSE(browser->getClearSearchButton().isVisible());
    EXPECT_EQ(browser->getSearchEditor().getTextToShowWhenEmpty(), "Search");

    // The unfiltered count is kept so that clearing the search can be shown to bring back every
    // row.
    const auto all = browser->getModel().displayedProgramTable.size();
    browser->getSearchEditor().setText("zed", true);
    pump(); // the text editor reports a change through the message loop
    EXPECT_TRUE(browser->getClearSearchButton().isVisible());
    EXPECT_EQ(browser->getModel().displayedProgramTable.size(), 1u);
    // The click is posted, and the emptied field reports its change later still, so the results
    // are read only after the pump.
    browser->getClearSearchButton().triggerClick();
    pump();
    EXPECT_TRUE(browser->getSearchEditor().isEmpty());
    EXPECT_FALSE(browser->getClearSearchButton().isVisible());
    EXPECT_EQ(browser->getModel().displayedProgramTable.size(), all);
}

TEST_F(BrowserEditorTest, CategoryRowsSetTheFilter)
{
    // Row 0 is "All", so three categories are needed for row 3 to exist. Clicking it sets the
    // operator's filter to category 2, while the model keeps the row number 3.
    ASSERT_GE(op->getDatasource().getNumCategories(), 3);
    click(browser->getCategoryListBox(), 3);
    EXPECT_EQ(op->getFilterState(), 2);
    EXPECT_EQ(browser->getModel().categoryIndex.get(), 3);
    click(browser->getCategoryListBox(), 3); // the second click goes back to All
    EXPECT_EQ(op->getFilterState(), SoundDatasource::allCategories);
    EXPECT_EQ(browser->getModel().categoryIndex.get(), 0);
}

TEST_F(BrowserEditorTest, ClickLoadsDoubleClickCloses)
{
    const int row = rowOf("Zed");
    ASSERT_GE(row, 0);
    click(browser->getProgramListBox(), row);
    pump();
    EXPECT_EQ(op->getCurrentProgram().soundInfo.name, "Zed");
    EXPECT_EQ(browser->getProgramListBox().getLastRowSelected(), row);

    // The double click handler is called directly, without another press and release, so closing
    // is tested apart from loading.
    auto* rc = browser->getProgramListBox().getViewport().getComponentForRow(row);
    rc->mouseDoubleClick(mouseEvent(*rc, leftButton));
    EXPECT_FALSE(static_cast<bool>(temporary[PropertyIdentifier::PresentBrowser]));
}

TEST_F(BrowserEditorTest, RightClickLoadsNothingAndKeepsTheSelection)
{
    const int zed = rowOf("Zed"), mine = rowOf("Mine");
    click(browser->getProgramListBox(), zed);
    pump();
    // The path identifies the loaded program better than its name, which two banks could share.
    const auto before = op->getCurrentProgram().soundInfo.path;
    click(browser->getProgramListBox(), mine, rightButton);
    pump();
    // The right click opens a menu that would otherwise outlive the test. Dismissing it is
    // finished by the message loop, hence the second pump.
    juce::PopupMenu::dismissAllActiveMenus();
    pump();
    EXPECT_EQ(op->getCurrentProgram().soundInfo.path, before);
    EXPECT_EQ(browser->getModel().programTableIndex.get(), zed);
}

TEST_F(BrowserEditorTest, ProgramMenu)
{
    auto& library = op->getDatasource();
    const int mine = numberOf(op->getBrowserDatasource(), tree.user("User/Mine.xml"));
    const int zed = numberOf(op->getBrowserDatasource(), tree.factory("B/Zed.xml"));

    const auto userItems = items(browser->createProgramPopupMenu(mine));
    // Flattened, the menu holds the submenu header at 0, "No Assign" at 1, the 128 slots at 2 to
    // 129, then edit at 130 and delete at 131. Slot j is therefore item j + 2, and its label
    // counts from one: slot 0 reads "001".
    ASSERT_EQ(userItems.size(), 3u + 1u + 128u);
    EXPECT_EQ(userItems[0].text, "Add to Program Change");
    EXPECT_EQ(userItems[1].text, "No Assign");
    EXPECT_TRUE(userItems[2].text.startsWith("001 "));
    EXPECT_TRUE(userItems[129].text.startsWith("128 "));
    EXPECT_TRUE(userItems[130].isEnabled); // edit
    EXPECT_TRUE(userItems[131].isEnabled); // delete
    const auto factoryItems = items(browser->createProgramPopupMenu(zed));
    EXPECT_FALSE(factoryItems[130].isEnabled);
    EXPECT_FALSE(factoryItems[131].isEnabled);

    // Program in slot 9 moved to slot 5 from its menu: slot 9 empties, one notice.
    auto& table = library.getSoundReferenceTable(SoundDatasource::tableProgramChange);
    table.set(9, zed);
    // A second slot with the same program shows that the move empties every earlier slot, not just
    // the first one found.
    table.set(40, zed);
    recorder.events.clear();
    const auto menu = items(browser->createProgramPopupMenu(zed));
    // Item 7 is slot 5, labelled "006".
    menu[2 + 5].action();
    EXPECT_EQ(slot(5), zed);
    EXPECT_EQ(slot(9), -1);
    EXPECT_EQ(slot(40), -1);
    // Three slots change here, yet listeners must hear of it once. The events were cleared just
    // before the action, so earlier notices do not count.
    EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "changed"), 1);

    // "No Assign" empties every slot that holds it.
    table.set(3, zed);
    items(browser->createProgramPopupMenu(zed))[1].action();
    EXPECT_EQ(table.indexOf(zed), -1);
}

TEST_F(BrowserEditorTest, ProgramChangeAssignMenu)
{
    auto& library = op->getDatasource();
    // With no favorites the menu must leave out its favorites entry, which is checked below.
    library.getSoundReferenceTable(SoundDatasource::tableFavorites).clear();
    auto& table = library.getSoundReferenceTable(SoundDatasource::tableProgramChange);
    for (int j = 0; j < table.size(); ++j)
        table.set(j, -1);

    auto menu = items(browser->createProgramChangeAssignPopupMenu(4));
    EXPECT_EQ(menu[0].text, "No Assign");
    EXPECT_TRUE(menu[0].isTicked);
    bool sawAll = false, sawFavorites = false, sawUncategorized = false;
    for (const auto& item : menu)
    {
        // The items are flattened, so each flag collects a hit from anywhere in the menu.
        sawAll |= item.text == "Select from all programs";
        sawFavorites |= item.text == "Select from favorite programs";
        sawUncategorized |= item.text == "Uncategorized";
        // Program entries carry the library number plus 2 as their ID, so the IDs from 2 up
        // without a submenu are programs. None may be ticked while the slot is empty.
        if (item.subMenu == nullptr && item.itemID >= 2)
            EXPECT_FALSE(item.isTicked) << item.text;
    }
    EXPECT_TRUE(sawAll);
    EXPECT_FALSE(sawFavorites);
    EXPECT_TRUE(sawUncategorized);

    // Choosing a program fills the slot and takes it from any other slot.
    const int zed = numberOf(op->getBrowserDatasource(), tree.factory("B/Zed.xml"));
    // Slot 77 is filled after the menu was built, so the action must look at the table when it
    // runs and not rely on what it held before.
    table.set(77, zed);
    for (const auto& item : menu)
    {
        if (item.itemID == zed + 2 && item.subMenu == nullptr)
        {
            item.action();
            // The same program can be listed under several submenus; one action is enough, so the
            // loop stops at the first entry.
            break;
        }
    }
    EXPECT_EQ(slot(4), zed);
    EXPECT_EQ(slot(77), -1);
}

TEST_F(BrowserEditorTest, DropImport)
{
    TempFolder outside;
    const auto bass = outside.get().getChildFile("Bass.xml");
    writeProgram(bass, makeProgram({ 0.3 }, "Funk"));
    const auto text = outside.get().getChildFile("notes.txt");
    writeText(text, "not a preset");

    EXPECT_FALSE(browser->isInterestedInFileDrag({ text.getFullPathName() }));
    EXPECT_FALSE(browser->isInterestedInFileDrag({}));
    // One preset among the files is enough to accept the drag; the text file alone or an empty
    // list is not.
    EXPECT_TRUE(browser->isInterestedInFileDrag({ text.getFullPathName(), bass.getFullPathName() }));

    const auto userFolder = BrowserDatasource::getProgramSaveDirectory(tree.folders.userRoot);
    // A preset named Bass is already in the target folder, so the dropped one must be stored as
    // "Bass(2)" and then loaded under that name.
    writeProgram(userFolder.getChildFile("Bass.xml"), makeProgram({ 0.9 }));
    browser->fileDragEnter({ bass.getFullPathName() }, 0, 0);
    EXPECT_TRUE(browser->isFileDragActive());
    browser->filesDropped({ bass.getFullPathName(), text.getFullPathName() }, 0, 0);
    EXPECT_FALSE(browser->isFileDragActive());
    EXPECT_TRUE(userFolder.getChildFile("Bass(2).xml").existsAsFile());
    EXPECT_EQ(op->getCurrentProgram().soundInfo.name, "Bass(2)");
    EXPECT_TRUE(alerts.empty()); // the text file is skipped without a word

    // A folder becomes a bank (with a free name); nothing is loaded.
    const auto live = outside.get().getChildFile("Live");
    writeProgram(live.getChildFile("One.xml"), makeProgram({ 0.1 }));
    writeProgram(live.getChildFile("sub/Two.xml"), makeProgram({ 0.2 }));
    // The bank name is taken by an empty folder, so the import has to go to "Live(2)", with its
    // subfolder kept.
    tree.folders.userRoot.getChildFile("Live").createDirectory();
    const auto loaded = op->getCurrentProgram().soundInfo.path;
    browser->filesDropped({ live.getFullPathName() }, 0, 0);
    EXPECT_TRUE(tree.folders.userRoot.getChildFile("Live(2)/One.xml").existsAsFile());
    EXPECT_TRUE(tree.folders.userRoot.getChildFile("Live(2)/sub/Two.xml").existsAsFile());
    EXPECT_EQ(op->getCurrentProgram().soundInfo.path, loaded);

    // A folder link and the user root itself are refused with a message.
    const auto link = outside.get().getChildFile("Linked");
    // The link points to a folder that was imported without trouble above, so the refusal can only
    // be due to the link.
    ASSERT_EQ(::symlink(live.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()), 0);
    alerts.clear();
    browser->filesDropped({ link.getFullPathName() }, 0, 0);
    EXPECT_FALSE(tree.folders.userRoot.getChildFile("Linked").exists());
    EXPECT_EQ(alerts.size(), 1u);
    // Clearing before each drop lets the count of one stand for that refusal alone.
    alerts.clear();
    // The user root is where banks are stored, so importing it would mean copying a folder into
    // itself.
    browser->filesDropped({ tree.folders.userRoot.getFullPathName() }, 0, 0);
    EXPECT_EQ(alerts.size(), 1u);
}

TEST_F(BrowserEditorTest, SelectionFollowsAProgramLoadedElsewhere)
{
    const int zed = numberOf(op->getBrowserDatasource(), tree.factory("B/Zed.xml"));
    // The browser takes no part in this load; it learns of it through the operator. Both the
    // model's index and the selected list row must follow, since either could lag behind the
    // other.
    op->loadToCurrentProgram(zed); // as a MIDI program change does
    pump();
    EXPECT_EQ(browser->getModel().programTableIndex.get(), rowOf("Zed"));
    EXPECT_EQ(browser->getProgramListBox().getLastRowSelected(), rowOf("Zed"));
}
