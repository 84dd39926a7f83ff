#pragma once

#include <juce_core/juce_core.h>

namespace plumo::juce_plugin_template {

// The rule for the files the processor reads at start and writes back at
// exit (the preference files and the controller map): such a file is replaced
// only when it was read, when nothing was there, or when a copy of what was
// there has been kept beside it first. Anything that is not a regular file
// (a folder, a FIFO, a device) is left alone, and so is a file that could not
// be copied.
namespace PreferenceFiles {

// Decides, after a file could not be read, whether it may be replaced later.
// Nothing there: true. A regular file of at most maxCopyBytes: copied to
// "<name>.unreadable" (or a free name beside it) and true when the copy is
// whole. Anything else: false. copyMade, when given, receives the copy.
bool keepCopyOfUnreadable(const juce::File& file, juce::File* copyMade = nullptr);

constexpr size_t maxCopyBytes = 16 * 1024 * 1024;

} // namespace PreferenceFiles

} // namespace plumo::juce_plugin_template
