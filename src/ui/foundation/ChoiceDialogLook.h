#pragma once

#include "ui/foundation/SkinnedControls.h"
#include "ui/foundation/controls/SegmentedControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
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
// Makes the description and adds it to the dialog: a word-wrapped, read-only
// box, transparent to the mouse, over a faint rounded panel.
void addDescription(juce::Component& dialog, std::unique_ptr<juce_plugin_template::ui::LambdaPaintComponent>& panel,
                    std::unique_ptr<juce::TextEditor>& box);
// Puts a text into the box and shows the panel only when there is a text.
void showDescription(juce::TextEditor& box, juce::Component& panel, const juce::String& text);

// Calls onHover each time the pointer comes over the button.
void whenHovered(juce::Button& button, std::function<void()> onHover);

// The dialog's close icon (the skin's close button), calling onClose when clicked.
std::unique_ptr<SkinnedButton> makeCloseButton(std::shared_ptr<juce_plugin_template::SkinManager> skins,
                                               std::function<void()> onClose);

// An embedded text resource (UTF-8) by its resource name, trimmed; empty
// when the program has none.
juce::String embeddedText(const char* resourceName);

} // namespace plumo::quillon_plugin::ui::choice
