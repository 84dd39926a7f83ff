/*
 * Supplies a stub for parameter trees to attach to: JUCE's AudioProcessorValueTreeState needs an
 * AudioProcessor to hold its parameters, and the overrides here do no audio, MIDI, program or
 * editor work.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace plumo::quillon_plugin {

// A processor that does nothing: it carries the parameter trees the host must
// not see.
class PrivateProcessor : public juce::AudioProcessor
{
public:
    // Both stereo buses are declared but start disabled, so the default layout has no active
    // channels.
    PrivateProcessor()
        : juce::AudioProcessor(BusesProperties()
                                   .withInput("Input", juce::AudioChannelSet::stereo(), false)
                                   .withOutput("Output", juce::AudioChannelSet::stereo(), false))
    {
    }

    const juce::String getName() const override { return "Private"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    // Leaves the block untouched, so values of parameters attached here are not saved through this
    // object; they have to be stored from their trees.
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}
};

} // namespace plumo::quillon_plugin
