#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace plumo::juce_plugin_template {

// Receives each block at the internal rate from the sample-rate converter.
class CFsConvListener
{
public:
    virtual ~CFsConvListener() = default;
    virtual void OnFsConvProcessBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) {}
};

} // namespace plumo::juce_plugin_template
