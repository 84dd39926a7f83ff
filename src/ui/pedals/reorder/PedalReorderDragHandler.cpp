#include "ui/pedals/reorder/PedalReorderDragHandler.h"

#include "processor/PluginProcessor.h"

namespace plumo::quillon_plugin::ui {

PedalReorderDragHandler::PedalReorderDragHandler(PedalBoard& b) : board(b)
{
    delegate.liftOffset = 24;
    delegate.collisionRatio = 0.1f;
    delegate.blocker = &board.getMouseEventBlocker();
}

PedalReorderDragHandler::~PedalReorderDragHandler() = default;

juce::Array<juce::Component*> PedalReorderDragHandler::panels_() const
{
    juce::Array<juce::Component*> panels;
    for (int i = 0; i < board.getNumPanels(); ++i)
        panels.add(board.getPanel(i));
    return panels;
}

void PedalReorderDragHandler::panelMouseDown(const juce::MouseEvent& e, int)
{
    delegate.animationDuration = juce::jmax(0, board.getAnimationDuration());
    delegate.collisionRatio = board.getCollisionRatio();
    if (delegate.grab(e, panels_()) < 0)
        return;
    startedOn = pedalchain::identityOf(board.getProcessor());
    for (int i = 0; i < board.getNumPanels(); ++i)
        if (auto* frame = board.getEditFrame(i))
            frame->setVisible(false);
    PedalReorderInteractionDelegate::fadeOutCablePath(board.getSignalPath());
}

void PedalReorderDragHandler::panelMouseDrag(const juce::MouseEvent& e, int)
{
    if (!delegate.drag(e, panels_()))
        return;
    const double step = PedalReorderInteractionDelegate::autoScrollSlots(
        e.getEventRelativeTo(&board).getPosition().x, board.getWidth(), (int) board.getSlotRects().size());
    if (step != 0.0)
    {
        auto& scrollBar = board.getScrollBar();
        scrollBar.setCurrentRangeStart(scrollBar.getCurrentRangeStart() + step, juce::sendNotificationAsync);
    }
    delegate.slidePanels(panels_());
}

void PedalReorderDragHandler::panelMouseUp(const juce::MouseEvent&, int)
{
    if (!delegate.isDragging())
        return;
    const int from = delegate.context.from, to = delegate.context.to;
    const juce::Component::SafePointer<PedalBoard> safe(&board);
    delegate.drop([safe, from, to, identity = startedOn] {
        if (safe == nullptr)
            return;
        commitReorder(*safe, from, to, identity);
        safe->repaint();
    });
    PedalReorderInteractionDelegate::fadeInCablePath(board.getSignalPath());
}

bool PedalReorderDragHandler::commitReorder(PedalBoard& board, int from, int to, const PedalBoardIdentity& startedOn)
{
    auto& processor = board.getProcessor();
    const int count = pedalchain::count(processor);
    // A program load, an undo or a controller during the drag made this
    // another chain: the order the user dragged is not there any more.
    const bool valid = from >= 0 && to >= 0 && from < count && to < count && to < board.getNumPanels() &&
                       pedalchain::identityOf(processor) == startedOn;
    if (!valid)
    {
        // Nothing to write: the panels go back to what the parameters say.
        board.updatePedals();
        return false;
    }
    processor.undoManager->beginNewTransaction();
    auto entries = pedalchain::routingEntries(processor);
    pedalchain::moveRoutingEntry(entries, from, to);
    // Written even when unchanged: the board rebuilds in the committed order.
    pedalchain::writeRouting(processor, entries);
    return true;
}

void PedalReorderDragHandler::placePanelsInPreviewOrder_()
{
    const auto panels = panels_();
    auto& context = delegate.context;
    for (int k = 0; k < context.previewOrder.size() && k < context.slotBounds.size(); ++k)
    {
        auto* panel = panels[context.previewOrder[k]];
        if (panel == nullptr)
            continue;
        delegate.getAnimator().cancelAnimation(panel, true);
        const auto slot = context.slotBounds[k];
        panel->setBounds(panel->getBounds().withX(slot.getX() + slot.getWidth() / 2 - panel->getWidth() / 2));
    }
    context.lastAnimatedOrder = context.previewOrder;
}

void PedalReorderDragHandler::panelsMoved()
{
    // The layout has just put every panel on its own slot.
    auto& context = delegate.context;
    context.slotBounds.clearQuick();
    for (auto* panel : panels_())
        context.slotBounds.add(panel->getBounds());
    if (delegate.isDragging())
        placePanelsInPreviewOrder_();
}

void PedalReorderDragHandler::panelsRebuilt()
{
    if (!delegate.isDragging())
        return;
    // The chain changed under the drag (a program load, an undo, a
    // controller): the grabbed panel is gone with the old chain, so the drag
    // ends here and nothing is committed.
    delegate.cancelDrag();
    PedalReorderInteractionDelegate::fadeInCablePath(board.getSignalPath());
}

} // namespace plumo::quillon_plugin::ui
