/*
 * Turns the board's mouse events into an animated chain reorder. A drag runs as grab, then drag
 * and slidePanels while the mouse moves, then drop or cancelDrag. The grab fills the shared
 * context with the slot bounds and the starting order; a move finds a drop position from the
 * preview's centre and derives the preview order from that starting order. A 16 ms timer watches
 * the animator, runs the pending completion once it is idle, frees the blocker and then stops
 * itself.
 */
#include "ui/pedals/reorder/PedalReorderInteractionDelegate.h"

namespace plumo::quillon_plugin::ui {

void YAxisLockingConstrainer::checkBounds(juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                                          const juce::Rectangle<int>&, bool, bool, bool, bool)
{
    // The dragger proposes bounds that follow the mouse both ways; putting the old y back leaves
    // the sideways part, which is not clamped to the limits.
    bounds.setY(previousBounds.getY());
}

PedalReorderInteractionDelegate::PedalReorderInteractionDelegate()
    : dragger(std::make_unique<juce::ComponentDragger>()),
      constrainer(std::make_unique<YAxisLockingConstrainer>()),
      preview(std::make_unique<juce::ImageComponent>()),
      animator(std::make_unique<plumo::ComponentAnimator>())
{
    preview->setImagePlacement(juce::RectanglePlacement::centred);
    // The mouse stays with the grabbed panel; the preview only shows.
    preview->setInterceptsMouseClicks(false, false);
}

PedalReorderInteractionDelegate::~PedalReorderInteractionDelegate()
{
    // The preview and animator are destroyed before the Timer base, so ticks have to end here. A
    // completion still waiting is dropped without running.
    stopTimer();
    pendingCompletion = nullptr;
}

void PedalReorderInteractionDelegate::mouseDown(const juce::MouseEvent& e)
{
    auto* panel = e.eventComponent;
    auto* parent = panel != nullptr ? panel->getParentComponent() : nullptr;
    if (parent == nullptr)
        return;
    // Alpha 0 instead of setVisible(false) keeps the panel a target for the mouse. The snapshot
    // ignores the component's own alpha, so it still shows the full panel; its double scale is
    // fitted back into the preview's bounds.
    panel->setAlpha(0.0f);
    preview->setImage(panel->createComponentSnapshot(panel->getLocalBounds(), true, 2.0f));
    preview->setBounds(panel->getBounds().translated(0, -liftOffset));
    parent->addAndMakeVisible(*preview);
    preview->toFront(false);
    dragger->startDraggingComponent(preview.get(), e.getEventRelativeTo(preview.get()));
}

void PedalReorderInteractionDelegate::mouseDrag(const juce::MouseEvent& e)
{
    // Read before the move, because dropPositionFor needs both ends of the step for its direction
    // and for the centres it passed.
    previousCentre = preview->getBounds().getCentre();
    dragger->dragComponent(preview.get(), e, constrainer.get());
    currentCentre = preview->getBounds().getCentre();
}

bool PedalReorderInteractionDelegate::updatePreviewAnimationContext(int dropPosition)
{
    // A step that reached no slot arrives as -1 and leaves the last preview order and drop
    // position standing.
    if (dropPosition < 0)
        return false;
    context.to = dropPosition;
    // Starts from the original order again, so successive moves do not pile up. With four panels,
    // from 1 and drop position 3, {0,1,2,3} loses entry 1 and becomes {0,2,3,1}.
    context.previewOrder = context.originalOrder;
    const int n = context.originalOrder.size();
    const int index = juce::jmin(dropPosition, n - 1);
    if (context.from >= 0 && context.from < n && context.from != index)
    {
        const int moved = context.previewOrder.removeAndReturn(context.from);
        context.previewOrder.insert(index, moved);
    }
    return true;
}

// Slots must run left to right, since the first and last index stand for the farthest one in
// either direction. A step without sideways movement counts as moving left and can match a capture
// zone but no crossing.
int PedalReorderInteractionDelegate::dropPositionFor(const juce::Array<juce::Rectangle<int>>& slots, float ratio,
                                                     int previousX, int currentX)
{
    const bool movingRight = currentX > previousX;
    int firstHit = -1, lastHit = -1;
    for (int j = 0; j < slots.size(); ++j)
    {
        const int half = slots[j].getWidth() / 2;
        const int centre = slots[j].getX() + half;
        // A slot at x 100, 100 wide, with ratio 0.1 has centre 150 and margin 5, so it captures
        // 145 to 154. Ratio 0 empties the zone and leaves just the crossing test.
        const int margin = (int) ((float) half * ratio);
        if (centre - margin <= currentX && currentX < centre + margin)
        {
            if (firstHit < 0)
                firstHit = j;
            lastHit = j;
        }
    }
    if (firstHit >= 0)
        return movingRight ? lastHit : firstHit;

    // A fast move may jump over the capture zones: the farthest centre passed counts.
    const int lo = juce::jmin(previousX, currentX), hi = juce::jmax(previousX, currentX);
    // With centres at 50, 150 and 250, a step from 60 to 300 passes 150 and 250 and gives slot 2;
    // the way back from 300 to 60 gives slot 1.
    int firstCrossed = -1, lastCrossed = -1;
    for (int j = 0; j < slots.size(); ++j)
    {
        const int centre = slots[j].getX() + slots[j].getWidth() / 2;
        if (lo <= centre && centre < hi)
        {
            if (firstCrossed < 0)
                firstCrossed = j;
            lastCrossed = j;
        }
    }
    return movingRight ? lastCrossed : firstCrossed;
}

double PedalReorderInteractionDelegate::autoScrollSlots(int mouseX, int boardWidth, int slotRectangles)
{
    // The step grows with the number of slots: 5 rectangles give 0.1 per drag event. A mouse held
    // still in the 30 pixel band sends no events and so does not scroll.
    if (mouseX < 30)
        return -0.02 * slotRectangles;
    if (mouseX > boardWidth - 30)
        return 0.02 * slotRectangles;
    return 0.0;
}

int PedalReorderInteractionDelegate::grab(const juce::MouseEvent& e, const juce::Array<juce::Component*>& panels)
{
    const int index = panels.indexOf(e.eventComponent);
    if (index < 0)
        return -1;
    // A grab during a settling drop or a removal would lose its completion.
    if (pendingCompletion)
        return -1;
    mouseDown(e);
    context.originalOrder.clearQuick();
    context.slotBounds.clearQuick();
    for (int i = 0; i < panels.size(); ++i)
    {
        context.originalOrder.add(i);
        context.slotBounds.add(panels[i]->getBounds());
    }
    context.previewOrder = context.originalOrder;
    // Equal at first, so a drop without movement names the panel's own slot.
    context.from = context.to = index;
    dragging = true;
    return index;
}

bool PedalReorderInteractionDelegate::drag(const juce::MouseEvent& e, const juce::Array<juce::Component*>& panels)
{
    if (!dragging || !panels.contains(e.eventComponent))
        return false;
    mouseDrag(e);
    updatePreviewAnimationContext(
        dropPositionFor(context.slotBounds, collisionRatio, previousCentre.x, currentCentre.x));
    return true;
}

void PedalReorderInteractionDelegate::slidePanels(const juce::Array<juce::Component*>& panels)
{
    // Drag events come far more often than the order changes; an unchanged order returns before
    // running slides are touched.
    if (context.previewOrder == context.lastAnimatedOrder)
        return;
    if (blocker != nullptr)
    {
        blocker->toFront(false);
        blocker->setInterceptsMouseClicks(true, true);
    }
    // Has to follow the blocker's toFront, or the blocker would lie above the preview.
    preview->toFront(false);
    for (int k = 0; k < context.previewOrder.size(); ++k)
    {
        // For the order {1,0,2}, panel 1 goes to slot 0 and panel 0 to slot 1. The grabbed panel
        // slides too, unseen, since its own alpha is passed on as the final one.
        const MoveRelation move{ context.previewOrder[k], k };
        auto* panel = panels[move.panel];
        if (panel == nullptr || move.target >= context.slotBounds.size())
            continue;
        const auto slot = context.slotBounds[move.target];
        // Centres the panel in the slot and keeps its y: slot x 200, width 100 and panel width 80
        // give x 210.
        const auto target = panel->getBounds().withX(slot.getX() + slot.getWidth() / 2 - panel->getWidth() / 2);
        if (animator->getComponentDestination(panel) == target)
            continue;
        animator->cancelAnimation(panel, true);
        animator->animateComponent(panel, target, panel->getAlpha(), animationDuration, true, 1.0, 1.0,
                                   plumo::ComponentAnimator::easeOutCubic);
    }
    context.lastAnimatedOrder = context.previewOrder;
    startTimer(16);
}

void PedalReorderInteractionDelegate::drop(std::function<void()> completion)
{
    // From here drag refuses further events, and the pending completion makes grab refuse new ones
    // until it has run.
    dragging = false;
    pendingCompletion = std::move(completion);
    settle_();
    const int slot = context.to >= 0 ? context.to : context.from;
    if (preview->getImage().isValid() && slot >= 0 && slot < context.slotBounds.size())
    {
        const auto bounds = context.slotBounds[slot];
        const auto target =
            preview->getBounds().withX(bounds.getX() + bounds.getWidth() / 2 - preview->getWidth() / 2);
        if (animator->getComponentDestination(preview.get()) != target)
        {
            animator->cancelAnimation(preview.get(), true);
            animator->animateComponent(preview.get(), target, 1.0f, animationDuration, true, 1.0, 1.0,
                                       plumo::ComponentAnimator::easeOutCubic);
        }
    }
    // Started even when nothing needs to move: the completion then runs from a tick, not inside
    // the mouse-up call.
    startTimer(16);
}

void PedalReorderInteractionDelegate::runWhenSettled(std::function<void()> completion)
{
    // There is room for one completion; a second replaces the one waiting, which then never runs.
    pendingCompletion = std::move(completion);
    startTimer(16);
}

void PedalReorderInteractionDelegate::cancelDrag()
{
    dragging = false;
    animator->cancelAnimation(preview.get(), false);
    preview->setVisible(false);
    // An empty record makes the next non-empty preview order count as changed.
    context.lastAnimatedOrder.clearQuick();
    startTimer(16); // brings the blocker in step
}

void PedalReorderInteractionDelegate::settle_()
{
    // Keeps clicks off the panels until the timer finds the animator idle.
    if (blocker != nullptr)
    {
        blocker->toFront(false);
        blocker->setInterceptsMouseClicks(true, true);
    }
    preview->toFront(false);
}

void PedalReorderInteractionDelegate::timerCallback()
{
    if (pendingCompletion && !animator->isAnimating())
    {
        stopTimer();
        // Moved out and cleared before the call, so that a completion which sets a new one through
        // runWhenSettled does not have it wiped afterwards.
        auto completion = std::move(pendingCompletion);
        pendingCompletion = nullptr;
        completion();
        // Hidden after the completion, so the preview covers its slot until the new order has been
        // committed.
        if (preview->isVisible())
            preview->setVisible(false);
    }
    // Asked again because the completion may itself have started animations.
    const bool busy = animator->isAnimating();
    if (blocker != nullptr)
        blocker->setInterceptsMouseClicks(busy, busy);
    // Settled with nothing left to run: no more ticks until the next move.
    if (!busy && !pendingCompletion)
        stopTimer();
}

void PedalReorderInteractionDelegate::fadeOutCablePath(juce::Component& path)
{
    // This is not the delegate's own animator, so the cable fade does not hold back a pending
    // completion.
    juce::Desktop::getInstance().getAnimator().fadeOut(&path, 150);
}

void PedalReorderInteractionDelegate::fadeInCablePath(juce::Component& path)
{
    juce::Desktop::getInstance().getAnimator().fadeIn(&path, 150);
}

} // namespace plumo::quillon_plugin::ui
