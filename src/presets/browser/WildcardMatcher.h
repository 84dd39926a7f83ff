#pragma once

#include <juce_core/juce_core.h>

namespace plumo::juce_plugin_template {

// Wildcard matching with the framework's rules ('*' any run of characters, '?'
// one character, letters compared after lower-casing when case is ignored), in
// time linear in text length times pattern length at worst. The framework's own
// matcher backtracks on every '*' and takes seconds on patterns such as
// "*a*a*a*a*a*a*a*ab", which the browser's search runs on every keystroke.
bool matchesWildcard(const juce::String& text, const juce::String& pattern, bool ignoreCase);

} // namespace plumo::juce_plugin_template
