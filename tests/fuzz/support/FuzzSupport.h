#pragma once

#include "processor/PluginProcessor.h"

#include <cstdint>

namespace plumo::fuzz {

// The processor the targets share: made on first use with JUCE's message
// manager and temporary folders (removed at exit), and never destroyed, so
// that nothing of it is written back anywhere.
juce_plugin_template::PluginProcessor& processor();

// Stops the run (a finding) unless every program and global value, in the
// DSP and in the host parameters, is finite and inside its range.
void requireSaneValues(juce_plugin_template::PluginProcessor& p);

// Stops the run with the message: the fuzzer reports the input.
[[noreturn]] void fail(const char* what);

} // namespace plumo::fuzz
