#pragma once

#include "ui/foundation/controls/SegmentedControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The look the choice dialogs share (amplifier browser, cabinet pages, user
// impulse-response page): names in the label font, white at 0x99 and light
// blue when selected, and a read-only description on a faint rounded panel.
namespace plumo::quillon_plugin::ui::choice {

inline const juce::Colour kNameColour{ 0x99ffffff };
inline const juce::Colour kSelectedNameColour{ 0xffd6e4ef };
inline const juce::Colour kDescriptionColour{ 0xccffffff };
inline const juce::Colour kTitleColour{ 0x73ffffff };

// A centred (or bottom-left) name label that never edits.
void styleNameLabel(juce::Label& label, juce::Justification justification = juce::Justification::centred);
// The medium title face at a point height, kerned 0.055.
juce::Font titleFont(float pointHeight);
void styleTitleLabel(juce::Label& label, const juce::String& text, float pointHeight);
// The description box: word-wrapped, read-only, transparent to the mouse.
void styleDescriptionBox(juce::TextEditor& box);
// The rounded panel behind the description box.
std::unique_ptr<juce_plugin_template::ui::LambdaPaintComponent> makeDescriptionPanel();
// Puts a text into the box and shows the panel only when there is a text.
void showDescription(juce::TextEditor& box, juce::Component& panel, const juce::String& text);

// An embedded text resource (UTF-8) by its resource name, trimmed; empty
// when the program has none.
juce::String embeddedText(const char* resourceName);

} // namespace plumo::quillon_plugin::ui::choice
