#pragma once

#include <juce_graphics/juce_graphics.h>

namespace plumo::ui {

// Texts the user names (programs, banks, categories, files) may hold letters
// the interface faces lack, and Linux draws no fallback glyphs: such texts get
// the multilingual face at the same height.
bool typefaceCoversText(juce::Typeface& typeface, const juce::String& text);
juce::Font fontForUserText(const juce::String& text, const juce::Font& preferred);

} // namespace plumo::ui
