#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace plumo::juce_plugin_template {

// Opens web pages in the user's browser. Only https addresses are opened, and
// the opener (xdg-open) is started directly with the address as its one
// argument: no shell ever reads it.
namespace WebPageOpener {

// True when the text is an address this opener accepts.
bool isOpenable(const juce::String& url);

// Opens the page; false when the address is refused or the opener could not
// be started.
bool open(const juce::String& url);

// Replaces the opener (tests); an empty function restores the real one.
void setLauncherForTests(std::function<bool(const juce::String&)> launcher);

} // namespace WebPageOpener

} // namespace plumo::juce_plugin_template
