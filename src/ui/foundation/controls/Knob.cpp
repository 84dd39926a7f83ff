/*
 * Turns presses, arrow keys and typed text on a knob into value changes, with geometry and editor
 * colours picked by its size mode. hitTest filters the mouse, mouseDown sends a press to the
 * context menu, the text editor or the slider's own drag, and the editor's callbacks return
 * through closeEditor and stepFromEditor. The value hooks these call are empty in the base class;
 * Knob overrides them and writes through a parameter attachment. The editor member is the state
 * they share, and it is emptied before an editor is taken down.
 */
#include "ui/foundation/controls/Knob.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>

namespace plumo::quillon_plugin::ui {

namespace {

using Mode = UnmanagedKnob::SizeMode;

// Layouts that share hit area, value field and editor bounds; colours differ within a family, so
// they are chosen by mode.
enum class Family
{
    amp,
    pedal,
    pedalSmall,
    pedalGrey,
    header,
    miniature,
    none
};

Family familyOf(Mode mode)
{
    switch (mode)
    {
    case Mode::ampSlate:
    case Mode::ampLightBlue:
    case Mode::ampDarkDotted:
    case Mode::ampLightDotted:
    case Mode::ampDarkGrey:
    case Mode::ampSilver:
    case Mode::ampSlatePlain:
    case Mode::ampSilverPlain:
    case Mode::ampLightDottedPlain: return Family::amp;
    case Mode::pedalBlack:
    case Mode::pedalBlackGlow: return Family::pedal;
    case Mode::pedalSmall: return Family::pedalSmall;
    case Mode::pedalGrey: return Family::pedalGrey;
    case Mode::header: return Family::header;
    case Mode::miniature: return Family::miniature;
    }
    return Family::none;
}

// Width minus a margin, as the layouts compute it: in floating point,
// truncated, never below 0.
int lessWidth(int width, float margin) { return std::max(0, static_cast<int>(static_cast<float>(width) - margin)); }

// The value line under the grey pedal cap.
std::pair<int, int> belowCap(int height)
{
    // The line starts at 55, or at the bottom of a lower knob, and takes at most 12 of what is
    // left: height 100 gives { 55, 12 }, 60 gives { 55, 5 }, 40 gives { 40, 0 }.
    const int t = std::min(height, 55);
    return { t, std::min(height - t, 12) };
}

juce::Rectangle<int> nonNegative(int x, int y, int w, int h) { return { x, y, w < 1 ? 0 : w, h < 1 ? 0 : h }; }

// An empty highlight makes showEditor leave the selection colour alone; a default colour in the
// other fields is set and means fully transparent.
struct EditorColours
{
    juce::Colour background, text, highlightedText;
    std::optional<juce::Colour> highlight;
    juce::Colour outline, focusedOutline;
};

EditorColours editorColoursFor(Mode mode)
{
    const EditorColours dark{ juce::Colour(0xff11161f), juce::Colour(0xffdddfe0), juce::Colour(0xffdddfe0),
                              {},
                              {},
                              {} };
    const EditorColours light{ juce::Colour(0xffa7afbe), juce::Colour(0xff333333), juce::Colour(0xff333333),
                               {},
                               {},
                               {} };
    const EditorColours grey{ juce::Colour(0xff3d4243), juce::Colour(0xffdddfe0), juce::Colour(0xffdddfe0), {},
                              juce::Colour(0xff3d4243), juce::Colour(0xff3d4243) };
    const EditorColours headerColours{ {}, juce::Colour(0xd9ffffff), juce::Colour(0xffdddfe0), juce::Colour(0x33ffffff),
                                       {}, {} };
    switch (mode)
    {
    case Mode::ampSlate:
    case Mode::ampLightBlue:
    case Mode::ampSlatePlain:
    case Mode::pedalBlack:
    case Mode::pedalBlackGlow: return dark;
    case Mode::ampDarkDotted:
    case Mode::ampLightDotted:
    case Mode::ampDarkGrey:
    case Mode::ampSilver:
    case Mode::ampSilverPlain:
    case Mode::ampLightDottedPlain: return light;
    case Mode::header: return headerColours;
    case Mode::pedalSmall:
    case Mode::pedalGrey:
    case Mode::miniature: break;
    }
    return grey;
}

// The scale factor is a JUCE-wide default, not part of this font; 1.0 keeps fitted text from being
// squeezed sideways.
juce::Font editorFont()
{
    juce::Font::setDefaultMinimumHorizontalScaleFactor(1.0f);
    return juce::Font(13.5f, juce::Font::plain).withExtraKerningFactor(0.05f);
}

// The number of digits after the point of a value text ("12.34 dB" has 2).
int decimalsOf(const juce::String& text)
{
    const int dot = text.indexOfChar('.');
    if (dot < 0)
        return 0;
    int n = 0;
    for (int i = dot + 1; i < text.length() && juce::CharacterFunctions::isDigit(text[i]); ++i)
        ++n;
    return n;
}

} // namespace

juce::Rectangle<int> UnmanagedKnob::hitArea(SizeMode mode, int width, int height)
{
    juce::ignoreUnused(height);
    const int c = width / 2;
    switch (familyOf(mode))
    {
    case Family::amp: return { c - 28, 7, 56, 60 };
    case Family::pedal:
    case Family::pedalGrey: return { c - 19, 12, 38, 50 };
    case Family::pedalSmall:
    case Family::miniature: return { c - 16, 3, 32, 32 };
    case Family::header: return { 0, 0, 67, 24 };
    case Family::none: break;
    }
    return {};
}

// A press arrives only after hitTest, so just the overlap with hitArea opens the editor: on an
// amplifier knob 80 wide the field spans x 5 to 74, but presses count from 12 to 67. The miniature
// field is empty and opens none.
juce::Rectangle<int> UnmanagedKnob::valueField(SizeMode mode, int width, int height)
{
    switch (familyOf(mode))
    {
    case Family::amp: return { 5, 49, lessWidth(width, 10.0f), 13 };
    case Family::pedal:
    case Family::pedalSmall: return { 2, -1, lessWidth(width, 4.0f), 12 };
    case Family::pedalGrey:
    {
        const auto [t, u] = belowCap(height);
        return { 0, t, std::max(0, width), std::max(0, u) };
    }
    case Family::header: return { 0, 0, 38, 24 };
    case Family::miniature:
    case Family::none: break;
    }
    return {};
}

// Reaches two pixels above and below valueField, so the two must change together: amplifier y 49
// and height 13 become 47 and 17.
juce::Rectangle<int> UnmanagedKnob::editorBounds(SizeMode mode, int width, int height)
{
    switch (familyOf(mode))
    {
    case Family::amp: return nonNegative(5, 47, lessWidth(width, 10.0f), 17);
    case Family::pedal:
    case Family::pedalSmall: return nonNegative(2, -3, lessWidth(width, 4.0f), 16);
    case Family::pedalGrey:
    {
        const auto [t, u] = belowCap(height);
        return nonNegative(0, t - 2, width, u + 4);
    }
    case Family::header: return { 0, -2, 38, 28 };
    case Family::miniature: return { 0, -2, 0, 4 };
    case Family::none: break;
    }
    return {};
}

// Only a final lower-case m or k scales, so "10 ms" passes through. The stream writes up to six
// significant digits without trailing zeros: "1.20k" becomes "1200".
juce::String UnmanagedKnob::editTextFor(const juce::String& valueText)
{
    const auto last = valueText.getLastCharacter();
    if (last != 'm' && last != 'k')
        return valueText;
    const float number = valueText.dropLastCharacters(1).getFloatValue();
    const float scaled = last == 'm' ? number / 1000.0f : number * 1000.0f;
    std::ostringstream out;
    out << scaled;
    return juce::String(out.str());
}

// In "12.34" the point is at index 2: carets 4 and 5 give 1, carets 2 and 3 give 10, caret 1 gives
// 100 and caret 0 gives 1000.
int UnmanagedKnob::arrowStepCount(const juce::String& text, int caret)
{
    const int dot = text.indexOfChar('.');
    if (dot < 0)
        return 1;
    const int d = caret - dot;
    if (d >= 2)
        return 1;
    if (d >= 0)
        return 10;
    return d == -1 ? 100 : 1000;
}

UnmanagedKnob::UnmanagedKnob(SizeMode mode, const juce::String& labelText)
    : juce::Slider(juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox), label(labelText), sizeMode(mode)
{
    setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    // setSizeMode returns early for an unchanged mode, so the first layout's flag has to be set
    // here.
    setPaintingIsUnclipped(mode == pedalGrey);
}

// Weak references to a component are cleared only in its base destructor, so the callbacks' safe
// pointers still find the knob here; the emptied member holds them off.
UnmanagedKnob::~UnmanagedKnob()
{
    // An open edit is dropped, not applied; the editor's callbacks see no
    // editor and do nothing.
    auto open = std::move(editor);
    open.reset();
}

void UnmanagedKnob::setSizeMode(SizeMode newMode)
{
    if (newMode == sizeMode)
        return;
    // An open editor carries the old layout's colours, font and bounds.
    if (editor != nullptr)
        closeEditor(false);
    sizeMode = newMode;
    // The grey pedal cap reaches beyond the knob's bounds.
    setPaintingIsUnclipped(newMode == pedalGrey);
    repaint();
}

void UnmanagedKnob::setPedalModeLabelColour(juce::Colour colour)
{
    getProperties().set(Knobs::kIdentifierPedalModeLabelColour, colour.toString());
}

juce::String UnmanagedKnob::getStringValueForEdit() { return editTextFor(getCurrentValueLabel(false)); }

void UnmanagedKnob::showEditor()
{
    std::unique_ptr<TextEditorArrowTrackable> created;
    if (sizeMode == header)
        created = std::make_unique<QuillonTextEditor>();
    else
        created = std::make_unique<TextEditorArrowTrackable>();
    auto* e = created.get();

    copyAllExplicitColoursTo(*e);
    e->setSelectAllWhenFocused(true);

    const auto colours = editorColoursFor(sizeMode);
    e->setColour(juce::TextEditor::backgroundColourId, colours.background);
    e->setColour(juce::TextEditor::textColourId, colours.text);
    e->setColour(juce::TextEditor::highlightedTextColourId, colours.highlightedText);
    if (colours.highlight)
        e->setColour(juce::TextEditor::highlightColourId, *colours.highlight);
    e->setColour(juce::TextEditor::outlineColourId, colours.outline);
    e->setColour(juce::TextEditor::focusedOutlineColourId, colours.focusedOutline);
    if (sizeMode == header)
    {
        e->setIndents(0, 0);
        e->setBorder(juce::BorderSize<int>(0));
        e->setJustification(juce::Justification::centred);
        e->setMultiLine(false);
        e->setFont(juce::Font(11.0f));
    }

    // The callbacks act only while this editor is the knob's open one.
    const juce::Component::SafePointer<UnmanagedKnob> safe(this);
    // The raw pointer e is only compared, so a callback from a replaced editor does nothing; the
    // safe pointer covers a deleted knob.
    auto whenOpen = [safe, e](auto action) {
        return [safe, e, action] {
            if (safe != nullptr && safe->editor.get() == e)
                action(*safe);
        };
    };
    e->onEscapeKey = whenOpen([](UnmanagedKnob& k) { k.closeEditor(false); });
    e->onFocusLost = whenOpen([](UnmanagedKnob& k) { k.closeEditor(true); });
    e->onReturnKey = whenOpen([](UnmanagedKnob& k) { k.closeEditor(true); });
    e->onUpArrowKey = whenOpen([](UnmanagedKnob& k) { k.stepFromEditor(true); });
    e->onDownArrowKey = whenOpen([](UnmanagedKnob& k) { k.stepFromEditor(false); });

    // Plain assignment would delete an earlier editor at once, possibly inside its own callback;
    // closeEditor delays that.
    if (editor != nullptr)
        closeEditor(false);
    editor = std::move(created);

    if (sizeMode != header)
    {
        const auto font = editorFont();
        e->setFont(font);
        e->applyFontToAllText(font);
    }
    e->setBounds(editorBounds(sizeMode, getWidth(), getHeight()));
    addAndMakeVisible(*e);
    // Set before the focus arrives, so that gaining it selects the whole text.
    e->setText(getStringValueForEdit(), false);
    e->grabKeyboardFocus();
    repaint();
}

void UnmanagedKnob::closeEditor(bool apply)
{
    // Emptying the member first marks the editor as closed. Removing it below can take its focus,
    // and the focus callback would otherwise apply text that was to be dropped.
    auto closing = std::move(editor);
    if (closing == nullptr)
        return;
    if (apply)
        setValueFromEditor(closing->getText());
    startTimer(1000);
    removeChildComponent(closing.get());
    // The message's function must be copyable, so the unique pointer becomes a shared one; the
    // editor goes when the message does.
    juce::MessageManager::callAsync([retired = std::shared_ptr<TextEditorArrowTrackable>(std::move(closing))] {});
    repaint();
}

void UnmanagedKnob::stepFromEditor(bool increase)
{
    auto* e = editor.get();
    const auto text = e->getText();
    setNextValue(text.getFloatValue(), arrowStepCount(text, e->getCaretPosition()), increase);
    // Changing the value can run listeners that close or replace the editor, so e is used again
    // only while it is still the open one.
    if (editor.get() == e)
        e->setText(getStringValueForEdit(), false);
}

// Works as a one-shot: a second after the pointer left or an edit closed, the hold ends unless the
// pointer is on the knob itself, children not counted.
void UnmanagedKnob::timerCallback()
{
    if (!isMouseOver(false))
    {
        valueDisplayHold = false;
        repaint();
    }
    stopTimer();
}

void UnmanagedKnob::mouseEnter(const juce::MouseEvent& e)
{
    valueDisplayHold = true;
    stopTimer();
    juce::Slider::mouseEnter(e);
    repaint();
}

void UnmanagedKnob::mouseExit(const juce::MouseEvent& e)
{
    startTimer(1000);
    juce::Slider::mouseExit(e);
    repaint();
}

void UnmanagedKnob::mouseDown(const juce::MouseEvent& e)
{
    if (editor != nullptr)
        closeEditor(false);

    // The menu and value field branches return before the slider sees the press, so neither starts
    // a drag.
    if (e.mods.isRightButtonDown() && isEnabled())
    {
        showContextMenu();
        return;
    }

    // A disabled knob opens no editor.
    const juce::Point<int> at(static_cast<int>(std::lrint(e.position.x)), static_cast<int>(std::lrint(e.position.y)));
    // Rounding decides presses at the edge: y 48.6 becomes 49 and hits an amplifier field, where
    // truncation would miss it.
    if (isEnabled() && valueField(sizeMode, getWidth(), getHeight()).contains(at))
    {
        showEditor();
        return;
    }

    juce::Slider::mouseDown(e);
}

void UnmanagedKnob::mouseDoubleClick(const juce::MouseEvent&)
{
    if (isEnabled())
        setDefaultValue();
}

bool UnmanagedKnob::hitTest(int x, int y) { return hitArea(sizeMode, getWidth(), getHeight()).contains(x, y); }

void UnmanagedKnob::enablementChanged() { repaint(); }

void UnmanagedKnob::valueChanged() { repaint(); }

// The hold counts on a disabled knob too. Over the open editor the hold runs out, but passing true
// counts children, so an enabled knob keeps showing its value.
juce::String UnmanagedKnob::getShownText()
{
    if (valueDisplayHold || (isEnabled() && isMouseOverOrDragging(true)))
        return getCurrentValueLabel(true);
    return label;
}

// The parameter and undo manager must outlive the knob. The slider attachment also sets the range
// and text conversion that the methods below rely on; the other attachment only sends values,
// hence its empty callback.
Knob::Knob(SizeMode mode, juce::RangedAudioParameter& param, const juce::String& labelText,
           juce::UndoManager& undoManager)
    : UnmanagedKnob(mode, labelText), parameter(param), sliderAttachment(param, *this, &undoManager),
      gestureAttachment(param, [](float) {}, &undoManager)
{
}

Knob::~Knob() = default;

// A value such as -0.004 can round to "-0.00"; only that exact text is replaced, not one with a
// unit.
juce::String Knob::getCurrentValueLabel(bool)
{
    const auto text = parameter.getCurrentValueAsText();
    return text == "-0.00" ? juce::String("0.00") : text;
}

void Knob::setValueFromEditor(const juce::String& text)
{
    gestureAttachment.setValueAsCompleteGesture(static_cast<float>(getValueFromText(text)));
}

void Knob::setNextValue(float typedValue, int steps, bool increase)
{
    // One step is one unit of the last decimal the value text shows, so the
    // count picks the digit the caret stands at; never less than the
    // parameter's own interval, so each press moves.
    const int count = juce::jlimit(1, 1000, steps);
    // With "12.34" shown, 10 steps make 10 x 0.01 = 0.1, so 12.34 goes up to 12.44; an interval of
    // 0.5 would raise the step to 0.5.
    double step = count * std::pow(10.0, -decimalsOf(getStringValueForEdit()));
    step = std::max(step, getInterval());
    // Only the bound in the direction of travel applies: with a maximum of 20, 19.95 plus 0.1
    // stops at 20.
    const double next = increase ? std::min(static_cast<double>(typedValue) + step, getMaximum())
                                 : std::max(static_cast<double>(typedValue) - step, getMinimum());
    gestureAttachment.setValueAsCompleteGesture(static_cast<float>(next));
}

void Knob::setDefaultValue()
{
    // A complete gesture of its own, so the reset is one undo step of its own.
    gestureAttachment.setValueAsCompleteGesture(parameter.convertFrom0to1(parameter.getDefaultValue()));
}

void Knob::showContextMenu()
{
    // Calling an empty std::function throws, and the owner may leave it unset.
    if (contextMenuFunction)
        contextMenuFunction();
}

} // namespace plumo::quillon_plugin::ui
