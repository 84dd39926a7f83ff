#pragma once

#include "dsp/host/ParamDescription.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace plumo::quillon_plugin {

// Makes the host parameter of a DSP parameter description: a list, an integer
// or a float parameter with the description's range, default and texts.
std::unique_ptr<juce::RangedAudioParameter>
convertParamDescToJuceAudioParameter(const juce_plugin_template::ParamDescription& description, bool automatable);

} // namespace plumo::quillon_plugin
