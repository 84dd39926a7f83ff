#pragma once

#include "ui/foundation/ComponentAnimator.h"
#include "ui/foundation/SkinnedControls.h"
#include "ui/pedals/PedalBoardParts.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace plumo::juce_plugin_template {
class PluginProcessor;
class MidiCCProcessorClient;
} // namespace plumo::juce_plugin_template

namespace plumo::quillon_plugin::ui {

// The pedal types as the chain stores them: 0 is no pedal, 1 to 11 the models.
enum class PedalClass
{
    standard,
    narrow,
    wide
};
PedalClass pedalClassFor(const juce::String& typeText);

// Everything that fixes which pedals stand where: the count, the routing and
// the eight slot types. A deferred action that finds another board than the
// one it started on does nothing.
struct PedalBoardIdentity
{
    int count = 0;
    int routing = 0;
    std::array<int, 8> types{};
    bool operator==(const PedalBoardIdentity& o) const
    {
        return count == o.count && routing == o.routing && types == o.types;
    }
    bool operator!=(const PedalBoardIdentity& o) const { return !(*this == o); }
};

// Reading and writing the chain through the processor's parameters. Writes
// notify the host at once, without a gesture, and are recorded into the open
// undo transaction: an action that is to be an undo step of its own begins a
// new transaction first.
namespace pedalchain {
PedalBoardIdentity identityOf(juce_plugin_template::PluginProcessor& processor);
int count(juce_plugin_template::PluginProcessor& processor);
int routing(juce_plugin_template::PluginProcessor& processor);
// Entry per slot: the slot's chain position.
std::vector<int> routingEntries(juce_plugin_template::PluginProcessor& processor);
// Moves the pedal at chain position `from` to `to`; the pedals between shift
// by one. Positions outside the entries change nothing.
void moveRoutingEntry(std::vector<int>& entries, int from, int to);
void write(juce_plugin_template::PluginProcessor& processor, juce::RangedAudioParameter* parameter, float realValue);
void writeRouting(juce_plugin_template::PluginProcessor& processor, std::vector<int> entries);
void writeCount(juce_plugin_template::PluginProcessor& processor, int count);
juce::RangedAudioParameter* slotTypeParameter(juce_plugin_template::PluginProcessor& processor, int slot);
juce::RangedAudioParameter* allPedalsParameter(juce_plugin_template::PluginProcessor& processor);
} // namespace pedalchain

// The chain of pedals, scrolling sideways: a panel per pedal in signal order,
// the empty slot after the last one, cable arrows, a frame with remove and
// swap buttons under the hovered pedal, the overview strip and the power
// button of all pedals. It keeps no pedal state: every change of the count,
// the routing, a slot type or the all-pedals switch rebuilds it from the
// parameters.
class PedalBoard : public juce::Component, public juce::ScrollBar::Listener, public juce::ValueTree::Listener
{
public:
    // One slot of the layout in board pixels before scrolling.
    struct SlotRect
    {
        juce::Rectangle<int> componentBounds;
        juce::Rectangle<int> plateBounds;
        int scrollStart = 0;
        int scrollEnd = 0;
    };

    // Makes the panel of a pedal model (type 1 to 11) at a chain position, or
    // nothing. A panel that also derives from PedalStripIcons gives the strip
    // its pictures. By default makePedalPanel (PedalPanelFactory.h).
    using PanelFactory = std::function<std::unique_ptr<juce::Component>(int modelType, int position)>;

    // Drag handling of the panels. The board hands it every mouse press, drag
    // and release that lands on one of its panels themselves (not on their
    // controls), with the panel's chain position, and tells it when the panels
    // moved because the board scrolled and when the panels were rebuilt.
    class DragHandler
    {
    public:
        virtual ~DragHandler() = default;
        virtual void panelMouseDown(const juce::MouseEvent& e, int position) = 0;
        virtual void panelMouseDrag(const juce::MouseEvent& e, int position) = 0;
        virtual void panelMouseUp(const juce::MouseEvent& e, int position) = 0;
        virtual void panelsMoved() {}
        virtual void panelsRebuilt() {}
    };

    PedalBoard(juce_plugin_template::PluginProcessor& processor, juce_plugin_template::MidiCCProcessorClient& ccClient);
    ~PedalBoard() override;

    void setPanelFactory(PanelFactory factory);
    void setDragHandler(std::unique_ptr<DragHandler> handler);
    DragHandler* getDragHandler() const noexcept { return dragHandler.get(); }

    void updatePedals();
    std::unique_ptr<juce::Component> createStompComponent(int position);
    void updateSlotRects();

    // Starts the removal of the pedal at a position: the panel slides up and
    // fades, then the pedal is taken out of the chain as one undo step.
    void removePedal(int position);
    void showSwapMenu(int position);
    // What choosing an item of the swap menu does.
    void applySwap(int position, int type, const PedalBoardIdentity& startedOn);
    static const std::vector<std::pair<int, juce::String>>& swapMenuItems();
    juce::PopupMenu buildSwapMenu(int position) const;

    // Runs once when no animation of the board's animator is left (the removal
    // and the drag reordering share it). A later call replaces a pending one.
    void runWhenAnimationsEnd(std::function<void()> completion);
    plumo::ComponentAnimator& getAnimator() noexcept { return animator; }
    int getAnimationDuration() const { return reorderAnimationDuration.get(); }
    float getCollisionRatio() const { return stompCollisionRatio.get(); }

    // Slots <-> board pixels (before scrolling).
    double pixelsForSlots(double p) const;
    double slotsForPixels(double x) const;

    void paint(juce::Graphics&) override {}
    void resized() override;
    void scrollBarMoved(juce::ScrollBar*, double) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;

    // Parts the owner, the drag handler and the tests look at.
    juce_plugin_template::PluginProcessor& getProcessor() const noexcept { return processor; }
    int getNumPanels() const noexcept { return static_cast<int>(pedalPanels.size()); }
    juce::Component* getPanel(int position) const;
    int positionOfPanel(const juce::Component* c) const;
    PedalEditFrame* getEditFrame(int position) const;
    PedalEmptySlot& getEmptySlot() noexcept { return *emptySlot; }
    UnifiedPedalBoardScrollbar& getStrip() noexcept { return *overviewStrip; }
    juce::ScrollBar& getScrollBar() noexcept { return overviewStrip->getScrollBar(); }
    SignalPathComponent& getSignalPath() noexcept { return *signalPath; }
    juce::Component& getMouseEventBlocker() noexcept { return *mouseEventBlocker; }
    juce::Button& getPowerButton() noexcept { return *powerButton; }
    const std::vector<SlotRect>& getSlotRects() const noexcept { return slotRects; }
    int getNumRebuilds() const noexcept { return rebuilds; }

private:
    class CompletionTimer;
    void updateHoverFrames_(juce::Point<int> mouse);
    void commitRemoval_(int position, const PedalBoardIdentity& startedOn);
    void layout_();

    juce_plugin_template::PluginProcessor& processor;
    juce_plugin_template::MidiCCProcessorClient& ccClient;
    PanelFactory panelFactory;
    std::unique_ptr<DragHandler> dragHandler;
    std::vector<std::unique_ptr<juce::Component>> pedalPanels;
    std::vector<std::unique_ptr<PedalEditFrame>> editFrames;
    std::unique_ptr<SignalPathComponent> signalPath;
    std::unique_ptr<UnifiedPedalBoardScrollbar> overviewStrip;
    std::unique_ptr<juce::Component> mouseEventBlocker;
    std::unique_ptr<PedalEmptySlot> emptySlot;
    std::unique_ptr<SkinnedToggleButton> powerButton;
    std::vector<std::unique_ptr<juce::ParameterAttachment>> attachments;
    std::unique_ptr<juce::ParameterAttachment> allPedalsAttachment;
    juce::ValueTree stateTree;
    juce::CachedValue<bool> presentPedalBrowser;
    juce::CachedValue<int> reorderAnimationDuration;
    juce::CachedValue<float> stompCollisionRatio;
    std::vector<SlotRect> slotRects;
    plumo::ComponentAnimator animator;
    std::function<void()> pendingCompletion;
    std::unique_ptr<CompletionTimer> completionTimer;
    int rebuilds = 0;
    bool updating = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PedalBoard)
};

} // namespace plumo::quillon_plugin::ui
