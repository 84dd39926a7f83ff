#pragma once

#include <juce_core/juce_core.h>

namespace plumo::quillon_plugin::ui::stomp {

// The pedal models as the browser numbers them; the pedal type written for a
// model is the model + 1 (type 0 is the empty slot).
enum class StompModels : int
{
    Scorra = 0,
    Swirlodon = 1,
    WN260 = 2,
    Dualvane = 3,
    Grindel = 4,
    Orbisel = 5,
    Subtavo = 6,
    Brashford = 7,
    HVNCompressor = 8,
    SubtavoDlx = 9,
    HVNCompressorDlx = 10,
};

constexpr int numStompModels = 11;

// The model's name ("Scorra", "HVN Compressor DLX"); empty outside 0 to 10.
juce::String getNameString(StompModels model);
// The model's description from the embedded texts; empty outside 0 to 10.
juce::String getDescription(StompModels model);

} // namespace plumo::quillon_plugin::ui::stomp
