#pragma once

#include "ui/foundation/controls/ValueTextEditors.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace plumo::quillon_plugin::ui {

namespace Knobs {
// Component property holding the label colour of the pedal knobs as text
// (juce::Colour::toString form); white when absent.
inline constexpr const char* kIdentifierPedalModeLabelColour = "PedalModeLabelColour";
} // namespace Knobs

// A rotary control with its own hit area, a value shown on hover, an in-place
// value editor on its value field, a double-click reset and a context-menu
// hook. It draws itself in one of fifteen layouts. Message thread only.
class UnmanagedKnob : public juce::Slider, public juce::Timer
{
public:
    // The layouts: amplifier and cabinet knobs (box 80 x 85), pedal knobs
    // (70 x 100, the small one 53 x 72), the header knob (67 x 24) and a
    // miniature knob (37 x 37).
    enum SizeMode
    {
        ampSlate = 0,
        ampLightBlue = 1,
        ampDarkDotted = 2,
        ampLightDotted = 3,
        ampDarkGrey = 4,
        ampSilver = 5,
        pedalBlack = 6,
        pedalBlackGlow = 7,
        pedalSmall = 8,
        pedalGrey = 9,
        header = 10,
        ampSlatePlain = 11,
        ampSilverPlain = 12,
        ampLightDottedPlain = 13,
        miniature = 14,
    };

    // Where a press counts as on the knob, the field whose press opens the
    // editor, and the editor's bounds, for a knob of the given size.
    static juce::Rectangle<int> hitArea(SizeMode mode, int width, int height);
    static juce::Rectangle<int> valueField(SizeMode mode, int width, int height);
    static juce::Rectangle<int> editorBounds(SizeMode mode, int width, int height);

    // The editor's text for a value text: "2.5k" becomes 2500, "150m" 0.15,
    // anything else stays as it is.
    static juce::String editTextFor(const juce::String& valueText);
    // How many steps an arrow key moves for the caret at `caret` in `text`:
    // 1 for the last decimal, 10 for the one before, 100 for the units and
    // 1000 above (1 when the text has no point).
    static int arrowStepCount(const juce::String& text, int caret);

    ~UnmanagedKnob() override;

    virtual void setValueFromEditor(const juce::String&) {}
    virtual void setNextValue(float, int, bool) {}
    virtual void setDefaultValue() {}
    virtual juce::String getCurrentValueLabel(bool /*forDisplay*/) { return {}; }
    virtual void showContextMenu() {}

    void timerCallback() override;

    void showEditor();
    juce::String getStringValueForEdit();
    void setPedalModeLabelColour(juce::Colour colour);

    // The owner may restyle the knob; hit area, value field and drawing follow.
    void setSizeMode(SizeMode newMode);
    SizeMode getSizeMode() const noexcept { return sizeMode; }
    const juce::String& getLabel() const noexcept { return label; }
    bool isValueDisplayHeld() const noexcept { return valueDisplayHold; }
    TextEditorArrowTrackable* getEditor() const noexcept { return editor.get(); }
    // The line the knob draws: its label, or its value while shown.
    juce::String getShownText();

    void mouseEnter(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    bool hitTest(int x, int y) override;
    void enablementChanged() override;
    void paint(juce::Graphics& g) override;
    void valueChanged() override;

protected:
    UnmanagedKnob(SizeMode mode, const juce::String& label);

private:
    // Takes the open editor away: applies its text or drops it, starts the
    // hold timer, and deletes the editor once the current event has returned
    // (it may be the editor's own callback that closes it).
    void closeEditor(bool apply);
    void stepFromEditor(bool increase);

    std::unique_ptr<TextEditorArrowTrackable> editor;
    juce::String label;
    SizeMode sizeMode;
    bool valueDisplayHold = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(UnmanagedKnob)
};

// A knob bound to one host parameter: drags are gestures (one undo step
// each), typed values and resets are complete gestures, and the owner's
// context-menu function (the learn menu) opens on a right press.
class Knob : public UnmanagedKnob
{
public:
    Knob(SizeMode sizeMode, juce::RangedAudioParameter& parameter, const juce::String& label,
         juce::UndoManager& undoManager);
    ~Knob() override;

    void setValueFromEditor(const juce::String& text) override;
    void setNextValue(float typedValue, int steps, bool increase) override;
    void setDefaultValue() override;
    juce::String getCurrentValueLabel(bool forDisplay) override;
    void showContextMenu() override;

    juce::RangedAudioParameter& getParameter() const noexcept { return parameter; }

    std::function<void()> contextMenuFunction;

private:
    juce::RangedAudioParameter& parameter;
    juce::SliderParameterAttachment sliderAttachment;
    juce::ParameterAttachment gestureAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Knob)
};

} // namespace plumo::quillon_plugin::ui
