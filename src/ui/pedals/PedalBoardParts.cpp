/*
 * Draws and wires up the pieces around the pedals: the edit buttons with their captions, the
 * clickable empty place, the cable and the overview strip. User actions leave through callbacks
 * such as onRemove and onOpenBrowser, so these parts change no pedal themselves. The strip is
 * rebuilt by setPedals(), which pairs icons with rectangles by index and ties pedal icons to their
 * on/off parameters. resized() then turns the rectangles into bounds and sizes the scroll bar, and
 * paint() draws the thumb from that bar's range. A rebuild therefore needs a layout afterwards.
 */
#include "ui/pedals/PedalBoardParts.h"

#include "processor/ApvtsManager.h"
#include "processor/PluginProcessor.h"
#include "ui/foundation/SkinElementIds.h"
#include "ui/pedals/PedalBoard.h"

#include <cmath>

namespace plumo::quillon_plugin::ui {

//==============================================================================
// Shows a caption while its button is hovered or held.
class PedalEditFrame::CaptionFollower : public juce::Button::Listener
{
public:
    // Registers with both buttons of the frame, so a follower must be destroyed while those
    // buttons still exist.
    CaptionFollower(PedalEditFrame& f) : frame(f)
    {
        frame.removeButton.addListener(this);
        frame.swapButton.addListener(this);
    }
    ~CaptionFollower() override
    {
        frame.removeButton.removeListener(this);
        frame.swapButton.removeListener(this);
    }
    // Button::Listener demands this method; the clicks themselves are handled by the onClick
    // functions set in the frame's constructor.
    void buttonClicked(juce::Button*) override {}
    void buttonStateChanged(juce::Button* b) override
    {
        auto& label = b == &frame.removeButton ? frame.removeLabel : frame.swapLabel;
        const bool show = b->isOver() || b->isDown();
        // A hovered button that gets pressed changes state but keeps its caption, so there is
        // nothing to do and the caption is not raised again.
        if (show == label.isVisible())
            return;
        label.setVisible(show);
        // The caption's siblings are the other children of the frame's parent, so it must be
        // raised to lie over them. The false leaves the keyboard focus where it is.
        if (show)
            label.toFront(false);
    }

private:
    PedalEditFrame& frame;
};

PedalEditFrame::PedalEditFrame(juce::Component& p) : pedal(p)
{
    // The frame itself lets clicks through to what lies behind it, while its two buttons still
    // take them.
    setInterceptsMouseClicks(false, true);
    for (auto* b : { static_cast<juce::Button*>(&removeButton), static_cast<juce::Button*>(&swapButton) })
    {
        b->setClickingTogglesState(false);
        addAndMakeVisible(*b);
    }
    // The pointer turns null once the frame is deleted, and an unset callback is skipped as well;
    // in both cases a click does nothing.
    juce::Component::SafePointer<PedalEditFrame> safe(this);
    removeButton.onClick = [safe] {
        if (safe != nullptr && safe->onRemove)
            safe->onRemove();
    };
    swapButton.onClick = [safe] {
        if (safe != nullptr && safe->onSwap)
            safe->onSwap();
    };
    removeLabel.setText("Empty Slot", juce::dontSendNotification);
    swapLabel.setText("Swap Out Pedal", juce::dontSendNotification);
    for (auto* label : { &removeLabel, &swapLabel })
    {
        label->setJustificationType(juce::Justification::centred);
        label->setColour(juce::Label::backgroundColourId, juce::Colour(0xccffffff));
        label->setColour(juce::Label::outlineColourId, juce::Colour(0x40ffffff));
        label->setColour(juce::Label::textColourId, juce::Colour(0xcc1b1d20));
        label->setFont(juce::Font(juce::Font::getDefaultSansSerifFontName(), "Medium", 12.0f));
        // Captions pass the mouse through, so showing one takes no click or hover from what it
        // covers.
        label->setInterceptsMouseClicks(false, false);
        label->setVisible(false);
    }
    follower = std::make_unique<CaptionFollower>(*this);
}

PedalEditFrame::~PedalEditFrame()
{
    // The follower unregisters from the buttons in its destructor, so it goes first, before the
    // members it refers to.
    follower = nullptr;
    // The captions are in the parent's child list, not the frame's, so the frame has to take them
    // out itself.
    for (auto* label : { &removeLabel, &swapLabel })
        if (auto* parent = label->getParentComponent())
            parent->removeChildComponent(label);
}

void PedalEditFrame::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // The button row is 64 wide: 4 margin, 24 button, 8 gap, 24 button, 4 margin. It sits in the
    // bottom 50 pixels of the frame, below a strip of 21. At height 50, y is 0 + 21 + (50 - 21 -
    // 24) / 2 = 23; at height 100 it is 73.
    const int x0 = (w - 64) / 2;
    const int c = std::min(h, 50);
    const int d = std::min(h, 21);
    const int y = (h - c) + d + (c - d - 24) / 2;
    removeButton.setBounds(x0 + 4, y, 24, 24);
    swapButton.setBounds(x0 + 36, y, 24, 24);
    // Centres a caption of the given width under its button, 12 pixels lower. At frame height 50
    // the button ends at 47 and the caption starts at 59, outside the frame, which is why the
    // parent has to hold it.
    const auto under = [](juce::Rectangle<int> button, int width) {
        return juce::Rectangle<int>(button.getX() + button.getWidth() / 2 - width / 2, button.getBottom() + 12,
                                    width, 38);
    };
    removeLabelArea = under(removeButton.getBounds(), 93);
    swapLabelArea = under(swapButton.getBounds(), 120);
    // 93 / 2 rounds down, the caption sits one pixel right of the middle.
    removeLabelArea.setX(removeButton.getX() + removeButton.getWidth() / 2 - 46);
    placeLabels_();
}

// The areas within the frame stay as they are, but the captions use the parent's coordinates and
// have to follow the move.
void PedalEditFrame::moved() { placeLabels_(); }

// Also runs when an ancestor further up changes, so a caption is moved over only if its own parent
// differs. With no parent left, the captions are just detached.
void PedalEditFrame::parentHierarchyChanged()
{
    auto* parent = getParentComponent();
    for (auto* label : { &removeLabel, &swapLabel })
        if (label->getParentComponent() != parent)
        {
            if (auto* old = label->getParentComponent())
                old->removeChildComponent(label);
            if (parent != nullptr)
                parent->addChildComponent(*label);
        }
    placeLabels_();
}

// The areas are relative to the frame; adding its position gives the parent's coordinates.
void PedalEditFrame::placeLabels_()
{
    removeLabel.setBounds(removeLabelArea + getPosition());
    swapLabel.setBounds(swapLabelArea + getPosition());
}

//==============================================================================
bool insideFractionRect(const std::array<float, 4>& r, int width, int height, int x, int y)
{
    const auto wf = static_cast<float>(width);
    const auto hf = static_cast<float>(height);
    // Edges are cut to whole pixels. For { 0.26, 0.13, 0.74, 0.87 } at 323 x 498 they become 83,
    // 64, 239 and 433, so x from 83 to 238 and y from 64 to 432 lie inside.
    const int ax = static_cast<int>(r[0] * wf), ay = static_cast<int>(r[1] * hf);
    const int bx = static_cast<int>(r[2] * wf), by = static_cast<int>(r[3] * hf);
    // Taking the smaller edge and the absolute distance lets the corners come in any order; equal
    // corners give an empty area that contains no point.
    const int left = std::min(ax, bx), top = std::min(ay, by);
    const int w = std::abs(bx - ax), h = std::abs(by - ay);
    return x >= left && x < left + w && y >= top && y < top + h;
}

PedalEmptySlot::PedalEmptySlot(juce_plugin_template::PluginProcessor& p) : processor(p)
{
    setMouseCursor(juce::MouseCursor::DraggingHandCursor);
    button = std::make_unique<SkinnedButton>(juce_plugin_template::SkinElementIds::PedalPage_PedalBoard_Button_EmptySlot,
                                             processor.skinManager, 0, 1);
    juce::Component::SafePointer<PedalEmptySlot> safe(this);
    button->onClick = [safe] {
        if (safe != nullptr && safe->onOpenBrowser)
            safe->onOpenBrowser();
    };
    addAndMakeVisible(*button);
    // The slot has no on/off state, so both pictures are the same and the strip may draw either.
    onIcon = offIcon = embeddedImage("strip_empty_slot_png");
}

void PedalEmptySlot::resized()
{
    button->setBounds(82, 56, 154, 294);
    hitRectangle = { 0.26f, 0.13f, 0.74f, 0.87f };
}

// A point refused here does not reach the child button either, so the fractions also limit the
// part of the button that can be clicked.
bool PedalEmptySlot::hitTest(int x, int y)
{
    if (!insideFractionRect(hitRectangle, getWidth(), getHeight(), x, y))
        return false;
    return juce::Component::hitTest(x, y);
}

//==============================================================================
SignalPathComponent::SignalPathComponent() { setInterceptsMouseClicks(false, false); }

void SignalPathComponent::setPath(juce::Path p)
{
    path = std::move(p);
    repaint();
}

void SignalPathComponent::paint(juce::Graphics& g)
{
    if (g.getClipBounds().isEmpty() || path.isEmpty())
        return;
    g.setColour(juce::Colour(0x33ffffff));
    g.strokePath(path, juce::PathStrokeType(1.0f));
}

//==============================================================================
void CustomHittestImageComponent::paint(juce::Graphics& g)
{
    const auto& image = on ? onImage : offImage;
    if (!image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0)
        return;
    // The image is drawn with the context's current opacity, so it is set to full first. The
    // placement keeps the picture's proportions and centres it.
    g.setOpacity(1.0f);
    g.drawImageWithin(image, 0, 0, getWidth(), getHeight(), juce::RectanglePlacement::centred);
}

//==============================================================================
void UnifiedPedalBoardScrollbar::InternalScrollBar::mouseWheelMove(const juce::MouseEvent&,
                                                                   const juce::MouseWheelDetails& wheel)
{
    // A small wheel movement still moves at least one step. A deltaY of 0.05 gives -0.5, widened
    // to -1, so the start grows by one step; 0.3 gives -3 and three steps. Zero stays zero and is
    // dropped below.
    float s = -10.0f * wheel.deltaY;
    if (s < 0.0f)
        s = std::min(s, -1.0f);
    else if (s > 0.0f)
        s = std::max(s, 1.0f);
    if (s == 0.0f)
        return;
    setCurrentRangeStart(getCurrentRangeStart() - static_cast<double>(s) * getSingleStepSize(),
                         juce::sendNotificationAsync);
}

UnifiedPedalBoardScrollbar::UnifiedPedalBoardScrollbar(juce_plugin_template::PluginProcessor& p, PedalBoard& b)
    : processor(p), board(b)
{
    addAndMakeVisible(scrollBar);
}

UnifiedPedalBoardScrollbar::~UnifiedPedalBoardScrollbar()
{
    attachments.clear();
    for (auto* icon : icons)
        icon->removeMouseListener(this);
}

void UnifiedPedalBoardScrollbar::setPedals(const std::vector<juce::Component*>& panels, PedalEmptySlot* emptySlot)
{
    // The attachments go before the icons their callbacks write to. Icons and rectangles are then
    // emptied together, because resized() reads both with the same index.
    attachments.clear();
    for (auto* icon : icons)
        icon->removeMouseListener(this);
    icons.clear();
    iconRects.clear();

    for (size_t position = 0; position < panels.size(); ++position)
    {
        auto* icon = icons.add(std::make_unique<CustomHittestImageComponent>());
        // The icons lie in front of the scroll bar and must let the mouse through to it.
        icon->setInterceptsMouseClicks(false, false);
        // A cast across to the second base class: a panel that lacks it gives null, and its icon
        // keeps two invalid images, which paint() skips.
        if (auto* pictures = dynamic_cast<PedalStripIcons*>(panels[position]))
        {
            icon->onImage = pictures->onIcon;
            icon->offImage = pictures->offIcon;
        }
        // The loop index is the chain position, so the panels must come in chain order. Without a
        // parameter the icon stays in its off state.
        if (auto* onOff = processor.apvtsManager->getPedalParameter(static_cast<int>(position), 1))
        {
            juce::Component::SafePointer<CustomHittestImageComponent> safeIcon(icon);
            auto attachment = std::make_unique<juce::ParameterAttachment>(*onOff, [safeIcon](float value) {
                if (safeIcon == nullptr)
                    return;
                // The switch arrives as a float and is rounded: 0.6 counts as on, 0.4 as off.
                // Comparing with the stored state saves needless repaints.
                const bool on = std::nearbyint(value) != 0.0f;
                if (on != safeIcon->on)
                {
                    safeIcon->on = on;
                    safeIcon->repaint();
                }
            });
            // The attachment reports later changes by itself, so the present value has to be asked
            // for once.
            attachment->sendInitialUpdate();
            attachments.push_back(std::move(attachment));
        }
        icon->addMouseListener(this, false);
        icon->setMouseCursor(juce::MouseCursor::DraggingHandCursor);
        addAndMakeVisible(*icon);
    }
    // The empty slot's icon comes last and gets no attachment, since no parameter belongs to it.
    if (emptySlot != nullptr)
    {
        auto* icon = icons.add(std::make_unique<CustomHittestImageComponent>());
        icon->onImage = emptySlot->onIcon;
        icon->offImage = emptySlot->offIcon;
        addAndMakeVisible(*icon);
    }
    // Icons are 72 wide but start 45.5 apart, so neighbours overlap by 26.5. The second one covers
    // 45.5 to 117.5.
    for (int i = 0; i < icons.size(); ++i)
        iconRects.emplace_back(45.5f * static_cast<float>(i), 0.0f, 72.0f, 78.0f);
}

// Fractions are cut off: two icons reach 117.5 and give 117, three give 163, none gives 0.
int UnifiedPedalBoardScrollbar::getContentWidth() const
{
    float right = 0.0f;
    for (const auto& r : iconRects)
        right = std::max(right, r.getRight());
    return static_cast<int>(right);
}

void UnifiedPedalBoardScrollbar::resized()
{
    if (!iconRects.empty())
    {
        // The bar leaves out the outer margins of the first and last icon. With three icons, a is
        // 21 and b is int(163 - 19.625 + 2) = 145, so the bar starts at 21 and is 124 wide.
        const int a = static_cast<int>(iconRects.front().getX() + 19.625f + 2.0f);
        const int b = static_cast<int>(iconRects.back().getRight() - 19.625f + 2.0f);
        scrollBar.setBounds(std::min(a, b), 0, std::abs(b - a), 50);
    }
    else
    {
        scrollBar.setBounds(0, 0, 0, 0);
    }
    const auto even = [](float v) { return static_cast<int>(std::nearbyint(v)); }; // halves to even
    // Icon 1 at 45.5 lands on 46 and icon 3 at 136.5 on 136.
    for (int i = 0; i < icons.size(); ++i)
    {
        const auto& r = iconRects[static_cast<size_t>(i)];
        icons[i]->setBounds(even(r.getX()), even(r.getY()), even(r.getWidth()), even(r.getHeight()));
    }
    repaint();
}

juce::Range<double> UnifiedPedalBoardScrollbar::getThumbSpan() const
{
    // Maps the bar's range onto the strip. With three icons a is 131.875, so a range of 0 to 2 out
    // of 3 gives 15.625 to about 103.5, and the full range ends at 147.5.
    const double n = static_cast<double>(icons.size());
    const double a = 45.5 * n + 7.0 + 4.0 - 15.625;
    const auto visible = scrollBar.getCurrentRange();
    const double total = scrollBar.getRangeLimit().getEnd();
    // Without a range limit there is nothing to divide by, and the thumb shrinks to zero length.
    if (total <= 0.0)
        return { 15.625, 15.625 };
    return { 15.625 + a * visible.getStart() / total, 15.625 + a * visible.getEnd() / total };
}

void UnifiedPedalBoardScrollbar::paint(juce::Graphics& g)
{
    // The scroll bar draws nothing itself; its range and mouse state shape this thumb. As the
    // strip's own painting, the thumb lies behind the icons.
    const auto span = getThumbSpan();
    const bool hot = scrollBar.isMouseOverOrDragging();
    g.setColour(juce::Colour(hot ? 0x4cd9d9d9 : 0x1ad9d9d9));
    g.fillRoundedRectangle(static_cast<float>(span.getStart()), 3.0f, static_cast<float>(span.getLength()), 39.75f,
                           20.0f);
}

} // namespace plumo::quillon_plugin::ui
