#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace plumo::quillon_plugin::ui {

// A one-line editor that hands the up and down arrow keys (with any
// modifiers) to its owner instead of moving the caret, when the owner asks.
class TextEditorArrowTrackable : public juce::TextEditor
{
public:
    TextEditorArrowTrackable() : juce::TextEditor({}, 0) {}

    bool keyPressed(const juce::KeyPress& key) override;

    std::function<void()> onUpArrowKey;
    std::function<void()> onDownArrowKey;
};

// The same editor on a translucent rounded pill, for the header knobs.
class QuillonTextEditor : public TextEditorArrowTrackable
{
public:
    void paint(juce::Graphics& g) override;
};

// A short caption with rounded corners and a faint shadow line at the bottom.
class AnnotationLabel : public juce::Label
{
public:
    AnnotationLabel() : juce::Label({}, {}) {}

    void paint(juce::Graphics& g) override;
};

} // namespace plumo::quillon_plugin::ui
