/*
 * Checks the drag delegate in two ways: its placement arithmetic by direct calls without a window,
 * and its timed part by simulated mouse events on a small row of panels. In the row a press calls
 * grab(), a drag step calls drag() and, if that returns true, slidePanels(), and a release calls
 * drop() with a callback that notes the move. Slides and completions need the message loop, so the
 * tests pump it until the delegate has settled before they look at final positions or commits.
 */
#include "kit/UiKit.h"
#include "ui/pedals/reorder/PedalReorderInteractionDelegate.h"

#include <gtest/gtest.h>

using namespace plumo::quillon_plugin::ui;
namespace uitest = plumo::uitest;
using Delegate = PedalReorderInteractionDelegate;

namespace {

// Three standard panels 323 wide: slot centres 146, 378 and 610.
const juce::Array<juce::Rectangle<int>> threeSlots{ juce::Rectangle<int>(-15, 0, 323, 498),
                                                    juce::Rectangle<int>(217, 0, 323, 498),
                                                    juce::Rectangle<int>(449, 0, 323, 498) };

bool takesClicks(const juce::Component& c)
{
    // The call fills both flags, but only the component's own one tells whether the blocker stops
    // a click.
    bool self = false, children = false;
    c.getInterceptsMouseClicks(self, children);
    return self;
}

} // namespace

// With ratio 0.1 a slot 323 wide has a zone of about 32 pixels round its centre: slot 1, centred
// on 378, takes 362 up to but not including 394. Outside the zones a move counts by the centres it
// crosses, so 146 to 700 crosses 378 and 610 and gives 2, while 350 to 355 crosses none and gives
// -1. With ratio 1.0 slots 0 and 1 both contain x 300 and the direction decides: moving right
// gives 1, otherwise 0.
TEST(PedalReorder, DropPositionFromCaptureZonesAndCrossedCentres)
{
    struct Case
    {
        const char* what;
        float ratio;
        int previousX, currentX, expected;
    } cases[] = {
        { "centre in slot 1's zone (362..393)", 0.1f, 360, 370, 1 },
        { "zone is half-open at its right end", 0.1f, 394, 394, -1 },
        { "last pixel of the zone", 0.1f, 394, 393, 1 },
        { "between two zones", 0.1f, 350, 355, -1 },
        { "a fast move right lands on the farthest centre passed", 0.1f, 146, 700, 2 },
        { "a fast move left lands on the farthest centre passed", 0.1f, 700, 100, 0 },
        { "no movement at the start", 0.1f, 146, 146, 0 },
        { "overlapping zones, moving right", 1.0f, 290, 300, 1 },
        { "overlapping zones, moving left", 1.0f, 310, 300, 0 },
        { "overlapping zones, not moving", 1.0f, 300, 300, 0 },
        { "beyond the last slot", 0.1f, 800, 900, -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Delegate::dropPositionFor(threeSlots, c.ratio, c.previousX, c.currentX), c.expected) << c.what;
    // An empty slot list is valid input and gives -1, the same answer as a move that hits nothing.
    EXPECT_EQ(Delegate::dropPositionFor({}, 0.1f, 0, 500), -1);
}

TEST(PedalReorder, PreviewOrderMovesTheGrabbedEntry)
{
    Delegate d;
    d.context.originalOrder = { 0, 1, 2 };
    d.context.previewOrder = d.context.originalOrder;
    d.context.from = d.context.to = 0;
    EXPECT_TRUE(d.updatePreviewAnimationContext(2));
    EXPECT_EQ(d.context.previewOrder, juce::Array<int>({ 1, 2, 0 }));
    EXPECT_EQ(d.context.to, 2);
    // A position of -1 is refused and the last target stays, so a pointer between two zones does
    // not send the panels back.
    EXPECT_FALSE(d.updatePreviewAnimationContext(-1));
    EXPECT_EQ(d.context.to, 2);
    // The entry was already in the last place, so true means that the position was accepted, not
    // that the order changed.
    EXPECT_TRUE(d.updatePreviewAnimationContext(7)); // beyond the end: the last place
    EXPECT_EQ(d.context.previewOrder, juce::Array<int>({ 1, 2, 0 }));
    EXPECT_TRUE(d.updatePreviewAnimationContext(0));
    EXPECT_EQ(d.context.previewOrder, juce::Array<int>({ 0, 1, 2 }));
}

TEST(PedalReorder, AutoScrollNearTheEdges)
{
    // The scrolling strips are 30 pixels wide: 29 lies in the left one and 30 does not, 995 lies
    // in the right one and 994 does not. The step is 0.02 times the last argument, so 4 gives 0.08
    // and 8 gives 0.16, negative towards the left.
    EXPECT_DOUBLE_EQ(Delegate::autoScrollSlots(29, 1024, 4), -0.08);
    EXPECT_DOUBLE_EQ(Delegate::autoScrollSlots(30, 1024, 4), 0.0);
    EXPECT_DOUBLE_EQ(Delegate::autoScrollSlots(994, 1024, 4), 0.0);
    EXPECT_DOUBLE_EQ(Delegate::autoScrollSlots(995, 1024, 8), 0.16);
}

TEST(PedalReorder, ConstrainerKeepsTheHeightAndLetsGoSideways)
{
    juce::Component parent, child;
    parent.setBounds(0, 0, 300, 200);
    child.setBounds(10, 50, 100, 80);
    parent.addAndMakeVisible(child);
    YAxisLockingConstrainer constrainer;
    // The four false flags mark a move, not a resize by an edge. The requested y of 120 gives way
    // to the present 50, while x passes unchanged.
    constrainer.setBoundsForComponent(&child, { 160, 120, 100, 80 }, false, false, false, false);
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(160, 50, 100, 80));
    // Even x -70, with most of the child outside its parent, is let through.
    constrainer.setBoundsForComponent(&child, { -70, -10, 100, 80 }, false, false, false, false);
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(-70, 50, 100, 80));
}

namespace {

// A board of plain panels in a window, with the delegate's steps wired as the
// pedal board wires them.
struct PanelRow : juce::Component
{
    PanelRow()
    {
        for (int i = 0; i < 3; ++i)
        {
            auto* p = panels.add(new juce::Component());
            p->setBounds(threeSlots[i].withY(40));
            addAndMakeVisible(p);
            // This sends the panels' mouse events to the row's own handlers, with eventComponent
            // naming the panel.
            p->addMouseListener(this, false);
        }
        // Added last, the blocker lies over the panels, so it must let clicks through while idle
        // or no panel could be grabbed.
        blocker.setInterceptsMouseClicks(false, false);
        addAndMakeVisible(blocker);
        delegate.blocker = &blocker;
    }
    void resized() override { blocker.setBounds(getLocalBounds()); }
    // Index i means the same panel wherever it has slid to, so the numbers in the preview order
    // can refer to it.
    juce::Array<juce::Component*> list() const
    {
        juce::Array<juce::Component*> a;
        for (auto* p : panels)
            a.add(p);
        return a;
    }
    void mouseDown(const juce::MouseEvent& e) override { delegate.grab(e, list()); }
    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (delegate.drag(e, list()))
            delegate.slidePanels(list());
    }
    void mouseUp(const juce::MouseEvent& e) override
    {
        // Releases on the row's bare background arrive here too and are left out. Both places are
        // copied at the release, because the callback runs only after the preview has settled.
        if (list().contains(e.eventComponent))
            delegate.drop([this, f = delegate.context.from, t = delegate.context.to] { commits.emplace_back(f, t); });
    }

    juce::OwnedArray<juce::Component> panels;
    juce::Component blocker;
    // Declared after the panels and the blocker, so it is destroyed before the components it works
    // on.
    Delegate delegate;
    std::vector<std::pair<int, int>> commits;
};

// The test's events come through the window peer; the real pointer is moved
// away, so that the display sends no event of its own (a motion without the
// button would end the drag) while the test waits for the slides.
void parkPointer()
{
    juce::Desktop::setMousePosition({ 1270, 790 });
    uitest::pump(30);
}

void waitUntilSettled(Delegate& d)
{
    // Waits about two seconds at most. A completion can still be pending when nothing moves any
    // more, so both are asked.
    for (int i = 0; i < 100 && (d.getAnimator().isAnimating() || d.pendingCompletion); ++i)
        uitest::pump(20);
    uitest::pump(40); // the delegate's next tick brings the blocker in step
}

} // namespace

TEST(PedalReorder, LiftSlideAndSettleBeforeTheCommit)
{
    PanelRow row;
    row.delegate.animationDuration = 120;
    uitest::OnDesktop shown(row, { 0, 0, 1000, 600 });
    parkPointer();
    uitest::Mouse mouse(row);
    auto& preview = row.delegate.getPreview();

    // The grab hides the panel and lifts its picture 24 px.
    mouse.press({ 146, 300 });
    EXPECT_EQ(row.panels[0]->getAlpha(), 0.0f);
    EXPECT_TRUE(preview.isVisible());
    EXPECT_EQ(preview.getParentComponent(), &row);
    EXPECT_EQ(preview.getBounds(), juce::Rectangle<int>(-15, 16, 323, 498));
    EXPECT_EQ(preview.getImage().getWidth(), 646); // twice the size

    // One fast move to 700 passes the other centres: the first pedal goes last.
    mouse.drag({ 700, 320 });
    EXPECT_EQ(preview.getBounds(), juce::Rectangle<int>(539, 16, 323, 498)); // sideways only
    EXPECT_EQ(row.delegate.context.to, 2);
    EXPECT_EQ(row.delegate.context.previewOrder, juce::Array<int>({ 1, 2, 0 }));
    // While the others slide, the blocker takes the clicks.
    EXPECT_TRUE(row.delegate.getAnimator().isAnimating(row.panels[1]));
    EXPECT_TRUE(takesClicks(row.blocker));
    waitUntilSettled(row.delegate);
    EXPECT_FALSE(takesClicks(row.blocker));
    // Order 1, 2, 0 puts panel 1 on the first slot at -15, panel 2 at 217 and the grabbed panel 0
    // at 449.
    EXPECT_EQ(row.panels[1]->getX(), -15);
    EXPECT_EQ(row.panels[2]->getX(), 217);
    EXPECT_EQ(row.panels[0]->getX(), 449);
    EXPECT_FALSE(row.panels[0]->isVisible()); // the grabbed one slides unseen
    EXPECT_TRUE(row.commits.empty());

    // The drop settles the preview on its slot, then the commit runs once.
    mouse.release({ 700, 320 });
    // The blocker is on again while the preview settles, so a click in that time cannot reach a
    // panel.
    EXPECT_TRUE(takesClicks(row.blocker));
    EXPECT_TRUE(row.commits.empty());
    waitUntilSettled(row.delegate);
    EXPECT_EQ(row.commits, (std::vector<std::pair<int, int>>{ { 0, 2 } }));
    EXPECT_FALSE(preview.isVisible());
    EXPECT_FALSE(takesClicks(row.blocker));
}

TEST(PedalReorder, DragsThatHitNothingKeepTheOrder)
{
    struct Case
    {
        const char* what;
        std::vector<int> xs;
    } cases[] = {
        { "no movement", { 146 } },
        { "between two zones", { 250, 260, 250 } },
        { "out and back", { 400, 146 } },
    };
    // In the last case 400 passes the centre at 378 and moves the pedal to slot 1, then 146 lies
    // in the zone of slot 0 and brings it back.
    for (const auto& c : cases)
    {
        PanelRow row;
        row.delegate.animationDuration = 40;
        uitest::OnDesktop shown(row, { 0, 0, 1000, 600 });
        parkPointer();
        uitest::Mouse mouse(row);
        mouse.press({ 146, 300 });
        for (int x : c.xs)
            mouse.drag({ x, 300 });
        EXPECT_EQ(row.delegate.context.previewOrder, juce::Array<int>({ 0, 1, 2 })) << c.what;
        mouse.release({ c.xs.back(), 300 });
        waitUntilSettled(row.delegate);
        // The commit runs for an unchanged order too, with both places 0.
        EXPECT_EQ(row.commits, (std::vector<std::pair<int, int>>{ { 0, 0 } })) << c.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(row.panels[i]->getX(), threeSlots[i].getX()) << c.what;
    }
}

TEST(PedalReorder, ADeletedDelegateRunsNoCompletion)
{
    bool ran = false;
    {
        Delegate d;
        // The flag outlives the delegate, so a completion fired during the later pump would show.
        // Nothing is sliding here, so a callback run at once would fail the test as well.
        d.runWhenSettled([&] { ran = true; });
    }
    uitest::pump(50);
    EXPECT_FALSE(ran);
}
