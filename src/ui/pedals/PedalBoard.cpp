/*
 * Shows the pedal chain as a scrolling row of panels and turns removing and swapping into
 * parameter writes. Data runs in a circle: a user action writes through the pedalchain functions,
 * the parameter attachments notice, and updatePedals throws the panels and frames away and builds
 * new ones from the parameters. updateSlotRects then lays the slots out in unscrolled pixels, and
 * layout_ shifts a copy of them by the scroll position, which the scroll bar keeps in slots, not
 * pixels. Deferred actions carry a PedalBoardIdentity taken at their start and compare it again
 * before they write.
 */
#include "ui/pedals/PedalBoard.h"
#include "ui/pedals/reorder/PedalReorderDragHandler.h"

#include "dsp/host/PedalRouting.h"
#include "processor/ApvtsManager.h"
#include "processor/ParameterUndoRecorder.h"
#include "processor/PluginProcessor.h"
#include "processor/PropertyIdentifier.h"
#include "ui/foundation/SkinElementIds.h"
#include "ui/pedals/PedalPanelFactory.h"

#include <cmath>

namespace plumo::quillon_plugin::ui {

namespace Ids = juce_plugin_template::PropertyIdentifier;
using juce_plugin_template::PluginProcessor;

// The match is on the exact text of the type parameter, so a renamed model silently falls back to
// the standard geometry. "Subtavo" is standard, for example, while "Subtavo DLX" is wide.
PedalClass pedalClassFor(const juce::String& typeText)
{
    if (typeText == "WN260" || typeText == "Brashford")
        return PedalClass::narrow;
    if (typeText == "Subtavo DLX" || typeText == "HVN Compressor DLX")
        return PedalClass::wide;
    return PedalClass::standard;
}

namespace {

// Both offsets count from a common slot origin, not from each other. updateSlotRects picks that
// origin so that the plate, not the panel, lands on the running x.
struct ClassGeometry
{
    juce::Point<int> panelOffset;
    juce::Point<int> panelSize;
    juce::Point<int> plateOffset;
    juce::Point<int> plateSize;
};

// For a wide pedal in the first slot the plate starts at x 68, so the origin is 68 - 91 = -23. The
// panel then covers x -23 to 475 and starts at y 62 - 64 = -2, while the plate starts at y 62 + 55
// = 117.
ClassGeometry geometryOf(PedalClass c)
{
    switch (c)
    {
    case PedalClass::narrow:
        return { { 0, 0 }, { 323, 498 }, { 104, 57 }, { 118, 294 } };
    case PedalClass::wide:
        return { { 0, -64 }, { 498, 498 }, { 91, 55 }, { 316, 301 } };
    case PedalClass::standard:
        break;
    }
    return { { 0, 0 }, { 323, 498 }, { 83, 56 }, { 154, 297 } };
}

// Converting from the normalised value can give something like 2.9999998, which a plain cast would
// cut to 2; rounding first gives 3. A null parameter reads as 0, the value for no pedal.
int rounded(juce::RangedAudioParameter* p)
{
    return p == nullptr ? 0 : static_cast<int>(std::nearbyint(p->convertFrom0to1(p->getValue())));
}

} // namespace

//==============================================================================
namespace pedalchain {

// Goes by storage slot, not by chain position: slot 0 gives index 33, slot 1 gives 87 and slot 7
// gives 411. Code that has a position must go through the routing entries first or use
// getPedalParameter.
juce::RangedAudioParameter* slotTypeParameter(PluginProcessor& processor, int slot)
{
    return processor.apvtsManager->getProgramParameterByIndex(static_cast<unsigned>(33 + 54 * slot));
}

juce::RangedAudioParameter* allPedalsParameter(PluginProcessor& processor)
{
    return processor.apvtsManager->getProgramParameterByIndex(465);
}

// The limit keeps the count within the eight slots that the routing and the type array cover,
// whatever the parameter holds.
int count(PluginProcessor& processor)
{
    return juce::jlimit(0, 8, rounded(processor.apvtsManager->getProgramParameter(NumberOfPedals)));
}

int routing(PluginProcessor& processor)
{
    return rounded(processor.apvtsManager->getProgramParameter(PedalRouting));
}

std::vector<int> routingEntries(PluginProcessor& processor)
{
    return plumo::decodePedalRoutingValue(routing(processor));
}

// The types are read in slot order, so they say which pedal stands where only together with the
// routing. The all-pedals switch is left out: flipping it rebuilds the board but does not cancel a
// pending removal or swap.
PedalBoardIdentity identityOf(PluginProcessor& processor)
{
    PedalBoardIdentity id;
    id.count = count(processor);
    id.routing = routing(processor);
    for (int slot = 0; slot < 8; ++slot)
        id.types[static_cast<size_t>(slot)] = rounded(slotTypeParameter(processor, slot));
    return id;
}

// Only positions are renumbered; the slots keep their contents. With {2, 0, 1, 3, 4, 5, 6, 7},
// moving 0 to 7 gives {1, 7, 0, 2, 3, 4, 5, 6}: slot 1 goes last and the others close up. The
// entries stay a permutation if they were one and both positions occur in them.
void moveRoutingEntry(std::vector<int>& entries, int from, int to)
{
    if (from == to)
        return;
    for (auto& e : entries)
    {
        if (e == from)
            e = to;
        else if (to < from && e >= to && e < from)
            ++e;
        else if (from < to && e > from && e <= to)
            --e;
    }
}

// Takes the real value, such as a type number, and normalises it for the host. The recorder runs
// after the change, so the parameter already holds its new value by then. On the message thread
// the attachments answer within this call, so the board may be rebuilt before it returns.
void write(PluginProcessor& processor, juce::RangedAudioParameter* parameter, float realValue)
{
    if (parameter == nullptr)
        return;
    parameter->setValueNotifyingHost(parameter->convertTo0to1(realValue));
    if (processor.undoRecorder != nullptr)
        processor.undoRecorder->record(*parameter);
}

void writeRouting(PluginProcessor& processor, std::vector<int> entries)
{
    write(processor, processor.apvtsManager->getProgramParameter(PedalRouting),
          static_cast<float>(plumo::encodePedalRoutingValue(entries)));
}

void writeCount(PluginProcessor& processor, int n)
{
    write(processor, processor.apvtsManager->getProgramParameter(NumberOfPedals), static_cast<float>(n));
}

} // namespace pedalchain

//==============================================================================
class PedalBoard::CompletionTimer : public juce::Timer
{
public:
    explicit CompletionTimer(PedalBoard& b) : board(b) {}
    void timerCallback() override
    {
        // The blocker follows the animator on each tick: it swallows clicks while something moves
        // and lets them through again on the tick that finds everything at rest.
        const bool animating = board.animator.isAnimating();
        if (board.mouseEventBlocker != nullptr)
            board.mouseEventBlocker->setInterceptsMouseClicks(animating, animating);
        if (animating)
            return;
        // The timer stops and the completion leaves the member before it runs. A completion may
        // call runWhenAnimationsEnd again; stopping or clearing afterwards would wipe out what it
        // had just scheduled.
        stopTimer();
        if (auto completion = std::exchange(board.pendingCompletion, nullptr))
            completion();
    }

private:
    PedalBoard& board;
};

PedalBoard::PedalBoard(PluginProcessor& p, juce_plugin_template::MidiCCProcessorClient& client)
    : processor(p), ccClient(client), stateTree(p.temporaryState)
{
    // Has to be in place before the updatePedals call at the end of the constructor, which builds
    // the first panels through it.
    panelFactory = [this](int type, int position) { return makePedalPanel(processor, type, position); };
    completionTimer = std::make_unique<CompletionTimer>(*this);

    signalPath = std::make_unique<SignalPathComponent>();
    addAndMakeVisible(*signalPath);

    overviewStrip = std::make_unique<UnifiedPedalBoardScrollbar>(processor, *this);
    auto& scrollBar = overviewStrip->getScrollBar();
    scrollBar.setAutoHide(false);
    scrollBar.setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    scrollBar.addMouseListener(overviewStrip.get(), false);
    addAndMakeVisible(*overviewStrip);

    mouseEventBlocker = std::make_unique<juce::Component>("Mouse Event Blocker");
    mouseEventBlocker->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(*mouseEventBlocker);

    auto& apvts = *processor.apvtsManager;
    // These ten parameters decide which pedals stand where. ParameterAttachment delivers changes
    // on the message thread, even those made on another one, so updatePedals may touch components.
    // The attachments get no undo manager because they only listen.
    std::vector<juce::RangedAudioParameter*> watched{ apvts.getProgramParameter(NumberOfPedals),
                                                      apvts.getProgramParameter(PedalRouting) };
    for (int slot = 0; slot < 8; ++slot)
        watched.push_back(pedalchain::slotTypeParameter(processor, slot));
    for (auto* parameter : watched)
        if (parameter != nullptr)
            attachments.push_back(
                std::make_unique<juce::ParameterAttachment>(*parameter, [this](float) { updatePedals(); }, nullptr));

    stateTree.addListener(this);
    presentPedalBrowser.referTo(stateTree, Ids::PedalPage_PresentPedalBrowser, nullptr, false);
    reorderAnimationDuration.referTo(stateTree, Ids::PedalPage_PedalBoard_ReorderAnimationDurationMsec, nullptr, 0);
    stompCollisionRatio.referTo(stateTree, Ids::PedalPage_PedalBoard_Stomp_ReorderCollisionRatio, nullptr, 0.0f);

    emptySlot = std::make_unique<PedalEmptySlot>(processor);
    juce::Component::SafePointer<PedalBoard> safe(this);
    // Setting the cached value writes the property into the state tree, and
    // valueTreePropertyChanged then scrolls to the end of the board.
    emptySlot->onOpenBrowser = [safe] {
        if (safe != nullptr)
            safe->presentPedalBrowser = true;
    };
    addAndMakeVisible(*emptySlot);

    powerButton = std::make_unique<SkinnedToggleButton>(juce_plugin_template::SkinElementIds::Components_Power_Button,
                                                        processor.skinManager, 0, 1);
    powerButton->setName("All Pedals Power");
    addAndMakeVisible(*powerButton);
    if (auto* allOn = pedalchain::allPedalsParameter(processor))
    {
        allPedalsAttachment = std::make_unique<juce::ParameterAttachment>(
            *allOn,
            [this](float value) {
                // The notification also runs onClick, which hands the same state back to the
                // attachment. The attachment drops a value equal to the parameter's current one,
                // so the exchange ends there.
                powerButton->setToggleState(value >= 0.5f, juce::sendNotificationSync);
                updatePedals();
            },
            processor.undoManager.get());
        powerButton->onClick = [safe] {
            if (safe != nullptr && safe->allPedalsAttachment != nullptr)
                safe->allPedalsAttachment->setValueAsCompleteGesture(safe->powerButton->getToggleState() ? 1.0f
                                                                                                         : 0.0f);
        };
        // An attachment does not report the value it finds at creation, so the button is set by
        // hand here, without a notification that would run onClick.
        powerButton->setToggleState(allOn->getValue() >= 0.5f, juce::dontSendNotification);
    }

    scrollBar.addListener(this);
    // Created before the first build so that it receives panelsRebuilt for that build too.
    dragHandler = std::make_unique<PedalReorderDragHandler>(*this);
    updatePedals();
}

// Callbacks are cut off first and components deleted last. The timer and the animator go before
// the panels they work on, the attachments before anything a late parameter change would rebuild,
// and the drag handler while the panels still exist.
PedalBoard::~PedalBoard()
{
    completionTimer->stopTimer();
    pendingCompletion = nullptr;
    animator.cancelAllAnimations(true);
    overviewStrip->getScrollBar().removeListener(this);
    overviewStrip->getScrollBar().removeMouseListener(overviewStrip.get());
    stateTree.removeListener(this);
    allPedalsAttachment = nullptr;
    attachments.clear();
    dragHandler = nullptr;
    for (auto& frame : editFrames)
        frame->removeMouseListener(this);
    for (auto& panel : pedalPanels)
        panel->removeMouseListener(this);
    editFrames.clear();
    pedalPanels.clear();
}

void PedalBoard::setPanelFactory(PanelFactory factory)
{
    panelFactory = std::move(factory);
    updatePedals();
}

// A new handler is not told about panels already standing; its first panelsRebuilt comes with the
// next rebuild. Null is allowed and switches dragging off.
void PedalBoard::setDragHandler(std::unique_ptr<DragHandler> handler) { dragHandler = std::move(handler); }

juce::Component* PedalBoard::getPanel(int position) const
{
    return position >= 0 && position < getNumPanels() ? pedalPanels[static_cast<size_t>(position)].get() : nullptr;
}

PedalEditFrame* PedalBoard::getEditFrame(int position) const
{
    return position >= 0 && position < static_cast<int>(editFrames.size())
               ? editFrames[static_cast<size_t>(position)].get()
               : nullptr;
}

// Compares with the panels themselves, so a control inside a panel gives -1, as does null.
int PedalBoard::positionOfPanel(const juce::Component* c) const
{
    for (size_t i = 0; i < pedalPanels.size(); ++i)
        if (pedalPanels[i].get() == c)
            return static_cast<int>(i);
    return -1;
}

// The type is read by chain position, so the routing is already applied here. Types outside 1 to
// 11 never reach the factory.
std::unique_ptr<juce::Component> PedalBoard::createStompComponent(int position)
{
    auto* typeParameter = processor.apvtsManager->getPedalParameter(position, 0);
    const int type = rounded(typeParameter);
    std::unique_ptr<juce::Component> panel;
    if (type >= 1 && type <= 11 && panelFactory)
        panel = panelFactory(type, position);
    // A "Blank" pedal inside the count, and a type without a panel, stand as
    // an empty slot that opens nothing: every pedal in the chain keeps its
    // place on the board and can be removed or swapped.
    if (panel == nullptr)
        panel = std::make_unique<PedalEmptySlot>(processor);
    return panel;
}

// A full rebuild each time, with no attempt to reuse panels. Pointers to panels or frames kept
// from before this call dangle afterwards.
void PedalBoard::updatePedals()
{
    // A call that arrives while a rebuild is running is dropped, since it would clear the vectors
    // being filled.
    if (updating)
        return;
    const juce::ScopedValueSetter<bool> guard(updating, true);
    ++rebuilds;

    const int n = pedalchain::count(processor);
    auto* allOn = pedalchain::allPedalsParameter(processor);
    const bool enabled = allOn == nullptr || allOn->getValue() >= 0.5f;

    // Running slides belong to the panels about to go.
    animator.cancelAllAnimations(true);

    // Frames go before panels because each frame refers to the panel it was made for.
    for (auto& frame : editFrames)
    {
        frame->removeMouseListener(this);
        removeChildComponent(frame.get());
    }
    editFrames.clear();
    for (auto& panel : pedalPanels)
    {
        panel->removeMouseListener(this);
        removeChildComponent(panel.get());
    }
    pedalPanels.clear();

    juce::Component::SafePointer<PedalBoard> safe(this);
    for (int position = 0; position < n; ++position)
    {
        auto panel = createStompComponent(position);
        panel->addMouseListener(this, true);
        panel->setEnabled(enabled);
        addAndMakeVisible(*panel);

        auto frame = std::make_unique<PedalEditFrame>(*panel);
        // The position can be captured by value because a change of the chain replaces the frames
        // together with their callbacks.
        frame->onRemove = [safe, position] {
            if (safe != nullptr)
                safe->removePedal(position);
        };
        frame->onSwap = [safe, position] {
            if (safe != nullptr)
                safe->showSwapMenu(position);
        };
        frame->addMouseListener(this, true);
        // Added hidden; updateHoverFrames_ shows it when the mouse comes over the pedal.
        addChildComponent(*frame);
        pedalPanels.push_back(std::move(panel));
        editFrames.push_back(std::move(frame));
    }

    std::vector<juce::Component*> panels;
    for (auto& panel : pedalPanels)
        panels.push_back(panel.get());
    // The limit of 7 matches updateSlotRects: with eight pedals the chain is full and there is no
    // empty slot to show.
    overviewStrip->setPedals(panels, pedalPanels.size() <= 7 ? emptySlot.get() : nullptr);
    overviewStrip->resized();
    // The scroll limits need the new number of slots, and layout_ needs the new limits, so these
    // steps keep their order.
    updateSlotRects();
    getScrollBar().setRangeLimits(0.0, slotRects.empty() ? 1.0 : std::min(8.0, static_cast<double>(slotRects.size())),
                                  juce::dontSendNotification);
    resized();
    if (dragHandler != nullptr)
        dragHandler->panelsRebuilt();
}

// Places plates 78 pixels apart, starting at 68, and splits each gap in the middle so that the
// scroll ranges join without holes. Two standard pedals and the empty slot give plates at 68, 300
// and 532 and scroll ranges 0 to 261, 261 to 493 and 493 to 754.
void PedalBoard::updateSlotRects()
{
    slotRects.clear();
    const int panels = getNumPanels();
    // No pedals give one rect, for the empty slot; seven give eight; eight also give eight, with
    // the empty slot gone. The list is therefore never empty after this call.
    const int rects = std::min(panels, 7) + 1;
    int x = 68;
    for (int i = 0; i < rects; ++i)
    {
        PedalClass cls = PedalClass::standard;
        if (i < panels)
            if (auto* type = processor.apvtsManager->getPedalParameter(i, 0))
                cls = pedalClassFor(type->getCurrentValueAsText());
        const auto g = geometryOf(cls);
        const juce::Point<int> origin(x - g.plateOffset.x, 62);
        SlotRect r;
        // Neighbouring panels overlap: a standard one at x -15 reaches 308, while the next starts
        // at 217. Only the plates are kept apart.
        r.componentBounds = juce::Rectangle<int>(origin.x + g.panelOffset.x, origin.y + g.panelOffset.y,
                                                 g.panelSize.x, g.panelSize.y);
        r.plateBounds = juce::Rectangle<int>(x, 62 + g.plateOffset.y, g.plateSize.x, g.plateSize.y);
        r.scrollStart = i == 0 ? 0 : x - 39;
        r.scrollEnd = x + g.plateSize.x + (i == rects - 1 ? 68 : 39);
        slotRects.push_back(r);
        x += g.plateSize.x + 78;
    }
}

// The whole part of p picks the slot and the fraction runs through its width. With ranges 0 to 261
// and 261 to 493, p = 1.5 gives 261 + 232 * 0.5 = 377. Values outside the board stop at its ends.
double PedalBoard::pixelsForSlots(double p) const
{
    const auto n = static_cast<int>(slotRects.size());
    if (p <= 0.0 || n == 0)
        return 0.0;
    if (p >= n)
        return slotRects.back().scrollEnd;
    const int k = juce::jlimit(0, n - 1, static_cast<int>(std::floor(p)));
    const auto& r = slotRects[static_cast<size_t>(k)];
    return r.scrollStart + (r.scrollEnd - r.scrollStart) * (p - k);
}

// The inverse of pixelsForSlots: 377 lies in slot 1 and gives 1 + 116 / 232 = 1.5.
double PedalBoard::slotsForPixels(double x) const
{
    const auto n = static_cast<int>(slotRects.size());
    if (x <= 0.0 || n == 0)
        return 0.0;
    if (x >= slotRects.back().scrollEnd)
        return n;
    const int xi = static_cast<int>(x);
    for (int k = 0; k < n; ++k)
    {
        const auto& r = slotRects[static_cast<size_t>(k)];
        if (r.scrollStart <= xi && xi < r.scrollEnd)
            return std::max(0.0, k + (x - r.scrollStart) / (r.scrollEnd - r.scrollStart));
    }
    return n;
}

void PedalBoard::resized() { layout_(); }

// Must leave slotRects unscrolled, since both conversions work on it; only the local copy is
// shifted.
void PedalBoard::layout_()
{
    updateSlotRects();
    auto& scrollBar = getScrollBar();
    const int w = getWidth();
    const double total = slotRects.empty() ? 0.0 : slotRects.back().scrollEnd;
    if (w > 0 && total > w)
    {
        // Shares differ in width, so a range kept at the end in slots may
        // fall short of the end in pixels: pinned to the end, it shows the end.
        const bool atEnd = scrollBar.getCurrentRange().getEnd() >= scrollBar.getRangeLimit().getEnd() - 1e-9
                           && scrollBar.getCurrentRangeStart() > 0.0;
        // The visible length in slots changes with the position because slots differ in width, so
        // both ends are worked out from pixels. With 754 pixels of board in a width of 600, the
        // range is 0 to about 2.41 at the start and about 0.59 to 3 at the end.
        const double x = atEnd ? total - w
                               : juce::jlimit(0.0, total - w, pixelsForSlots(scrollBar.getCurrentRangeStart()));
        const double o = slotsForPixels(x);
        const double h = slotsForPixels(x + w);
        // No notification here: it would come back through scrollBarMoved into this method.
        scrollBar.setCurrentRange(o, h - o, juce::dontSendNotification);
    }
    else
    {
        if (scrollBar.getRangeLimit().isEmpty())
            scrollBar.setRangeLimits(0.0, 1.0, juce::sendNotificationAsync);
        scrollBar.setCurrentRange(scrollBar.getRangeLimit(), juce::dontSendNotification);
    }

    const int m = static_cast<int>(pixelsForSlots(scrollBar.getCurrentRangeStart()));
    auto rects = slotRects;
    for (auto& r : rects)
    {
        r.componentBounds.translate(-m, 0);
        r.plateBounds.translate(-m, 0);
        r.scrollStart -= m;
        r.scrollEnd -= m;
    }

    juce::Path cable;
    const int panels = getNumPanels();
    for (int i = 0; i < panels && i < static_cast<int>(rects.size()); ++i)
    {
        const auto& r = rects[static_cast<size_t>(i)];
        // A panel in motion belongs to the animator; setting its bounds here would make it jump.
        if (!animator.isAnimating(pedalPanels[static_cast<size_t>(i)].get()))
            pedalPanels[static_cast<size_t>(i)]->setBounds(r.componentBounds);
        if (i < panels - 1)
        {
            const auto y = static_cast<float>(r.plateBounds.getY() + r.plateBounds.getHeight() / 2);
            const auto x = static_cast<float>(r.scrollEnd);
            // The arrow is centred on the border between two slots. For two standard pedals it
            // runs from 242 to 280, which leaves 20 pixels to the plates ending at 222 and
            // starting at 300.
            cable.addLineSegment({ x - 19.0f, y, x + 19.0f, y }, 1.0f);
            cable.addLineSegment({ x + 19.0f, y, x + 14.0f, y - 5.0f }, 1.0f);
            cable.addLineSegment({ x + 19.0f, y, x + 14.0f, y + 5.0f }, 1.0f);
        }
    }
    signalPath->setPath(cable);

    const bool showEmpty = panels < static_cast<int>(rects.size());
    emptySlot->setVisible(showEmpty);
    if (showEmpty)
        emptySlot->setBounds(rects.back().componentBounds);

    for (size_t i = 0; i < editFrames.size() && i < rects.size(); ++i)
        editFrames[i]->setBounds(rects[i].plateBounds.withHeight(rects[i].plateBounds.getHeight() + 50));

    overviewStrip->setSize(overviewStrip->getContentWidth(), 78);
    overviewStrip->setCentrePosition(getWidth() / 2, 527);
    mouseEventBlocker->setBounds(getLocalBounds());
    const auto strip = overviewStrip->getBounds();
    // Placed from the strip's bounds, so the strip must have its size and centre first.
    powerButton->setBounds(strip.getX() - 14, strip.getY() + strip.getHeight() / 2 - 29, 24, 24);
    signalPath->setBounds(getLocalBounds());
}

void PedalBoard::scrollBarMoved(juce::ScrollBar*, double)
{
    layout_();
    overviewStrip->repaint();
    if (dragHandler != nullptr)
        dragHandler->panelsMoved();
}

void PedalBoard::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Wheel events over the panels reach the board twice (passed up by the
    // panel and heard as their listener); only the passed-up one counts.
    if (e.eventComponent != this)
        return;
    // The wheel delta is used directly as slots, so 0.25 scrolls a quarter of a slot. Vertical
    // wheel movement does nothing here.
    const double d = wheel.isReversed ? -wheel.deltaX : wheel.deltaX;
    if (d == 0.0)
        return;
    auto& scrollBar = getScrollBar();
    const auto visible = scrollBar.getCurrentRange();
    const double end = scrollBar.getRangeLimit().getEnd();
    const double start = juce::jlimit(0.0, std::max(0.0, end - visible.getLength()), visible.getStart() + d);
    scrollBar.setCurrentRangeStart(start, juce::sendNotificationAsync);
    overviewStrip->repaint();
}

void PedalBoard::updateHoverFrames_(juce::Point<int> mouse)
{
    // Over a panel or its frame where they take the mouse, children included
    // (the frame itself lets the mouse through to the panel).
    for (auto& frame : editFrames)
    {
        auto& pedal = frame->getPedal();
        // The button bounds are relative to the frame, so the mouse is converted too. Counting the
        // buttons keeps the frame up while the pointer is on one that lies outside the panel.
        const auto inFrame = mouse - frame->getPosition();
        const bool show = pedal.reallyContains(pedal.getLocalPoint(this, mouse), false)
                          || frame->getRemoveButton().getBounds().contains(inFrame)
                          || frame->getSwapButton().getBounds().contains(inFrame);
        const bool wasShown = frame->isVisible();
        if (show != wasShown)
            frame->setVisible(show);
        // A hidden button may not hear the mouse leave, so it is reset here and does not come back
        // looking hovered or pressed.
        if (!show && wasShown)
            for (auto* b : { &frame->getRemoveButton(), &frame->getSwapButton() })
                b->setState(juce::Button::buttonNormal);
    }
}

void PedalBoard::mouseMove(const juce::MouseEvent& e) { updateHoverFrames_(e.getEventRelativeTo(this).getPosition()); }
void PedalBoard::mouseEnter(const juce::MouseEvent& e) { updateHoverFrames_(e.getEventRelativeTo(this).getPosition()); }
void PedalBoard::mouseExit(const juce::MouseEvent& e) { updateHoverFrames_(e.getEventRelativeTo(this).getPosition()); }

void PedalBoard::mouseDown(const juce::MouseEvent& e)
{
    const int position = positionOfPanel(e.eventComponent);
    if (position >= 0 && dragHandler != nullptr)
        dragHandler->panelMouseDown(e, position);
}

void PedalBoard::mouseDrag(const juce::MouseEvent& e)
{
    const int position = positionOfPanel(e.eventComponent);
    if (position >= 0 && dragHandler != nullptr)
        dragHandler->panelMouseDrag(e, position);
}

void PedalBoard::mouseUp(const juce::MouseEvent& e)
{
    // While a button is held, movement arrives as drags and not as moves, so the hover state is
    // brought up to date on release.
    updateHoverFrames_(e.getEventRelativeTo(this).getPosition());
    const int position = positionOfPanel(e.eventComponent);
    if (position >= 0 && dragHandler != nullptr)
        dragHandler->panelMouseUp(e, position);
}

void PedalBoard::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    // A tree listener also hears changes in child trees, which may use the same property names.
    if (tree != stateTree)
        return;
    // The cached values listen to the same tree and may be told after the board, hence the forced
    // reads. The 8.0 is at or past the end of the range, and the scroll bar pulls it back into its
    // limits.
    if (property == Ids::PedalPage_PresentPedalBrowser)
    {
        presentPedalBrowser.forceUpdateOfCachedValue();
        // Opening or closing the browser shows the end of the board, where
        // the new pedal goes.
        getScrollBar().setCurrentRangeStart(8.0, juce::sendNotificationAsync);
    }
    else if (property == Ids::PedalPage_PedalBoard_ReorderAnimationDurationMsec)
    {
        reorderAnimationDuration.forceUpdateOfCachedValue();
    }
    else if (property == Ids::PedalPage_PedalBoard_Stomp_ReorderCollisionRatio)
    {
        stompCollisionRatio.forceUpdateOfCachedValue();
    }
}

//==============================================================================
void PedalBoard::runWhenAnimationsEnd(std::function<void()> completion)
{
    pendingCompletion = std::move(completion);
    completionTimer->startTimer(16);
}

void PedalBoard::removePedal(int position)
{
    auto* panel = getPanel(position);
    if (panel == nullptr)
        return;
    // Taken before the slide starts, so commitRemoval_ can notice any change made while it runs.
    const auto startedOn = pedalchain::identityOf(processor);
    juce::Component::SafePointer<PedalBoard> safe(this);
    panel->toFront(false);
    // The blocker goes to the front after the panel, or the raised panel would still take clicks.
    // It is switched on here because the timer's first tick comes later, and a second removal in
    // between would replace the pending one.
    mouseEventBlocker->toFront(false);
    mouseEventBlocker->setInterceptsMouseClicks(true, true);
    animator.animateComponent(panel, panel->getBounds().translated(0, -64), 0.0f,
                              std::max(0, reorderAnimationDuration.get()), true, 0.0, 0.0,
                              plumo::ComponentAnimator::easeOutCubic);
    runWhenAnimationsEnd([safe, position, startedOn] {
        if (safe != nullptr)
            safe->commitRemoval_(position, startedOn);
    });
}

void PedalBoard::commitRemoval_(int position, const PedalBoardIdentity& startedOn)
{
    processor.undoManager->beginNewTransaction();
    // A program load, an undo or a controller during the slide made this
    // another board: the pedal the user meant is not there any more.
    if (pedalchain::identityOf(processor) != startedOn)
        return;
    const int n = pedalchain::count(processor);
    if (position < 0 || position >= n)
        return;
    auto entries = pedalchain::routingEntries(processor);
    const auto it = std::find(entries.begin(), entries.end(), position);
    if (it == entries.end())
        return;
    // The index in the entries is the storage slot of the pedal at this position. It must be
    // looked up before the entries are renumbered.
    const int slot = static_cast<int>(it - entries.begin());
    // With three pedals in slot order, removing position 0 clears the type of slot 0, changes the
    // routing to {7, 0, 1, 2, 3, 4, 5, 6} and sets the count to 2. The cleared slot ends up last,
    // outside the count, and the three writes share one undo transaction.
    pedalchain::write(processor, pedalchain::slotTypeParameter(processor, slot), 0.0f);
    pedalchain::moveRoutingEntry(entries, position, 7);
    pedalchain::writeRouting(processor, entries);
    pedalchain::writeCount(processor, n - 1);
}

// The order is that of the menu; the numbers are the stored types and serve as menu ids as well.
// Types start at 1, which leaves 0 free for a menu closed without a choice.
const std::vector<std::pair<int, juce::String>>& PedalBoard::swapMenuItems()
{
    static const std::vector<std::pair<int, juce::String>> items{
        { 3, "WN260" },   { 9, "HVN Compressor" }, { 4, "Dualvane" },     { 7, "Subtavo" },
        { 2, "Swirlodon" }, { 6, "Orbisel" },      { 5, "Grindel" },      { 8, "Brashford" },
        { 1, "Scorra" },  { 10, "Subtavo DLX" },   { 11, "HVN Compressor DLX" }
    };
    return items;
}

// An empty place has type 0, which matches no item, so nothing is ticked.
juce::PopupMenu PedalBoard::buildSwapMenu(int position) const
{
    const int current = rounded(processor.apvtsManager->getPedalParameter(position, 0));
    juce::PopupMenu menu;
    for (const auto& [id, text] : swapMenuItems())
        menu.addItem(id, text, true, id == current);
    return menu;
}

void PedalBoard::showSwapMenu(int position)
{
    if (position < 0 || position >= getNumPanels())
        return;
    // The chain can change while the menu is open, so the choice is tied to the board the user
    // saw. The deletion check closes the menu if the board goes away.
    const auto startedOn = pedalchain::identityOf(processor);
    juce::Component::SafePointer<PedalBoard> safe(this);
    buildSwapMenu(position).showMenuAsync(juce::PopupMenu::Options().withMousePosition().withDeletionCheck(*this),
                                          [safe, position, startedOn](int result) {
                                              if (safe != nullptr && result >= 1)
                                                  safe->applySwap(position, result, startedOn);
                                          });
}

// Only the type changes: the pedal keeps its slot, its position and the count. The position is
// checked against the upper end only, so callers must not pass a negative one.
void PedalBoard::applySwap(int position, int type, const PedalBoardIdentity& startedOn)
{
    processor.undoManager->beginNewTransaction();
    if (pedalchain::identityOf(processor) != startedOn || position >= pedalchain::count(processor))
        return;
    pedalchain::write(processor, processor.apvtsManager->getPedalParameter(position, 0), static_cast<float>(type));
}

} // namespace plumo::quillon_plugin::ui
