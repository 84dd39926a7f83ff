#include "../PedalPageFixture.h"
#include "ui/pedals/reorder/PedalReorderDragHandler.h"

using namespace plumo;
using namespace plumo::quillon_plugin::ui;
using namespace plumo::uitest::pedals;
namespace Ids = juce_plugin_template::PropertyIdentifier;
using juce_plugin_template::PluginProcessor;

namespace {

// A pedal page in a window, its slides and settling made short.
struct Page : PedalPageFixture
{
    std::unique_ptr<uitest::OnDesktop> shown;
    std::unique_ptr<uitest::Mouse> mouse;

    explicit Page(const std::vector<int>& types, int width = 1024)
    {
        setChain(processor, types, identity);
        page = std::make_unique<PedalPageView>(processor, cc);
        shown = std::make_unique<uitest::OnDesktop>(*page, juce::Rectangle<int>(0, 0, width, 578));
        mouse = std::make_unique<uitest::Mouse>(*page);
        // The real pointer away from the window: the display sends no event
        // of its own (a motion without the button would end a drag).
        juce::Desktop::setMousePosition({ 1270, 790 });
        uitest::pump(30);
    }
    PedalReorderInteractionDelegate& delegate()
    {
        return dynamic_cast<PedalReorderDragHandler&>(*board().getDragHandler()).getDelegate();
    }
    void waitUntilSettled()
    {
        for (int i = 0; i < 100 && (delegate().getAnimator().isAnimating() || delegate().pendingCompletion); ++i)
            uitest::pump(20);
        uitest::pump(200); // the cable path's fade
    }
};

} // namespace

TEST(PedalBoardReorder, LiftSlideAndCommitTheNewOrderAsItsOwnUndoStep)
{
    Page p({ 5, 6, 1 }); // Grindel, Orbisel, Scorra: panel centres 146, 378 and 610
    settleHistory();
    auto& board = p.board();
    ASSERT_EQ(board.getNumPanels(), 3);
    EXPECT_EQ(board.getPanel(0)->getBounds().getCentreX(), 146);

    // An edit before the reorder, one undo step of its own.
    auto* knob = p.processor.apvtsManager->getPedalParameter(2, 2);
    const float knobBefore = knob->getValue();
    knob->beginChangeGesture();
    knob->setValueNotifyingHost(0.9f);
    knob->endChangeGesture();

    const int rebuilds = board.getNumRebuilds();
    p.mouse->move({ 146, 300 });
    p.mouse->press({ 146, 300 });
    auto& preview = p.delegate().getPreview();
    EXPECT_EQ(board.getPanel(0)->getAlpha(), 0.0f);
    EXPECT_TRUE(preview.isVisible());
    EXPECT_EQ(preview.getY(), board.getPanel(1)->getY() - 24);
    EXPECT_FALSE(board.getSignalPath().isVisible()); // fading out
    EXPECT_FALSE(board.getEditFrame(0)->isVisible());

    // One fast step from 146 to 700 passes both other centres.
    p.mouse->drag({ 700, 300 });
    EXPECT_EQ(p.delegate().context.to, 2);
    EXPECT_TRUE(p.delegate().getAnimator().isAnimating(board.getPanel(1)));
    EXPECT_EQ(entriesOf(p.processor), identity); // nothing written while dragging

    p.mouse->release({ 700, 300 });
    p.waitUntilSettled();
    EXPECT_EQ(board.getNumRebuilds(), rebuilds + 1);
    EXPECT_EQ(entriesOf(p.processor), (std::vector<int>{ 2, 0, 1, 3, 4, 5, 6, 7 }));
    EXPECT_EQ(p.typeAt(0), 6);
    EXPECT_EQ(p.typeAt(1), 1);
    EXPECT_EQ(p.typeAt(2), 5);
    EXPECT_FALSE(preview.isVisible());
    EXPECT_TRUE(board.getSignalPath().isVisible());
    EXPECT_EQ(board.getSignalPath().getAlpha(), 1.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(board.getPanel(i)->getAlpha(), 1.0f);

    // Undo takes back the reorder alone, then the edit before it.
    p.processor.undoManager->undo();
    EXPECT_EQ(entriesOf(p.processor), identity);
    EXPECT_EQ(p.typeAt(0), 5);
    EXPECT_FLOAT_EQ(p.processor.apvtsManager->getPedalParameter(2, 2)->getValue(), 0.9f);
    p.processor.undoManager->undo();
    EXPECT_FLOAT_EQ(p.processor.apvtsManager->getPedalParameter(2, 2)->getValue(), knobBefore);
}

TEST(PedalBoardReorder, ADropThatHitNothingRebuildsTheSameOrderOnce)
{
    Page p({ 5, 6, 1 });
    auto& board = p.board();
    const int rebuilds = board.getNumRebuilds();
    p.mouse->press({ 378, 300 });
    p.mouse->drag({ 330, 300 }); // between the zones of slots 0 and 1, no centre passed
    p.mouse->drag({ 320, 300 });
    p.mouse->release({ 320, 300 });
    p.waitUntilSettled();
    EXPECT_EQ(entriesOf(p.processor), identity);
    EXPECT_EQ(board.getNumRebuilds(), rebuilds + 1);
    EXPECT_EQ(board.getPanel(1)->getAlpha(), 1.0f);
    EXPECT_TRUE(board.getPanel(1)->isVisible());
}

TEST(PedalBoardReorder, DragsNearTheEdgesScrollTheBoard)
{
    Page p({ 5, 6, 1, 2 }, 600); // five slot rectangles on a board 600 wide
    auto& board = p.board();
    auto& scrollBar = board.getScrollBar();
    scrollBar.setCurrentRangeStart(1.0, juce::sendNotificationSync);
    uitest::pump(30);
    const double start = scrollBar.getCurrentRangeStart();
    const auto grab = board.getPanel(2)->getBounds().getCentre().withY(300);
    p.mouse->press(grab);
    p.mouse->drag({ 10, 300 });
    p.mouse->drag({ 12, 300 });
    uitest::pump(30);
    EXPECT_NEAR(scrollBar.getCurrentRangeStart(), start - 2 * 0.1, 1e-9);
    p.mouse->drag({ 590, 300 });
    uitest::pump(30);
    EXPECT_NEAR(scrollBar.getCurrentRangeStart(), start - 0.1, 1e-9);
    p.mouse->drag({ 300, 300 }); // away from the edges: no scrolling
    uitest::pump(30);
    EXPECT_NEAR(scrollBar.getCurrentRangeStart(), start - 0.1, 1e-9);
    p.mouse->release({ 300, 300 });
    p.waitUntilSettled();
}

TEST(PedalBoardReorder, ADragStartedBeforeAProgramChangedTheBoardWritesNothing)
{
    Page p({ 5, 6, 1 });
    p.mouse->press({ 146, 300 });
    p.mouse->drag({ 700, 300 });
    // A program with the same count arrives while the pedal is held: the drag ends.
    setChain(p.processor, { 2, 3, 4 }, identity);
    EXPECT_FALSE(p.delegate().getPreview().isVisible());
    p.mouse->release({ 700, 300 });
    p.waitUntilSettled();
    EXPECT_EQ(entriesOf(p.processor), identity);
    EXPECT_EQ(p.typeAt(0), 2);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(p.board().getPanel(i)->getAlpha(), 1.0f);
        EXPECT_TRUE(p.board().getPanel(i)->isVisible());
    }
}

namespace {

// Channel 0 of the last half second of two seconds of a 110 Hz tone at 96 kHz
// through the whole processor.
std::vector<float> render(PluginProcessor& processor)
{
    processor.setRateAndBufferSizeDetails(96000.0, 480);
    processor.prepareToPlay(96000.0, 480);
    juce::AudioBuffer<float> buffer(2, 480);
    juce::MidiBuffer midi;
    std::vector<float> out;
    for (int b = 0; b < 400; ++b)
    {
        for (int i = 0; i < 480; ++i)
        {
            const float x = 0.3f * std::sin(2.0f * juce::MathConstants<float>::pi * 110.0f * (float) (b * 480 + i) / 96000.0f);
            buffer.setSample(0, i, x);
            buffer.setSample(1, i, x);
        }
        processor.processBlock(buffer, midi);
        if (b >= 300)
            out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + 480);
    }
    processor.releaseResources();
    return out;
}

double rmsDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += (double) (a[i] - b[i]) * (a[i] - b[i]);
    return std::sqrt(sum / (double) a.size());
}

double rms(const std::vector<float>& a) { return rmsDifference(a, std::vector<float>(a.size(), 0.0f)); }

} // namespace

TEST(PedalBoardReorder, TheCommittedOrderIsWhatTheProcessorPlays)
{
    // Fuzz then phaser; dragged to phaser then fuzz.
    Page dragged({ 5, 6 });
    dragged.mouse->press({ 146, 300 });
    dragged.mouse->drag({ 420, 300 });
    dragged.mouse->release({ 420, 300 });
    dragged.waitUntilSettled();
    ASSERT_EQ(entriesOf(dragged.processor), (std::vector<int>{ 1, 0, 2, 3, 4, 5, 6, 7 }));

    uitest::UiFixture asDragged, asBefore;
    setChain(*asDragged.processor, { 5, 6 }, { 1, 0, 2, 3, 4, 5, 6, 7 });
    setChain(*asBefore.processor, { 5, 6 }, identity);
    const auto played = render(dragged.processor);
    const auto expected = render(*asDragged.processor);
    const auto before = render(*asBefore.processor);
    ASSERT_GT(rms(played), 0.01);
    EXPECT_LT(rmsDifference(played, expected), 1e-4 * rms(played));
    EXPECT_GT(rmsDifference(played, before), 0.1 * rms(played));
}
