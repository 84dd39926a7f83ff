/*
 * Checks the pedal page from the parameters outwards: a test writes a chain into the processor,
 * acts on the page or board, runs the message loop and compares parameters, panels, geometry or
 * undo history. Two numberings run side by side: slotType and entries go by storage slot, typeAt
 * and the board's panels by position in the chain, and the routing parameter links the two. The
 * tree property PedalPage_PresentPedalBrowser opens and closes the browser. Undo tests call
 * settleHistory before the edit, because the processor's one late clearing of the history could
 * otherwise wipe the steps under test.
 */
#include "PedalPageFixture.h"

#include <thread>

using namespace plumo;
using namespace plumo::quillon_plugin::ui;
using namespace plumo::uitest::pedals;
namespace Ids = juce_plugin_template::PropertyIdentifier;
using juce::Rectangle;

namespace {

// A page on a processor whose chain is written straight into the parameters.
struct Page : PedalPageFixture
{
    // The base constructor has already shortened the slides to 60 ms when the page is made. The
    // page sits in the base's last member, so it is destroyed before the processor it was given.
    explicit Page(int width = 1024)
    {
        page = std::make_unique<PedalPageView>(processor, cc);
        page->setBounds(0, 0, width, 578);
    }
    // The qualified name is needed here and in setChain: inside the struct the members hide the
    // free functions of the same name.
    juce::RangedAudioParameter* slotType(int slot) { return uitest::pedals::slotType(processor, slot); }
    juce::RangedAudioParameter* count() { return processor.apvtsManager->getProgramParameter(quillon_plugin::NumberOfPedals); }
    juce::RangedAudioParameter* routing() { return processor.apvtsManager->getProgramParameter(quillon_plugin::PedalRouting); }
    std::vector<int> entries() { return entriesOf(processor); }
    void setChain(const std::vector<int>& types, const std::vector<int>& order = identity, int n = -1)
    {
        uitest::pedals::setChain(processor, types, order, n);
    }
};

} // namespace

TEST(PedalPage, PicksFromTheBrowserAddAtTheEndThenReplaceAndEachIsOneUndoStep)
{
    Page p;
    // Pedals in slots 0, 2 and 5; slot 1 (the first Blank one) stands at chain position 5.
    p.setChain({ 2, 0, 3, 0, 0, 4 }, { 0, 5, 1, 3, 4, 2, 6, 7 }, 3);
    settleHistory();
    auto& board = p.board();
    ASSERT_EQ(board.getNumPanels(), 3);

    board.getEmptySlot().getButton().triggerClick();
    uitest::pump(30);
    EXPECT_TRUE(static_cast<bool>(p.processor.temporaryState[Ids::PedalPage_PresentPedalBrowser]));
    EXPECT_EQ(static_cast<int>(p.processor.temporaryState[Ids::PedalPage_UserSelectedStompModel]), 2);
    // Three pedals occupy positions 0 to 2, so a target of 3 means append.
    EXPECT_EQ(p.page->getBrowser().targetPosition, 3);
    EXPECT_TRUE(p.page->isInDialogState());

    // Choices count from 0 and stored types from 1, so choice 0 writes type 1. The new pedal takes
    // slot 1, which moves from position 5 to 3; the slots that stood at 3 and 4 move to 4 and 5,
    // while slots 0, 2 and 5 keep positions 0, 1 and 2.
    p.page->applyPedalModelChoice(0, p.page->getBrowser().targetPosition);
    EXPECT_EQ(real(p.slotType(1)), 1.0f);
    EXPECT_EQ(real(p.count()), 4.0f);
    EXPECT_EQ(p.entries(), (std::vector<int>{ 0, 3, 1, 4, 5, 2, 6, 7 }));
    EXPECT_EQ(board.getNumPanels(), 4);
    EXPECT_EQ(p.typeAt(3), 1);

    // A second pick with the browser still open changes that pedal's model.
    p.page->applyPedalModelChoice(5, p.page->getBrowser().targetPosition);
    EXPECT_EQ(p.typeAt(3), 6);
    EXPECT_EQ(real(p.count()), 4.0f);
    // Outside the browser's models: nothing.
    p.page->applyPedalModelChoice(11, 3);
    EXPECT_EQ(p.typeAt(3), 6);

    // The first undo takes back only the replacement, type 6 to type 1. The second takes back the
    // whole addition, type and count together, and one redo brings that pedal back.
    p.processor.undoManager->undo();
    uitest::pump(20);
    EXPECT_EQ(p.typeAt(3), 1);
    EXPECT_EQ(board.getNumPanels(), 4);
    p.processor.undoManager->undo();
    uitest::pump(20);
    EXPECT_EQ(real(p.count()), 3.0f);
    EXPECT_EQ(real(p.slotType(1)), 0.0f);
    EXPECT_EQ(board.getNumPanels(), 3);
    p.processor.undoManager->redo();
    uitest::pump(20);
    EXPECT_EQ(board.getNumPanels(), 4);

    // Closing sets the position to the new count; reopening selects model 2 again.
    p.processor.temporaryState.setProperty(Ids::PedalPage_UserSelectedStompModel, 5, nullptr);
    p.processor.temporaryState.setProperty(Ids::PedalPage_PresentPedalBrowser, false, nullptr);
    uitest::pump(30);
    EXPECT_EQ(p.page->getBrowser().targetPosition, 4);
    EXPECT_FALSE(p.page->isInDialogState());
    p.processor.temporaryState.setProperty(Ids::PedalPage_PresentPedalBrowser, true, nullptr);
    // There is no pump before this check, so opening has to reset the selection from 5 to 2
    // synchronously.
    EXPECT_EQ(static_cast<int>(p.processor.temporaryState[Ids::PedalPage_UserSelectedStompModel]), 2);
}

TEST(PedalPage, PicksOnAFullBoardOrAfterAProgramChangedTheBoardChangeNothing)
{
    Page p;
    p.setChain({ 1, 2, 3, 4, 5, 6, 7, 8 });
    // Position 8 would append, but all eight slots are in use and no Blank one is left to fill.
    p.page->applyPedalModelChoice(0, 8);
    EXPECT_EQ(real(p.count()), 8.0f);

    // Opened on three pedals, then another program with four arrives: the
    // browser's position 3 now names a pedal the user never picked.
    p.setChain({ 1, 2, 3 });
    p.processor.temporaryState.setProperty(Ids::PedalPage_PresentPedalBrowser, true, nullptr);
    p.setChain({ 1, 2, 3, 9 });
    // Carried out at position 3, this choice would turn type 9 into type 5.
    p.page->applyPedalModelChoice(4, p.page->getBrowser().targetPosition);
    EXPECT_EQ(p.typeAt(3), 9);
    EXPECT_EQ(real(p.count()), 4.0f);
}

TEST(PedalBoard, RebuildsFromTheParametersAfterAProgramLoadAnUndoAndAControllerFromAnotherThread)
{
    Page p;
    auto& board = p.board();
    p.setChain({ 1, 5, 8 });
    EXPECT_EQ(board.getNumPanels(), 3);
    settleHistory();

    if (auto* op = p.processor.getProgramOperator())
    {
        // The counter shows that the load was noticed even if the new program has as many panels
        // as the old chain.
        const int before = board.getNumRebuilds();
        op->loadToCurrentProgram(op->getInitProgram());
        uitest::pump(100);
        EXPECT_GT(board.getNumRebuilds(), before);
        EXPECT_EQ(board.getNumPanels(), juce::roundToInt(real(p.count())));
    }

    p.setChain({ 1, 5, 8 });
    settleHistory();
    // A new transaction keeps the removal apart from earlier parameter writes, so the undo below
    // restores the pedal without also taking back the chain.
    p.processor.undoManager->beginNewTransaction();
    board.removePedal(0);
    uitest::pump(400);
    EXPECT_EQ(board.getNumPanels(), 2);
    p.processor.undoManager->undo();
    uitest::pump(20);
    EXPECT_EQ(board.getNumPanels(), 3);
    EXPECT_EQ(p.typeAt(0), 1);

    // Controllers change parameters on the audio thread; the board follows on the message thread.
    std::thread controller([&] { set(p.slotType(1), 10.0f); });
    // After the join the parameter holds type 10, and the pump gives the message thread its turn
    // to rebuild. A wide panel starts 91 px left of its plate; the second plate stands at 300,
    // hence x = 300 - 91 = 209.
    controller.join();
    uitest::pump(50);
    EXPECT_EQ(board.getSlotRects()[1].componentBounds, Rectangle<int>(209, -2, 498, 498));
}

TEST(PedalBoard, RemovalSlidesUpFadesBlocksClicksThenCommitsAsOneUndoStep)
{
    Page p;
    auto& board = p.board();
    p.setChain({ 1, 2, 3 });
    settleHistory();
    auto* panel = board.getPanel(1);
    const auto start = panel->getBounds();

    board.getEditFrame(1)->getRemoveButton().triggerClick();
    // Far shorter than the 60 ms slide, so the panel is still moving when the blocker is checked.
    uitest::pump(5);
    EXPECT_TRUE(board.getAnimator().isAnimating(panel));
    bool blocks = false, children = false;
    board.getMouseEventBlocker().getInterceptsMouseClicks(blocks, children);
    EXPECT_TRUE(blocks);
    EXPECT_EQ(board.getNumPanels(), 3); // nothing written before the slide ends
    // Passing true puts the panel straight at the slide's end, 64 px up and fully transparent, so
    // the final state can be checked without timing.
    board.getAnimator().cancelAnimation(panel, true);
    EXPECT_EQ(panel->getBounds(), start.translated(0, -64));
    EXPECT_EQ(panel->getAlpha(), 0.0f);

    uitest::pump(100);
    EXPECT_EQ(real(p.slotType(1)), 0.0f);
    // The emptied slot 1 goes to the last position, 7, and slots 2 to 7 each move one position
    // forward. The order thus stays a permutation of 0 to 7 with the remaining pedals at its
    // front.
    EXPECT_EQ(p.entries(), (std::vector<int>{ 0, 7, 1, 2, 3, 4, 5, 6 }));
    EXPECT_EQ(real(p.count()), 2.0f);
    EXPECT_EQ(board.getNumPanels(), 2);
    board.getMouseEventBlocker().getInterceptsMouseClicks(blocks, children);
    EXPECT_FALSE(blocks);

    // A removal spread over several transactions would fail at least one of the three checks that
    // follow.
    p.processor.undoManager->undo();
    uitest::pump(20);
    EXPECT_EQ(real(p.count()), 3.0f);
    EXPECT_EQ(real(p.slotType(1)), 2.0f);
    EXPECT_EQ(p.entries(), (std::vector<int>{ 0, 1, 2, 3, 4, 5, 6, 7 }));
}

TEST(PedalBoard, ARemovalOrSwapStartedBeforeAProgramChangedTheBoardChangesNothing)
{
    Page p;
    auto& board = p.board();
    p.setChain({ 1, 2, 3 });
    board.removePedal(1);
    // The slide has written nothing yet, so this is still the identity of the old chain; the swap
    // below uses it as a stale one.
    const auto loadedOn = pedalchain::identityOf(p.processor);
    p.setChain({ 4, 5, 6, 7 }); // a program arrives during the slide
    // Long enough for the slide to end and its commit to fall due. A commit that ignored the new
    // chain would leave three pedals and take type 5 from position 1.
    uitest::pump(300);
    EXPECT_EQ(real(p.count()), 4.0f);
    EXPECT_EQ(p.typeAt(1), 5);

    // The second argument is the stored type itself, unlike a browser choice. A swap that went
    // through would make position 2 type 1 instead of 6.
    board.applySwap(2, 1, loadedOn);
    EXPECT_EQ(p.typeAt(2), 6);

    // The same with a real program load during the slide.
    if (auto* op = p.processor.getProgramOperator())
    {
        p.setChain({ 1, 2, 3 });
        board.removePedal(0);
        op->loadToCurrentProgram(op->getInitProgram());
        // The short wait lets the load settle before its identity is taken, and the long one lets
        // the slide run out. Equal identities then mean that the pending removal left the loaded
        // program's chain alone.
        uitest::pump(20);
        const auto loaded = pedalchain::identityOf(p.processor);
        uitest::pump(300);
        EXPECT_TRUE(pedalchain::identityOf(p.processor) == loaded);
        EXPECT_EQ(board.getNumPanels(), loaded.count);
    }
    p.setChain({ 4, 5, 6, 7 });
    // A stale position of a remove request does nothing either.
    board.removePedal(7);
    uitest::pump(100);
    EXPECT_EQ(real(p.count()), 4.0f);
}

TEST(PedalBoard, SwapMenuTicksTheCurrentModelAndAChoiceChangesOnlyTheType)
{
    Page p;
    auto& board = p.board();
    p.setChain({ 1, 5, 3 }, { 2, 0, 1, 3, 4, 5, 6, 7 }); // Grindel stands at position 0
    const auto routingBefore = real(p.routing());
    juce::StringArray texts, ticked;
    const auto menu = board.buildSwapMenu(0);
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        texts.add(it.getItem().text);
        if (it.getItem().isTicked)
            ticked.add(it.getItem().text);
        EXPECT_TRUE(it.getItem().isEnabled);
    }
    // The menu has its own order, not that of the type numbers: Grindel is type 5 but the seventh
    // item.
    EXPECT_EQ(texts.joinIntoString(","), "WN260,HVN Compressor,Dualvane,Subtavo,Swirlodon,Orbisel,Grindel,Brashford,"
                                         "Scorra,Subtavo DLX,HVN Compressor DLX");
    EXPECT_EQ(ticked, juce::StringArray("Grindel"));

    // The identity is taken at this moment, so it matches the current chain and the swap is
    // accepted.
    board.applySwap(0, 1, pedalchain::identityOf(p.processor));
    EXPECT_EQ(p.typeAt(0), 1);
    EXPECT_EQ(real(p.count()), 3.0f);
    EXPECT_EQ(real(p.routing()), routingBefore);
}

TEST(PedalBoard, BlankAndUnknownTypesInsideTheCountStandAsInertEmptySlots)
{
    Page p;
    auto& board = p.board();
    // Position 1 is Blank, position 2 a reserved type; the pedal after them still shows.
    p.setChain({ 1, 0, 20, 4 });
    ASSERT_EQ(board.getNumPanels(), 4);
    for (int position : { 1, 2 })
    {
        auto* slot = dynamic_cast<PedalEmptySlot*>(board.getPanel(position));
        // ASSERT ends the test here, because the next statement uses the pointer.
        ASSERT_NE(slot, nullptr) << position;
        slot->getButton().triggerClick();
        uitest::pump(10);
    }
    uitest::pump(20);
    // Empty slots inside the chain ignore their button, whereas the one after the last pedal opens
    // the browser.
    EXPECT_FALSE(static_cast<bool>(p.processor.temporaryState[Ids::PedalPage_PresentPedalBrowser]));
    EXPECT_EQ(dynamic_cast<PedalEmptySlot*>(board.getPanel(3)), nullptr);
    // A reserved type still has an edit frame, and with it the buttons to remove or swap it.
    EXPECT_NE(board.getEditFrame(2), nullptr);
}

TEST(PedalBoard, PowerButtonSwitchesAllPedalsAsOneUndoStepAndDisablesThePanels)
{
    Page p;
    auto& board = p.board();
    p.setChain({ 1, 2 });
    settleHistory();
    // The slots' parameter blocks start at index 33 and lie 54 apart, so 33 + 8 * 54 = 465 is the
    // first index after the eighth block. It holds the switch for all pedals together.
    auto* allOn = p.processor.apvtsManager->getProgramParameterByIndex(465);
    ASSERT_TRUE(board.getPowerButton().getToggleState());

    board.getPowerButton().triggerClick();
    uitest::pump(10);
    EXPECT_EQ(real(allOn), 0.0f);
    EXPECT_FALSE(board.getPowerButton().getToggleState());
    for (int i = 0; i < board.getNumPanels(); ++i)
        EXPECT_FALSE(board.getPanel(i)->isEnabled());
    // Only the pedals' panels are disabled; the empty slot and the strip stay usable while the
    // pedals are off.
    EXPECT_TRUE(board.getEmptySlot().isEnabled());
    EXPECT_TRUE(board.getStrip().isEnabled());

    p.processor.undoManager->undo();
    uitest::pump(20);
    EXPECT_EQ(real(allOn), 1.0f);
    EXPECT_TRUE(board.getPowerButton().getToggleState());
    EXPECT_TRUE(board.getPanel(0)->isEnabled());
    // Nothing is left to undo, so the click was a single step.
    EXPECT_FALSE(p.processor.undoManager->canUndo());
}

TEST(PedalBoardLayout, SlotRectanglesSharesAndScrollRangeOfTypicalBoards)
{
    Page p;
    auto& board = p.board();
    // The figures follow from the plates. The first starts at 68 and neighbours are 78 px apart,
    // so with the usual width of 154 the second starts at 68 + 154 + 78 = 300. A scroll share ends
    // in the middle of the gap, at 68 + 154 + 39 = 261, and the last one 68 px after its plate, as
    // in 764 + 154 + 68 = 986. Types 3 and 8 have plates 118 px wide, which gives 264 and 225
    // instead.
    struct Case
    {
        const char* name;
        std::vector<int> types;
        std::vector<int> plateX;
        std::vector<int> shares; // boundaries: 0, ..., last end
        // Below eight pedals the empty slot adds one rectangle and one icon, so three pedals give
        // four of each; at eight it is hidden.
        int icons;
        bool emptySlot;
    } cases[] = {
        { "none", {}, { 68 }, { 0, 290 }, 1, true },
        { "three", { 1, 2, 4 }, { 68, 300, 532, 764 }, { 0, 261, 493, 725, 986 }, 4, true },
        { "narrow", { 3, 8 }, { 68, 264, 460 }, { 0, 225, 421, 682 }, 3, true },
        { "eight", { 1, 2, 4, 5, 6, 7, 9, 1 }, { 68, 300, 532, 764, 996, 1228, 1460, 1692 },
          { 0, 261, 493, 725, 957, 1189, 1421, 1653, 1914 }, 8, false },
    };
    for (const auto& c : cases)
    {
        p.setChain(c.types);
        const auto& rects = board.getSlotRects();
        ASSERT_EQ(rects.size(), c.plateX.size()) << c.name;
        for (size_t i = 0; i < rects.size(); ++i)
        {
            EXPECT_EQ(rects[i].plateBounds.getX(), c.plateX[i]) << c.name << i;
            EXPECT_EQ(rects[i].scrollStart, c.shares[i]) << c.name << i;
            EXPECT_EQ(rects[i].scrollEnd, i + 1 < rects.size() ? c.shares[i + 1] : c.shares.back()) << c.name << i;
        }
        // The bar counts in slots, not pixels, so its limit is the number of rectangles whatever
        // their widths.
        EXPECT_EQ(board.getScrollBar().getRangeLimit(), juce::Range<double>(0.0, static_cast<double>(rects.size())));
        EXPECT_EQ(board.getStrip().getNumIcons(), c.icons) << c.name;
        EXPECT_EQ(board.getEmptySlot().isVisible(), c.emptySlot) << c.name;
    }
    p.setChain({});
    EXPECT_EQ(board.getSlotRects()[0].plateBounds, Rectangle<int>(68, 118, 154, 297));
    EXPECT_EQ(board.getEmptySlot().getBounds(), Rectangle<int>(-15, 62, 323, 498));

    // A wide pedal first: its panel sits 64 px higher and the next plate starts at 462.
    p.setChain({ 10, 1 });
    const auto& rects = board.getSlotRects();
    EXPECT_EQ(rects[0].componentBounds, Rectangle<int>(-23, -2, 498, 498));
    EXPECT_EQ(rects[0].plateBounds, Rectangle<int>(68, 117, 316, 301));
    EXPECT_EQ(rects[1].plateBounds.getX(), 462);
    EXPECT_EQ(board.getPanel(0)->getBounds(), Rectangle<int>(-23, -2, 498, 498));
    // The frame shares the plate's origin and width and reaches 50 px further down, 301 + 50 =
    // 351, which is where its buttons stand.
    EXPECT_EQ(board.getEditFrame(0)->getBounds(), Rectangle<int>(68, 117, 316, 351));
}

TEST(PedalBoardLayout, CableArrowsPointRightInTheMiddleOfEachGapBetweenPedals)
{
    Page p;
    auto& board = p.board();
    p.setChain({ 1 });
    // A single pedal has no neighbour, so the path stays empty.
    EXPECT_TRUE(board.getSignalPath().getPath().isEmpty());
    p.setChain({ 1, 2, 4 });
    const auto& path = board.getSignalPath().getPath();
    // Two arrows at x 261 and 493, on the plates' middle line y = 118 + 148.
    const auto bounds = path.getBounds();
    // Each arrow reaches 19 px to either side of its centre: 261 - 19 = 242 and 493 + 19 = 512.
    EXPECT_NEAR(bounds.getX(), 242.0f, 0.01f);
    EXPECT_NEAR(bounds.getRight(), 512.0f, 0.6f);
    EXPECT_NEAR(bounds.getCentreY(), 266.0f, 0.01f);
    EXPECT_NEAR(bounds.getHeight(), 10.0f, 1.1f);
    for (float x : { 261.0f, 493.0f })
    {
        EXPECT_TRUE(path.contains(x, 266.0f)) << x;
        EXPECT_TRUE(path.contains(x + 16.0f, 263.0f)) << x; // the upper barb
        // A point 3 px above the line is inside the shape only on the right, where the head
        // widens; this is what proves the direction.
        EXPECT_FALSE(path.contains(x - 16.0f, 263.0f)) << x;
    }
    EXPECT_FALSE(path.contains(725.0f, 266.0f)); // none towards the empty slot

    auto image = uitest::snap(board.getSignalPath());
    // 0x33 is 51 of 255, a fifth of full opacity. The second point, 16 px above the line, must
    // stay unpainted.
    EXPECT_NEAR(uitest::pixel(image, 261, 266).getAlpha(), 0x33, 8);
    EXPECT_EQ(uitest::pixel(image, 261, 250).getAlpha(), 0);
}

TEST(PedalStrip, IconsAndTheirScrollBarFollowThePedalsAndTheirSwitches)
{
    Page p;
    auto& board = p.board();
    auto& strip = board.getStrip();
    p.setChain({ 2 });
    ASSERT_EQ(strip.getNumIcons(), 2);
    // Icons are 72 px wide but only 45.5 px apart, so neighbours overlap. Their whole-pixel bounds
    // round a half to the even number: 45.5 becomes 46, and 7 * 45.5 = 318.5 becomes 318. The
    // strip's width drops the fraction instead: 45.5 + 72 = 117.5 gives 117.
    EXPECT_EQ(strip.getIconRects()[1], (Rectangle<float>(45.5f, 0.0f, 72.0f, 78.0f)));
    EXPECT_EQ(strip.getIcon(0).getBounds(), Rectangle<int>(0, 0, 72, 78));
    EXPECT_EQ(strip.getIcon(1).getBounds(), Rectangle<int>(46, 0, 72, 78));
    EXPECT_EQ(strip.getWidth(), 117);
    // The strip is centred on (512, 527), with half its width and height rounded down to 58 and
    // 39, so its left edge moves as icons are added.
    EXPECT_EQ(strip.getBounds(), Rectangle<int>(512 - 58, 527 - 39, 117, 78));
    EXPECT_EQ(strip.getScrollBar().getBounds(), Rectangle<int>(21, 0, 78, 50));
    EXPECT_EQ(board.getPowerButton().getBounds(), Rectangle<int>(strip.getX() - 14, strip.getY() + 10, 24, 24));
    // The thumb covers the whole track while the board shows everything.
    const double track = 45.5 * 2 + 7 + 4 - 15.625;
    EXPECT_DOUBLE_EQ(strip.getThumbSpan().getStart(), 15.625);
    EXPECT_DOUBLE_EQ(strip.getThumbSpan().getEnd(), 15.625 + track);

    // The icon shows the second picture while its pedal is off.
    auto* onOff = p.processor.apvtsManager->getPedalParameter(0, 1);
    set(onOff, 0.0f);
    uitest::pump(10);
    EXPECT_FALSE(strip.getIcon(0).on);
    set(onOff, 1.0f);
    uitest::pump(10);
    EXPECT_TRUE(strip.getIcon(0).on);
    EXPECT_TRUE(strip.getIcon(1).onImage.isValid()); // the empty slot's picture

    p.setChain({ 1, 2, 3, 4, 5, 6, 7, 8 });
    EXPECT_EQ(strip.getNumIcons(), 8);
    EXPECT_FLOAT_EQ(strip.getIconRects()[7].getX(), 318.5f);
    EXPECT_EQ(strip.getIcon(7).getX(), 318);
    EXPECT_EQ(strip.getWidth(), 390);
}

TEST(PedalBoardScrolling, WheelStripAndThumbScrollTheBoardInSlots)
{
    Page p;
    auto& board = p.board();
    auto& bar = board.getScrollBar();
    p.setChain({ 1, 2, 4, 5, 6, 7, 9, 1 });
    uitest::OnDesktop shown(*p.page, { 0, 0, 1024, 578 });
    EXPECT_EQ(bar.getCurrentRangeStart(), 0.0);
    // The 1024 px hold four whole shares, up to 957, and 67 px of the fifth, which is 232 px wide:
    // about 4.29 slots.
    const double visible = bar.getCurrentRangeSize();
    EXPECT_GT(visible, 4.0);
    EXPECT_LT(visible, 5.0);

    auto* peer = p.page->getPeer();
    // Sends the movement through the page's peer, so the component under the point decides what it
    // means. The point is in page coordinates.
    auto wheel = [&](float dx, float dy, juce::Point<int> at) {
        juce::MouseWheelDetails w{};
        w.deltaX = dx;
        w.deltaY = dy;
        peer->handleMouseWheel(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                               juce::Time::currentTimeMillis(), w);
        uitest::pump(30);
    };
    wheel(0.0f, 1.0f, { 500, 40 + 62 }); // vertical on the board: nothing
    EXPECT_EQ(bar.getCurrentRangeStart(), 0.0);
    wheel(1.0f, 0.0f, { 40, 450 }); // one unit sideways: one slot
    EXPECT_NEAR(bar.getCurrentRangeStart(), 1.0, 1e-9);
    // The panel starts 83 px left of its plate and the slot scrolled past is 261 px wide, which
    // puts it at -44.
    EXPECT_EQ(board.getPanel(1)->getX(), 300 - 83 - 261);

    // The strip's own wheel: a small vertical movement is at least one step of 0.1 slot.
    const auto onStrip = board.getStrip().getBounds().getCentre();
    wheel(0.0f, 0.05f, onStrip);
    EXPECT_NEAR(bar.getCurrentRangeStart(), 1.1, 1e-9);

    // To the end: the last share ends at the board's right edge.
    bar.setCurrentRangeStart(8.0, juce::sendNotificationAsync);
    uitest::pump(30);
    const int m = static_cast<int>(board.pixelsForSlots(bar.getCurrentRangeStart()));
    EXPECT_NEAR(board.getSlotRects().back().scrollEnd - m, 1024, 1);
    EXPECT_EQ(board.getPanel(7)->getX(), 1692 - 83 - m);

    // Dragging the thumb to the left scrolls back.
    uitest::Mouse mouse(*p.page);
    const auto barArea = bar.getScreenBounds() - p.page->getScreenPosition();
    // With the board at its end the thumb lies at the right, so this point grabs it.
    const juce::Point<int> grab(barArea.getRight() - 20, barArea.getCentreY());
    mouse.press(grab);
    mouse.drag(grab.translated(-80, 0));
    mouse.release(grab.translated(-80, 0));
    uitest::pump(30);
    EXPECT_LT(bar.getCurrentRangeStart(), 3.0);
    EXPECT_EQ(board.getPanel(0)->getX(),
              68 - 83 - static_cast<int>(board.pixelsForSlots(bar.getCurrentRangeStart())));

    // Opening the browser shows the end of the board again.
    bar.setCurrentRangeStart(0.0, juce::dontSendNotification);
    p.processor.temporaryState.setProperty(Ids::PedalPage_PresentPedalBrowser, true, nullptr);
    uitest::pump(30);
    EXPECT_NEAR(bar.getCurrentRange().getEnd(), 8.0, 1e-9);
    p.processor.temporaryState.setProperty(Ids::PedalPage_PresentPedalBrowser, false, nullptr);
}

TEST(PedalEditFrame, ShowsUnderTheHoveredPedalWithCaptionsBelowItsEdge)
{
    Page p;
    auto& board = p.board();
    p.setChain({ 1, 2 });
    uitest::OnDesktop shown(*p.page, { 0, 0, 1024, 578 });
    uitest::Mouse mouse(*p.page);
    auto* frame = board.getEditFrame(1);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(frame->getBounds(), Rectangle<int>(300, 118, 154, 347));
    EXPECT_EQ(frame->getRemoveButton().getBounds(), Rectangle<int>(49, 320, 24, 24));
    EXPECT_EQ(frame->getSwapButton().getBounds(), Rectangle<int>(81, 320, 24, 24));

    mouse.move({ 377, 250 });
    EXPECT_TRUE(frame->isVisible());
    EXPECT_FALSE(board.getEditFrame(0)->isVisible());

    auto& remove = frame->getRemoveButton();
    // The button lies below the plate but inside the frame. If leaving the plate hid the frame,
    // the button could never be reached.
    mouse.move(remove.getScreenBounds().getCentre() - p.page->getScreenPosition());
    EXPECT_TRUE(frame->isVisible());
    auto& caption = frame->getRemoveLabel();
    EXPECT_TRUE(caption.isShowing());
    EXPECT_EQ(caption.getText(), "Empty Slot");
    // JUCE clips a child to its parent, and the frame ends at 465 while the caption reaches down
    // to 512, so the caption has to be a child of the board. It is centred on the button: 49 + 12
    // = 61, less 46 for half its width of 93.
    EXPECT_EQ(caption.getParentComponent(), &board);
    // 12 px below the button, outside the frame's own bounds, yet on screen.
    EXPECT_EQ(caption.getBounds(), Rectangle<int>(300 + 61 - 46, 118 + 344 + 12, 93, 38));
    EXPECT_GT(caption.getBottom(), frame->getBottom());
    EXPECT_FALSE(frame->getSwapLabel().isVisible());

    mouse.move({ 600, 20 + 62 });
    EXPECT_FALSE(caption.isVisible());
    EXPECT_FALSE(frame->isVisible());
}

TEST(PedalEmptySlot, OnlyTheMiddleOfTheSlotOpensTheBrowser)
{
    Page p;
    p.setChain({});
    uitest::OnDesktop shown(*p.page, { 0, 0, 1024, 578 });
    uitest::Mouse mouse(*p.page);
    auto& slot = p.board().getEmptySlot();
    EXPECT_EQ(slot.getButton().getBounds(), Rectangle<int>(82, 56, 154, 294));
    const auto origin = slot.getPosition();
    // (20, 20) falls in the slot's margin, while (161, 200) is inside the button, which spans 82
    // to 236 across and 56 to 350 down.
    mouse.click(origin + juce::Point<int>(20, 20));
    uitest::pump(20);
    EXPECT_FALSE(static_cast<bool>(p.processor.temporaryState[Ids::PedalPage_PresentPedalBrowser]));
    mouse.click(origin + juce::Point<int>(161, 200));
    uitest::pump(20);
    EXPECT_TRUE(static_cast<bool>(p.processor.temporaryState[Ids::PedalPage_PresentPedalBrowser]));
    EXPECT_TRUE(p.page->isInDialogState());
}

TEST(PedalPage, OffersTheBrowserToItsClientsWhileTheTreeAsksForIt)
{
    // The page is given plain pointers to both recorders. They are declared before it and so
    // outlive it.
    struct Recorder : juce_plugin_template::InternalDialogClient
    {
        std::vector<char> calls;
        void onEnterDialogState(const juce_plugin_template::InternalDialogServer&) override { calls.push_back('+'); }
        void onExitDialogState(const juce_plugin_template::InternalDialogServer&) override { calls.push_back('-'); }
    } client, late;
    Page p;
    auto& tree = p.processor.temporaryState;
    p.page->registerInternalDialogClient(&client);
    p.page->unregisterInternalDialogClient(&client);
    p.page->registerInternalDialogClient(&client);
    EXPECT_TRUE(client.calls.empty()); // closed: adding and removing tell nobody

    tree.setProperty(Ids::PedalPage_PresentPedalBrowser, true, nullptr);
    uitest::pump(20);
    tree.setProperty(Ids::PedalPage_UserSelectedStompModel, 7, nullptr); // any change while open: told again
    uitest::pump(20);
    p.page->registerInternalDialogClient(&late); // a late client learns the state at once
    tree.setProperty(Ids::PedalPage_PresentPedalBrowser, false, nullptr);
    uitest::pump(20);
    tree.setProperty(Ids::PedalPage_UserSelectedStompModel, 3, nullptr);
    uitest::pump(20);
    // The first client hears the opening, the change while open, the late arrival and the closing.
    // The change after the closing adds nothing.
    EXPECT_EQ(std::string(client.calls.begin(), client.calls.end()), "+++-"); // the late one's arrival tells all
    EXPECT_EQ(std::string(late.calls.begin(), late.calls.end()), "+-");
    EXPECT_EQ(p.page->getDialogComponent(), &p.page->getBrowser());
    // The page hands the browser out without adding it to itself, so showing it is left to a
    // client.
    EXPECT_EQ(p.page->getBrowser().getParentComponent(), nullptr);
    p.page->unregisterInternalDialogClient(&late);
    p.page->unregisterInternalDialogClient(&client);
}
