#pragma once

#include "ParamDescription.h"

#include <vector>

namespace plumo::juce_plugin_template {

// Amplifier selector: type and on/off (program indices 0 and 1).
extern const std::vector<ParamDescription> sFxParams;
// The first two values of every pedal slot: type and on/off.
extern const std::vector<ParamDescription> sStompBoxParams;
extern const std::vector<ParamDescription> StompBoxesParamDescriptor;
extern const std::vector<ParamDescription> NoiseGateParamDescriptor;
// Global indices 8 and 9.
extern const std::vector<ParamDescription> TunerParamDescriptor;

} // namespace plumo::juce_plugin_template
