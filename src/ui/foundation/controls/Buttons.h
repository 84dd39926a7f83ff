#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <optional>

namespace plumo::quillon_plugin::ui {

// A picture for each toggle state and hover: on-normal, on-hover, off-normal,
// off-hover.
enum class ButtonSlot
{
    onNormal,
    onHover,
    offNormal,
    offHover
};

// The slot a four-picture button shows for its toggle state and hover.
ButtonSlot slotFor(bool on, bool hovered);

// An embedded picture by resource name, decoded once through the image cache;
// a null image when the program has no such resource.
juce::Image embeddedImage(const juce::String& resourceName);

// The round footswitch of a pedal panel: a cap picture per state drawn at a
// quarter of its pixel size, answering clicks only on its 26 x 26 cap.
class StompButton : public juce::Button
{
public:
    explicit StompButton(const juce::String& resourceBaseName);
    ~StompButton() override;

    bool hitTest(int x, int y) override;

protected:
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    juce::Image onNormal, onHover, offNormal, offHover;
};

// A button of four pictures, each drawn into an area of its own (which may
// reach outside the button); the on area is where it takes clicks.
class ImageRectButton : public juce::Button
{
public:
    explicit ImageRectButton(const juce::String& buttonName);
    ~ImageRectButton() override;

    // Pictures "<base>_on_normal_png" and so on; the on pictures go into
    // onArea, the off pictures into offArea.
    void initialize(const juce::String& resourceBaseName, const juce::Rectangle<int>& offArea,
                    const juce::Rectangle<int>& onArea);

    bool hitTest(int x, int y) override;
    void resized() override;

    struct Slot
    {
        juce::Image image;
        juce::Rectangle<int> area;
    };
    const Slot& getSlot(ButtonSlot s) const { return slots[(size_t) s]; }

protected:
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
    void setSlot_(ButtonSlot s, const juce::Image& image, juce::Rectangle<int> area);

private:
    std::array<Slot, 4> slots;
};

// The KICK key of the bass overdrive pedal: flat when on, raised when off.
class StompSquareKickButton : public ImageRectButton
{
public:
    StompSquareKickButton();
    ~StompSquareKickButton() override;
};

// The oval MODE 1 / MODE 2 key of the deluxe compressor.
class StompHorizontalTwoModeButton : public ImageRectButton
{
public:
    StompHorizontalTwoModeButton();
    ~StompHorizontalTwoModeButton() override;
};

// The small white icons of the header and the pedal edit frame; some show at
// 80 % until hovered, some change their picture on hover.
class EmbeddedIconButton : public juce::Button
{
public:
    enum IconType
    {
        tuningFork = 0,
        redo = 1,
        undo = 2,
        wasteBin = 3,
        magnifier = 4
    };

    explicit EmbeddedIconButton(IconType iconType);
    ~EmbeddedIconButton() override;

    void resized() override;

    float idleOpacity = 1.0f;

protected:
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;

private:
    std::array<ImageRectButton::Slot, 4> slots;
};

// A rounded text switch in a light-on-dark (style 0) or dark-on-light
// (style 1) look.
class RoundedFunctionToggleButton : public juce::Button
{
public:
    explicit RoundedFunctionToggleButton(const juce::String& label);
    ~RoundedFunctionToggleButton() override;

    void resized() override {}

    struct Colours
    {
        juce::Colour fill;
        std::optional<juce::Colour> outline;
        juce::Colour text;
    };
    // The colours of a style for a state; disabled buttons halve every alpha.
    static Colours coloursFor(int colourStyle, bool on, bool hovered, bool enabled);

    juce::String label;
    int colourStyle = 0;

protected:
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
};

} // namespace plumo::quillon_plugin::ui

namespace plumo::juce_plugin_template::ui {

// An icon used as a mask and filled with the button's colour for its state,
// centred at a given size.
class CenteredImageButton : public juce::Button
{
public:
    enum ColourIds
    {
        normalColourId = 0,
        highlightedColourId = 1
    };

    CenteredImageButton(const juce::String& name, const juce::Image& image, float width, float height);
    ~CenteredImageButton() override;

    juce::Image image;
    float width, height;

protected:
    void paintButton(juce::Graphics& g, bool highlighted, bool down) override;
};

} // namespace plumo::juce_plugin_template::ui
