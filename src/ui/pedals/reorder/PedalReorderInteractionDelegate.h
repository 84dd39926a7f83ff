#pragma once

#include "ui/foundation/ComponentAnimator.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace plumo::quillon_plugin::ui {

// Keeps a dragged component at its height: only its x follows the mouse (it
// may leave its parent's area sideways).
class YAxisLockingConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    void checkBounds(juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                     const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                     bool isStretchingBottom, bool isStretchingRight) override;
};

// Drag reordering of the pedal panels on the board. A grab lifts a snapshot of
// the panel (the preview) and hides the panel; the preview follows the mouse
// sideways, and a preview order of the chain, into which the other panels
// slide, follows the preview's centre. On the drop the preview settles on its
// slot and, once no animation is left, the pending completion (the board's
// commit) runs. The board's pedal removal uses the same deferred completion.
//
// The board calls the steps itself with its panels in chain order; the
// delegate is registered as a mouse listener nowhere.
class PedalReorderInteractionDelegate : public juce::MouseListener, public juce::Timer
{
public:
    struct PreviewAnimationContext
    {
        juce::Array<int> originalOrder;     // 0 ... n - 1 at the grab
        juce::Array<int> previewOrder;      // the grabbed entry moved to the drop position
        juce::Array<int> lastAnimatedOrder; // the order the slides were last started for
        juce::Array<juce::Rectangle<int>> slotBounds; // the panels' bounds at the grab (and after each scroll)
        int from = -1;
        int to = -1;
    };

    // One panel and the chain position it slides to.
    struct MoveRelation
    {
        int panel;
        int target;
    };

    PedalReorderInteractionDelegate();
    ~PedalReorderInteractionDelegate() override;

    // Lifts the event's component: hides it and shows its snapshot liftOffset
    // pixels higher in the same parent.
    void mouseDown(const juce::MouseEvent& e) override;
    // Moves the preview sideways; records its centre before and after.
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent&) override {}

    // Takes a drop position for the preview order; a negative one is refused.
    bool updatePreviewAnimationContext(int dropPosition);
    void timerCallback() override;

    // The board's steps of a drag, with its panels in chain order.
    //
    // Grab: when the event comes from one of the panels themselves (not from
    // a child such as a knob), lifts it and starts a new context; returns its
    // chain position, or -1 when the event is not the board's to take.
    int grab(const juce::MouseEvent& e, const juce::Array<juce::Component*>& panels);
    // Drag step: moves the preview and follows its centre in the preview
    // order; returns false when the event is not from a panel.
    bool drag(const juce::MouseEvent& e, const juce::Array<juce::Component*>& panels);
    // Starts the slides of every panel whose place in the preview order
    // changed since the last slides.
    void slidePanels(const juce::Array<juce::Component*>& panels);
    // Drop: the preview settles on its slot and the completion runs once no
    // animation is left.
    void drop(std::function<void()> completion);
    // Runs the completion once no animation is left (a removal).
    void runWhenSettled(std::function<void()> completion);
    // Ends a drag whose panels are gone: the preview goes, nothing is committed.
    void cancelDrag();

    // The drop position for a move of the preview's centre from previousX to
    // currentX: the slot whose capture zone (centre +- half width x ratio)
    // holds currentX (the farthest in the direction of the move when several
    // do); else the farthest slot centre passed; -1 when neither.
    static int dropPositionFor(const juce::Array<juce::Rectangle<int>>& slots, float ratio, int previousX,
                               int currentX);
    // Slots to scroll by for a drag event at mouse x on a board of the given
    // width with the given number of slot rectangles (0 away from the edges).
    static double autoScrollSlots(int mouseX, int boardWidth, int slotRectangles);

    // The framework's desktop animator fades the cable path out while a pedal
    // is lifted and back in on the drop.
    static void fadeOutCablePath(juce::Component& path);
    static void fadeInCablePath(juce::Component& path);

    juce::ImageComponent& getPreview() { return *preview; }
    plumo::ComponentAnimator& getAnimator() { return *animator; }
    bool isDragging() const noexcept { return dragging; }

    std::function<void()> pendingCompletion;
    int liftOffset = 24;
    float collisionRatio = 0.1f;
    int animationDuration = 150;
    juce::Component::SafePointer<juce::Component> blocker;
    PreviewAnimationContext context;
    juce::Point<int> previousCentre, currentCentre;

private:
    void settle_();

    std::unique_ptr<juce::ComponentDragger> dragger;
    std::unique_ptr<YAxisLockingConstrainer> constrainer;
    std::unique_ptr<juce::ImageComponent> preview;
    std::unique_ptr<plumo::ComponentAnimator> animator;
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE(PedalReorderInteractionDelegate)
};

} // namespace plumo::quillon_plugin::ui
