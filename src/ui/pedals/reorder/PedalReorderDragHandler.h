#pragma once

#include "ui/pedals/PedalBoard.h"
#include "ui/pedals/reorder/PedalReorderInteractionDelegate.h"

namespace plumo::quillon_plugin::ui {

// The board's side of drag reordering: it takes the mouse events of the
// board's panels, lifts and slides them with the delegate, scrolls near the
// board's edges, fades the cable path and, once the drop has settled, writes
// the new chain order as an undo step of its own.
class PedalReorderDragHandler : public PedalBoard::DragHandler
{
public:
    explicit PedalReorderDragHandler(PedalBoard& board);
    ~PedalReorderDragHandler() override;

    void panelMouseDown(const juce::MouseEvent& e, int position) override;
    void panelMouseDrag(const juce::MouseEvent& e, int position) override;
    void panelMouseUp(const juce::MouseEvent& e, int position) override;
    void panelsMoved() override;
    void panelsRebuilt() override;

    PedalReorderInteractionDelegate& getDelegate() noexcept { return delegate; }

    // Moves the pedal at chain position `from` to `to` in the routing, as an
    // undo step of its own, when both lie below the pedal count and the
    // number of panels and the chain is still the one the drag began on.
    // Returns whether it wrote.
    static bool commitReorder(PedalBoard& board, int from, int to, const PedalBoardIdentity& startedOn);

private:
    juce::Array<juce::Component*> panels_() const;
    // Puts every panel at once where the preview order has it.
    void placePanelsInPreviewOrder_();

    PedalBoard& board;
    PedalReorderInteractionDelegate delegate;
    PedalBoardIdentity startedOn;
};

} // namespace plumo::quillon_plugin::ui
