/*
 * Tests the full-page amplifier and cabinet browsers by moving and clicking a simulated mouse over
 * them. A click changes a program parameter, while the highlighted item, the description and the
 * open state follow temporary state, which the tests write themselves where needed. Undo checks
 * make sure that a real choice is one step and that repeating a choice or closing the dialog is
 * none. The description test runs without a dialog and checks the text lookup alone.
 */
#include "cabinet/CabinetTestSupport.h"
#include "ui/cabinet/AmpBrowser.h"
#include "ui/cabinet/CabinetBrowser.h"

using plumo::quillon_plugin::ui::AmpBrowser;
using plumo::quillon_plugin::ui::CabinetBrowser;
using namespace plumo::quillon_plugin::ui::cabinet;
using namespace plumo::uitest;
namespace id = plumo::juce_plugin_template::PropertyIdentifier;

namespace {

constexpr unsigned kAmpType = 0;
constexpr unsigned kCabinetType = 28;

// A full-page dialog shown on the desktop.
template <typename Dialog>
struct ShownDialog : CabinetFixture
{
    // The desktop window and the mouse both refer to the dialog, and the dialog to the processor,
    // so SetUp() builds them in that order and TearDown() releases them in reverse.
    std::unique_ptr<Dialog> dialog;
    std::unique_ptr<OnDesktop> shown;
    std::unique_ptr<Mouse> mouse;

    void SetUp() override
    {
        CabinetFixture::SetUp();
        dialog = std::make_unique<Dialog>(processor);
        shown = std::make_unique<OnDesktop>(*dialog, juce::Rectangle<int>(0, 0, 1024, 578));
        mouse = std::make_unique<Mouse>(*dialog);
        pump(30);
    }
    void TearDown() override
    {
        mouse.reset();
        shown.reset();
        dialog.reset();
        CabinetFixture::TearDown();
    }
};

using AmpBrowserShown = ShownDialog<AmpBrowser>;
using CabinetBrowserShown = ShownDialog<CabinetBrowser>;

juce::Point<int> centreOf(const juce::Component& c, const juce::Component& in)
{
    // getBounds() is in the parent's coordinates, so the centre is converted from the parent and
    // not from the component itself.
    return in.getLocalPoint(c.getParentComponent(), c.getBounds().getCentre());
}

} // namespace

TEST_F(AmpBrowserShown, AreasPickTheirModelsAndTheSameModelMakesNoStep)
{
    // Left to right on the picture: WN380, QV, Ravelin.
    struct Case
    {
        juce::Point<int> at;
        int type;
        const char* label;
    };
    set(kAmpType, 0);
    for (const auto c : { Case{ { 245, 227 }, 2, "WN 380" }, Case{ { 558, 244 }, 1, "QV" },
                          Case{ { 831, 244 }, 0, "Ravelin" } })
    {
        SCOPED_TRACE(c.label);
        mouse->click(c.at);
        pump(40);
        EXPECT_EQ((int) value(kAmpType), c.type);
        // The frame and the description follow this selection, not the parameter, so the test sets
        // it before checking them.
        setTemporary(id::AmpPage_AmpSelection, c.type);
        // Slots run from left to right in their own order: type 1 is slot 0, type 2 is slot 1 and
        // type 0 is slot 2.
        const int slot = c.type == 1 ? 0 : c.type == 2 ? 1 : 2;
        EXPECT_TRUE(dialog->getModelButton(slot).getToggleState());
        EXPECT_EQ(dialog->getModelLabel(slot).getText(), c.label);
        EXPECT_EQ(dialog->getModelLabel(slot).findColour(juce::Label::textColourId).getARGB(), 0xffd6e4efu);
        EXPECT_EQ(dialog->getDescriptionBox().getText(), AmpBrowser::descriptionOf(c.type));
    }
    // The last click above chose Ravelin, so clicking its area once more selects what is already
    // selected.
    undo.clearUndoHistory();
    mouse->click({ 831, 244 });
    pump(40);
    EXPECT_FALSE(undo.canUndo());
}

TEST_F(AmpBrowserShown, HoverDescribesDoubleClickSelectsAndCloses)
{
    set(kAmpType, 1);
    setTemporary(id::AmpPage_AmpSelection, 1);
    setTemporary(id::AmpPage_PresentAmpBrowser, true);
    mouse->move({ 831, 244 });
    pump(20);
    // Hovering changes only the description; the selection is still 1.
    EXPECT_EQ(dialog->getDescriptionBox().getText(), AmpBrowser::descriptionOf(0));
    EXPECT_TRUE(dialog->getModelButton(0).getToggleState()); // the frame stays on QV
    mouse->move({ 500, 120 });
    pump(20);
    // The text stays with the last model hovered over and does not fall back to the selected one.
    EXPECT_EQ(dialog->getDescriptionBox().getText(), AmpBrowser::descriptionOf(0));

    mouse->doubleClick({ 245, 227 });
    pump(40);
    EXPECT_EQ((int) value(kAmpType), 2);
    EXPECT_FALSE((bool) processor.temporaryState.getProperty(id::AmpPage_PresentAmpBrowser));

    // 3 lies past the last model, so no frame is lit and the description disappears.
    setTemporary(id::AmpPage_AmpSelection, 3);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_FALSE(dialog->getModelButton(slot).getToggleState());
    EXPECT_FALSE(dialog->getDescriptionPanel().isVisible());
    EXPECT_TRUE(dialog->getDescriptionBox().isEmpty());
}

TEST(CabinetDescriptions, EveryBuiltInCabinetHasItsOwnText)
{
    juce::StringArray seen;
    // Runs past both ends: -1, 20 and 21 have no text, nor has 13, which leaves 19 types with one
    // each.
    for (int type = -1; type <= 21; ++type)
    {
        const auto text = getDescription(static_cast<CabinetTypes>(type));
        const bool builtIn = type >= 0 && type <= 19 && type != 13;
        EXPECT_EQ(text.isNotEmpty(), builtIn) << type;
        if (builtIn)
        {
            // Looked up before it is added, so a text used by two types is caught at the second.
            EXPECT_FALSE(seen.contains(text)) << type;
            seen.add(text);
        }
    }
    for (int type : { 0, 1, 2 })
        EXPECT_TRUE(AmpBrowser::descriptionOf(type).isNotEmpty());
}

TEST_F(CabinetBrowserShown, SeriesPagesLightTheSelectedCabinet)
{
    struct Case
    {
        int selection;
        int wnSlot, jmSlot, xfSlot; // -1: none lit
    };
    // Slot order differs from type order: cabinet 11 is in slot 5 and cabinet 12 in slot 4.
    // Cabinet 13 belongs to none of the three series.
    for (const auto c : { Case{ 11, -1, 5, -1 }, Case{ 12, -1, 4, -1 }, Case{ 6, 6, -1, -1 }, Case{ 14, -1, -1, 0 },
                          Case{ 13, -1, -1, -1 } })
    {
        SCOPED_TRACE(c.selection);
        setTemporary(id::AmpPage_CabinetSelection, c.selection);
        const std::pair<CabinetSeriesPage*, int> pages[] = { { &dialog->getWNPage(), c.wnSlot },
                                                             { &dialog->getJMPage(), c.jmSlot },
                                                             { &dialog->getXFPage(), c.xfSlot } };
        for (const auto& [page, lit] : pages)
        {
            // When lit is -1 no slot matches it, so all buttons of that page have to be dark.
            for (int s = 0; s < page->getNumSlots(); ++s)
                EXPECT_EQ(page->getButton(s).getToggleState(), s == lit);
            // Every page describes the selected cabinet, whatever its series.
            EXPECT_EQ(page->getDescriptionBox().getText(),
                      getDescription(static_cast<CabinetTypes>(c.selection)));
            EXPECT_EQ(page->getDescriptionPanel().isVisible(), c.selection != 13);
        }
    }
    EXPECT_EQ(dialog->getJMPage().getLabel(5).getText(), "JM 212");
}

TEST_F(CabinetBrowserShown, OpensOnTheCurrentSeriesAndChoosesAsOneStep)
{
    EXPECT_EQ(dialog->getTabBar().getBounds(), juce::Rectangle<int>(354, 51, 316, 27));
    struct Case
    {
        int selection;
        int tab;
    };
    // Tabs are in the order JM, WN, XF, user, which is not the order of the type numbers: cabinet
    // 9 opens tab 0 and cabinet 3 opens tab 1.
    for (const auto c : { Case{ 13, 3 }, Case{ 9, 0 }, Case{ 3, 1 }, Case{ 19, 2 } })
    {
        dialog->pageId = CabinetBrowser::pageIdFor(c.selection);
        pump(20);
        // All four tabs are checked, so the previous one must have gone dark.
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(dialog->getTabBar().segments[(size_t) t]->getToggleState(), t == c.tab) << c.selection;
        EXPECT_EQ(dialog->getUserPage().isVisible(), c.tab == 3) << c.selection;
        EXPECT_EQ(dialog->getJMPage().isVisible(), c.tab == 0) << c.selection;
    }

    // The tab shows its page.
    mouse->click(centreOf(*dialog->getTabBar().segments[1], *dialog));
    pump(20);
    EXPECT_EQ(dialog->pageId.toString(), "wn_series");
    // The clicks that follow aim at buttons on this page and would miss them if it were hidden.
    ASSERT_TRUE(dialog->getWNPage().isVisible());

    set(kCabinetType, 0);
    setTemporary(id::AmpPage_CabinetSelection, 0);
    mouse->click(centreOf(dialog->getWNPage().getButton(6), *dialog));
    pump(40);
    EXPECT_EQ((int) value(kCabinetType), 6);
    // Counting the steps also undoes them, so the cabinet goes from 6 back to 0 on the next line.
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ((int) value(kCabinetType), 0);

    // The same cabinet again records nothing; closing records nothing.
    setTemporary(id::AmpPage_PresentCabinetBrowser, true);
    // Cabinet 0 is current again after the undo, so this click chooses nothing new.
    mouse->click(centreOf(dialog->getWNPage().getButton(0), *dialog));
    mouse->click(centreOf(dialog->getCloseButton(), *dialog));
    pump(40);
    EXPECT_FALSE((bool) processor.temporaryState.getProperty(id::AmpPage_PresentCabinetBrowser));
    EXPECT_FALSE(undo.canUndo());
}
