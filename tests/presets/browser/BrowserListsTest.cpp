/*
 * Checks the browser's list boxes and the models behind them. The first tests drive a list with a
 * RecordingModel, whose log of callbacks shows what a key, a click or a changed row count makes
 * the list report, and in which order. The later ones join a real operator, editor model and table
 * model, so that a click runs from the list through ProgramTableModel to a listener. Changes to a
 * model reach the list on updateContent(), and pump() is called after clicks before the events are
 * compared.
 */
#include "presets/browser/BrowserListBox.h"
#include "presets/browser/BrowserListModels.h"
#include "presets/browser/ProgramBrowserEditorModel.h"

#include "presets/PresetLibraryFixture.h"
#include "presets/browser/BrowserTestSupport.h"

#include <gtest/gtest.h>

using namespace quillon_test;
using namespace plumo::juce_plugin_template;

namespace {

// A model of n rows that records what the list tells it.
struct RecordingModel : juce::ListBoxModel
{
    // Can be changed while a list uses the model; the list takes up the new count on its next
    // updateContent().
    int rows = 0;
    std::vector<std::string> calls;
    int getNumRows() override { return rows; }
    void paintListBoxItem(int, juce::Graphics&, int, int, bool) override {}
    // Reports -1 when the selection has been cleared.
    void selectedRowsChanged(int last) override { calls.push_back("selected " + std::to_string(last)); }
    void listBoxItemClicked(int row, const juce::MouseEvent&) override { calls.push_back("clicked " + std::to_string(row)); }
    void backgroundClicked(const juce::MouseEvent&) override { calls.push_back("background"); }
};

// The list does not own the model, so callers declare the model first and let it outlive the list.
// Rows come before columns in the parameters, and as both are ints a swap would compile.
template <typename List>
std::unique_ptr<List> makeList(RecordingModel& model, int rows, int columns, int rowHeight, int width, int height)
{
    model.rows = rows;
    auto list = std::make_unique<List>();
    list->setNumColumns(columns);
    list->setModel(&model);
    list->setRowHeight(rowHeight);
    list->setBounds(0, 0, width, height);
    list->setVisible(true);
    // Hides the scroll bars, so they take no part in the pixel positions the tests expect.
    list->getViewport().setScrollBarsShown(false, false);
    list->updateContent();
    return list;
}

} // namespace

TEST(BrowserListBox, ProgramGridGeometry)
{
    RecordingModel model;
    auto list = makeList<ProgramListBox>(model, 5, 2, 44, 605, 441);
    auto& vp = list->getViewport();
    // Five rows in two columns need three lines, and 3 * 44 = 132. Rows run from left to right
    // first, so row 4 starts the third line at y = 88.
    EXPECT_EQ(vp.getViewedComponent()->getHeight(), 132);
    EXPECT_EQ(vp.getComponentForRow(4)->getBounds(), juce::Rectangle<int>(0, 88, 264, 44));
    // The second column starts at 328, which leaves a gap of 64 after the first cell of 264.
    EXPECT_EQ(vp.getComponentForRow(1)->getBounds(), juce::Rectangle<int>(328, 0, 264, 44));
    // More components than the model has rows, so some of them stand for no row.
    EXPECT_EQ(vp.getPoolSize(), 24);

    // A cell 264 wide carries its star at (232, 14).
    auto* row = vp.getComponentForRow(0);
    // Owned by the list once refreshComponentForRow() has returned it, hence no delete in this
    // test.
    auto* star = new juce::Component();
    struct OneButton : RecordingModel
    {
        juce::Component* give;
        juce::Component* refreshComponentForRow(int r, bool, juce::Component* existing) override
        {
            // Hands the star over once and leaves a null pointer, so that it cannot be given to
            // the list a second time.
            if (r == 0 && existing == nullptr)
                return std::exchange(give, nullptr);
            return existing;
        }
    } withStar;
    withStar.rows = 5;
    withStar.give = star;
    list->setModel(&withStar);
    EXPECT_EQ(row->getCustomComponent(), star);
    // The star keeps 16 pixels to the right edge (264 - 232 - 16) and is centred in height: (44 -
    // 16) / 2 = 14.
    EXPECT_EQ(star->getBounds(), juce::Rectangle<int>(232, 14, 16, 16));
    // withStar was declared after the list and is destroyed before it, so the list has to let go
    // of it here.
    list->setModel(nullptr);
}

TEST(BrowserListBox, ProgramSeparatorRunsDownTheGap)
{
    RecordingModel model;
    auto list = makeList<ProgramListBox>(model, 2, 2, 44, 613, 100);
    // On black the brightness is 0, so light at x = 296 comes from the separator. At y = 50 the
    // point lies below the single line of cells, which shows that the separator runs on past the
    // rows.
    list->setColour(juce::ListBox::backgroundColourId, juce::Colours::black);
    const auto image = list->createComponentSnapshot(list->getLocalBounds(), true, 1.0f);
    EXPECT_GT(image.getPixelAt(296, 50).getBrightness(), 0.05f);
    EXPECT_EQ(image.getPixelAt(290, 50).getBrightness(), 0.0f);
}

TEST(BrowserListBox, GridKeys)
{
    struct Case
    {
        // A start of -1 means no selection. Down and up move by the number of columns, right and
        // left by one: from -1, down in two columns gives 1 and right gives 0. From row 4 of 5 a
        // step down would reach 6, so the selection stays.
        int columns, rows, start;
        int key;
        int expected;
    };
    using KP = juce::KeyPress;
    const Case cases[] = {
        { 2, 5, -1, KP::downKey, 1 },  { 1, 5, -1, KP::downKey, 0 }, { 2, 5, -1, KP::rightKey, 0 },
        { 2, 5, -1, KP::upKey, -1 },   { 2, 5, -1, KP::leftKey, -1 }, { 2, 5, 4, KP::downKey, 4 },
        { 2, 5, 4, KP::rightKey, 4 },  { 2, 5, 3, KP::upKey, 1 },     { 2, 5, 3, KP::leftKey, 2 },
    };
    for (const auto& c : cases)
    {
        RecordingModel model;
        auto list = makeList<ProgramListBox>(model, c.rows, c.columns, 44, 605, 441);
        if (c.start >= 0)
            list->selectRow(c.start);
        // The key counts as handled even when the selection cannot move.
        EXPECT_TRUE(list->keyPressed(KP(c.key)));
        EXPECT_EQ(list->getLastRowSelected(), c.expected) << c.columns << " columns from " << c.start;
    }
    RecordingModel model;
    auto list = makeList<CategoryListBox>(model, 5, 1, 36, 200, 200);
    // Returning false lets the key go on to the parent component.
    for (int key : { KP::pageDownKey, KP::homeKey, KP::endKey, KP::deleteKey })
        EXPECT_FALSE(list->keyPressed(KP(key)));
}

TEST(BrowserListBox, BankKeys)
{
    using KP = juce::KeyPress;
    RecordingModel model;
    auto list = makeList<BankListBox>(model, 3, 1, 36, 200, 200);
    // With nothing selected, up picks the first bank, whereas the program grid stays at -1.
    EXPECT_TRUE(list->keyPressed(KP(KP::upKey)));
    EXPECT_EQ(list->getLastRowSelected(), 0);
    list->selectRow(-1);
    EXPECT_TRUE(list->keyPressed(KP(KP::downKey)));
    EXPECT_EQ(list->getLastRowSelected(), 0);
    list->selectRow(2);
    model.calls.clear();
    EXPECT_TRUE(list->keyPressed(KP(KP::downKey)));
    EXPECT_EQ(list->getLastRowSelected(), 2);
    // At the last row the key is used up, but the model hears nothing, because the selection did
    // not change.
    EXPECT_TRUE(model.calls.empty());
    EXPECT_FALSE(list->keyPressed(KP(KP::pageDownKey)));
}

TEST(BrowserListBox, CategorySecondClickGoesBackToAll)
{
    RecordingModel model;
    auto list = makeList<CategoryListBox>(model, 5, 1, 36, 200, 200);
    list->selectRow(3);
    model.calls.clear();

    auto* rc = list->getViewport().getComponentForRow(3);
    rc->mouseDown(mouseEvent(*rc, leftButton));
    EXPECT_TRUE(model.calls.empty()); // nothing at the press
    // Waits for the release: the selection goes back to row 0 first, and the click is still
    // reported for row 3, where it happened.
    rc->mouseUp(mouseEvent(*rc, leftButton));
    EXPECT_EQ(model.calls, (std::vector<std::string> { "selected 0", "clicked 3" }));

    model.calls.clear();
    // Row 0 is selected already and has nothing to fall back to, so just the click is reported.
    click(*list, 0);
    EXPECT_EQ(model.calls, (std::vector<std::string> { "clicked 0" }));
    EXPECT_EQ(list->getLastRowSelected(), 0);
}

TEST(BrowserListBox, RightClicks)
{
    RecordingModel model;
    auto list = makeList<BankListBox>(model, 5, 1, 36, 200, 200);
    list->selectRow(1);
    model.calls.clear();
    // On a selected row the right button sends the click alone; on another row it selects first,
    // so the model knows the new selection when the click arrives.
    click(*list, 1, rightButton);
    EXPECT_EQ(model.calls, (std::vector<std::string> { "clicked 1" }));
    model.calls.clear();
    click(*list, 2, rightButton);
    EXPECT_EQ(model.calls, (std::vector<std::string> { "selected 2", "clicked 2" }));
}

TEST(BrowserListBox, SelectionIsTrimmedToTheRows)
{
    RecordingModel model;
    auto program = makeList<ProgramListBox>(model, 5, 2, 44, 605, 441);
    program->selectRow(4);
    model.calls.clear();
    // Row 4 no longer exists among three rows. The selection is cleared, not moved to the last
    // row, and the model is told once.
    model.rows = 3;
    program->updateContent();
    EXPECT_EQ(model.calls, (std::vector<std::string> { "selected -1" }));
    EXPECT_EQ(program->getLastRowSelected(), -1);

    model.calls.clear();
    juce::SparseSet<int> beyond;
    // The end of the range is exclusive, so this selects row 7 alone. It is trimmed away, and as
    // the selection was empty before, no callback follows.
    beyond.addRange({ 7, 8 });
    program->setSelectedRows(beyond);
    EXPECT_TRUE(program->getSelectedRows().isEmpty());
    EXPECT_TRUE(model.calls.empty());

    // Selecting beyond the rows clears a selection, except in the category list.
    program->selectRow(1);
    program->selectRow(9);
    EXPECT_EQ(program->getLastRowSelected(), -1);
    RecordingModel categories;
    auto category = makeList<CategoryListBox>(categories, 3, 1, 36, 200, 200);
    category->selectRow(1);
    category->selectRow(9);
    EXPECT_EQ(category->getLastRowSelected(), 1);
}

TEST(BrowserListBox, ZeroColumnsAreOne)
{
    RecordingModel model;
    // A column count of 0 is raised to 1, so the five rows stand one below another at 220 pixels
    // instead of 132 in two columns.
    auto list = makeList<ProgramListBox>(model, 5, 0, 44, 605, 441);
    EXPECT_EQ(list->getNumColumns(), 1);
    EXPECT_EQ(list->getViewport().getViewedComponent()->getHeight(), 5 * 44);
}

//==============================================================================
namespace {

struct ListenerLog : BrowserUIModelListener
{
    std::vector<std::string> events;
    void onSelectionChanged(ABrowserUIModel*, int row) override { events.push_back("selection " + std::to_string(row)); }
    void onItemClicked(ABrowserUIModel*, int row, const juce::MouseEvent&) override
    {
        events.push_back("click " + std::to_string(row));
    }
    // Not logged, so the tests say nothing about double clicks.
    void onItemDoubleClicked(ABrowserUIModel*, int, const juce::MouseEvent&) override {}
    void onProgramSelectTriggered(ABrowserUIModel*) override { events.push_back("load"); }
};

// The member order matters: the operator needs the tree, the editor model the operator's
// datasource, and the table model both. In reverse, the list goes before the table model it points
// to.
struct ProgramListTest : ::testing::Test
{
    PresetTree tree;
    ProgramOperator op { tree.io, tree.folders };
    ProgramBrowserEditorModel model { op.getBrowserDatasource() };
    ProgramTableModel tableModel { model, model.displayedProgramTable, op };
    ProgramListBox list;
    ListenerLog log;

    void SetUp() override
    {
        tableModel.listener = &log;
        model.bankIndex = 0;
        model.categoryIndex = 0;
        // Fills the displayed table for the bank and category chosen above, so both are set first.
        model.refreshAll();
        list.setNumColumns(2);
        list.setModel(&tableModel);
        list.setRowHeight(44);
        list.setBounds(0, 0, 605, 441);
        list.setVisible(true);
        list.updateContent();
    }

};

} // namespace

TEST_F(ProgramListTest, LeftClickLoadsOnceRightClickNever)
{
    click(list, 1);
    pump();
    // The selection and the click come before the load, and the load comes once.
    EXPECT_EQ(log.events, (std::vector<std::string> { "selection 1", "click 1", "load" }));

    log.events.clear();
    click(list, 2, rightButton);
    pump();
    EXPECT_EQ(log.events, (std::vector<std::string> { "selection 2", "click 2" }));

    log.events.clear();
    // Holding Ctrl makes a left click behave like a right click: it selects the row but does not
    // load the program.
    click(list, 3, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier));
    pump();
    EXPECT_EQ(log.events, (std::vector<std::string> { "selection 3", "click 3" }));
}

TEST_F(ProgramListTest, StarAddsAndRemovesOnce)
{
    auto& favorites = op.getDatasource().getSoundReferenceTable(SoundDatasource::tableFavorites);
    favorites.clear();
    auto* star = dynamic_cast<juce::ImageButton*>(list.getViewport().getComponentForRow(0)->getCustomComponent());
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->getTooltip(), "Add to favorite");
    EXPECT_FALSE(star->getToggleState());

    // The favourites hold program numbers, not row indices, so the number is what the table must
    // contain later.
    const int number = model.displayedProgramTable[0].number;
    // triggerClick() works asynchronously, so the click has no effect until pump() has run the
    // message queue.
    star->triggerClick();
    pump();
    star->triggerClick(); // the row was not refreshed: still "Add", and never twice
    pump();
    EXPECT_EQ(favorites.getNumbers(), std::vector<int>({ number }));

    // Updates the same button in place, which is why star can still be used afterwards and its
    // next click removes the favourite.
    list.updateContent();
    EXPECT_TRUE(star->getToggleState());
    EXPECT_EQ(star->getTooltip(), "Remove from favorite");
    star->triggerClick();
    pump();
    EXPECT_TRUE(favorites.getNumbers().empty());
}

TEST_F(ProgramListTest, ProgramChangeRows)
{
    // The label is the slot index plus one, padded to three digits, so slot 4 reads "005".
    EXPECT_EQ(ProgramTableModel::createProgramChangeIdentifier(0), "001");
    EXPECT_EQ(ProgramTableModel::createProgramChangeIdentifier(4), "005");
    EXPECT_EQ(ProgramTableModel::createProgramChangeIdentifier(127), "128");

    auto& slots = op.getDatasource().getSoundReferenceTable(SoundDatasource::tableProgramChange);
    for (int j = 0; j < slots.size(); ++j)
        slots.set(j, -1);
    // Slot 1 alone gets a program, number 0, which gives the test one filled row beside empty
    // ones.
    slots.set(1, 0);
    model.bankIndex = ProgramBrowserEditorModel::viewProgramChange;
    list.updateContent();

    // An empty slot has no star and selects without a load.
    EXPECT_EQ(list.getViewport().getComponentForRow(0)->getCustomComponent(), nullptr);
    EXPECT_NE(list.getViewport().getComponentForRow(1)->getCustomComponent(), nullptr);
    click(list, 0);
    pump();
    EXPECT_EQ(log.events, (std::vector<std::string> { "selection 0", "click 0" }));
}

TEST_F(ProgramListTest, SelectedRowColours)
{
    // With a transparent background the snapshot shows just what the row itself paints.
    list.setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.selectRow(0);
    auto* row = list.getViewport().getComponentForRow(0);
    const auto image = row->createComponentSnapshot(row->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(image.getPixelAt(8, 40).getARGB(), 0xff5335eau);

    BankListBoxModel banks(model, model.banks);
    // Cleared to transparent on creation, so any alpha found later was painted by the model.
    juce::Image bankRow(juce::Image::ARGB, 100, 36, true);
    {
        juce::Graphics g(bankRow);
        banks.paintListBoxItem(0, g, 100, 36, true);
    }
    const auto washed = bankRow.getPixelAt(4, 30);
    // 0x33 is 51 of 255, a wash of one fifth opacity.
    EXPECT_EQ(washed.getAlpha(), 0x33);
    // ARGB images store colours multiplied by their alpha. At alpha 51 one stored step is worth 5
    // in the colour read back, so an exact match cannot be expected.
    EXPECT_NEAR(washed.getRed(), 0xc7, 4);
    EXPECT_NEAR(washed.getBlue(), 0xee, 4);
    juce::Image beyond(juce::Image::ARGB, 100, 36, true);
    {
        juce::Graphics g(beyond);
        banks.paintListBoxItem(99, g, 100, 36, true);
    }
    // A row number past the last bank has to paint nothing, so the image stays transparent.
    EXPECT_EQ(beyond.getPixelAt(4, 30).getAlpha(), 0);
}
