#pragma once

#include "ui/foundation/SkinnedControls.h"
#include "ui/foundation/controls/Buttons.h"
#include "ui/foundation/controls/ValueTextEditors.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

namespace plumo::juce_plugin_template {
class PluginProcessor;
}

namespace plumo::quillon_plugin::ui {

class PedalBoard;

// The two small pictures the overview strip shows for something standing on
// the board: one while the pedal is on, one while it is off. A panel that
// derives from this too gets its pictures into the strip; one that does not
// shows an empty icon.
struct PedalStripIcons
{
    virtual ~PedalStripIcons() = default;
    juce::Image onIcon, offIcon;
};

// The frame under a pedal while the mouse is over it: a remove and a swap
// button, each with a caption while hovered or held. The captions lie below
// the frame's bottom edge, so they are children of the frame's parent (the
// board), placed as if they were the frame's own.
class PedalEditFrame : public juce::Component
{
public:
    explicit PedalEditFrame(juce::Component& pedal);
    ~PedalEditFrame() override;

    void paint(juce::Graphics&) override {}
    void resized() override;
    void moved() override;
    void parentHierarchyChanged() override;

    juce::Component& getPedal() const noexcept { return pedal; }
    juce::Button& getRemoveButton() noexcept { return removeButton; }
    juce::Button& getSwapButton() noexcept { return swapButton; }
    juce::Label& getRemoveLabel() noexcept { return removeLabel; }
    juce::Label& getSwapLabel() noexcept { return swapLabel; }

    std::function<void()> onRemove, onSwap;

private:
    class CaptionFollower;
    void placeLabels_();

    juce::Component& pedal;
    EmbeddedIconButton removeButton{ EmbeddedIconButton::wasteBin };
    EmbeddedIconButton swapButton{ EmbeddedIconButton::magnifier };
    AnnotationLabel removeLabel, swapLabel;
    juce::Rectangle<int> removeLabelArea, swapLabelArea;
    std::unique_ptr<CaptionFollower> follower;
};

// The empty place after the last pedal (and the inert stand-in for a pedal
// the board cannot show). Only the middle of the slot takes clicks.
class PedalEmptySlot : public juce::Component, public PedalStripIcons
{
public:
    explicit PedalEmptySlot(juce_plugin_template::PluginProcessor& processor);

    void paint(juce::Graphics&) override {}
    void resized() override;
    bool hitTest(int x, int y) override;

    juce::Button& getButton() noexcept { return *button; }

    std::function<void()> onOpenBrowser;

    // The clickable area as fractions of the size: x1, y1, x2, y2.
    std::array<float, 4> hitRectangle{ 0.0f, 0.0f, 1.0f, 1.0f };

private:
    juce_plugin_template::PluginProcessor& processor;
    std::unique_ptr<SkinnedButton> button;
};

// Whether a point lies in the area of fractions (x1, y1, x2, y2) of a size;
// the corners may come in any order, the area is half-open.
bool insideFractionRect(const std::array<float, 4>& r, int width, int height, int x, int y);

// The cable between the pedals: thin arrows over the board.
class SignalPathComponent : public juce::Component
{
public:
    SignalPathComponent();
    void paint(juce::Graphics& g) override;
    void setPath(juce::Path p);
    const juce::Path& getPath() const noexcept { return path; }

private:
    juce::Path path;
};

// One icon of the overview strip: the first picture while on, else the second.
class CustomHittestImageComponent : public juce::Component
{
public:
    void paint(juce::Graphics& g) override;

    juce::Image onImage, offImage;
    bool on = false;
};

// The overview strip under the board: an icon per pedal that follows the
// pedal's on/off switch, one for the empty slot, and a thumb drawn over an
// invisible scroll bar that measures the board in slots.
class UnifiedPedalBoardScrollbar : public juce::Component
{
public:
    class InternalScrollBar : public juce::ScrollBar
    {
    public:
        InternalScrollBar() : juce::ScrollBar(false) {}
        void paint(juce::Graphics&) override {}
        void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    };

    UnifiedPedalBoardScrollbar(juce_plugin_template::PluginProcessor& processor, PedalBoard& board);
    ~UnifiedPedalBoardScrollbar() override;

    // Rebuilds the icons: one per panel in chain order, then one for the
    // empty slot when given.
    void setPedals(const std::vector<juce::Component*>& panels, PedalEmptySlot* emptySlot);

    void mouseEnter(const juce::MouseEvent&) override { repaint(); }
    void mouseExit(const juce::MouseEvent&) override { repaint(); }
    void paint(juce::Graphics& g) override;
    void resized() override;

    InternalScrollBar& getScrollBar() noexcept { return scrollBar; }
    int getNumIcons() const noexcept { return icons.size(); }
    CustomHittestImageComponent& getIcon(int i) const { return *icons[i]; }
    const std::vector<juce::Rectangle<float>>& getIconRects() const noexcept { return iconRects; }
    // The right edge of the rightmost icon, the strip's width.
    int getContentWidth() const;
    // Where the thumb is drawn: x1 and x2.
    juce::Range<double> getThumbSpan() const;

private:
    juce_plugin_template::PluginProcessor& processor;
    PedalBoard& board;
    juce::OwnedArray<CustomHittestImageComponent> icons;
    std::vector<juce::Rectangle<float>> iconRects;
    InternalScrollBar scrollBar;
    std::vector<std::unique_ptr<juce::ParameterAttachment>> attachments;
};

} // namespace plumo::quillon_plugin::ui
