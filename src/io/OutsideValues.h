#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace plumo::juce_plugin_template {

// Numbers read from files: a value is used only when it is finite and, for
// integers, inside the range asked for. Text is read strictly (decimal
// notation, surrounding white space allowed, nothing else), so "nan", "inf",
// "1e999" or a number followed by letters give nothing.
namespace OutsideValues {

// A finite number: an int, int64 or double, or text holding one.
std::optional<double> finiteNumber(const juce::var& value);
std::optional<double> finiteNumber(const juce::String& text);

// An integer within [lowest, highest]: an int or int64, a double without a
// fraction, or text holding a decimal integer.
std::optional<int> integer(const juce::var& value, int lowest, int highest);

// A format version number: missing or text without any digit reads 0 (as the
// formats have always done); an integer reads as itself; anything else reads
// -1, which no reader accepts.
int version(const juce::var& value);

} // namespace OutsideValues

} // namespace plumo::juce_plugin_template
