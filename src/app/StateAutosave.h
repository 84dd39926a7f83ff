#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <functional>

// Keeps the processor state in the settings file while the application runs:
// once a second it takes the state, and a change is written (the settings
// file goes through a temporary file and a rename) as soon as it has held
// still for one look, or after a few seconds of constant change. A crash or
// a kill then loses seconds, not the session.
class StateAutosave : private juce::Timer
{
public:
    static constexpr int kLookIntervalMs = 1000;
    static constexpr juce::uint32 kLongestDelayMs = 4000;

    // The processor is looked up at every look: the window may replace it
    // (reset to the default state).
    StateAutosave(std::function<juce::AudioProcessor*()> processor, juce::PropertiesFile& settings);
    ~StateAutosave() override;

private:
    void timerCallback() override;
    void write_(const juce::MemoryBlock& state);

    std::function<juce::AudioProcessor*()> processor;
    juce::PropertiesFile& settings;
    juce::MemoryBlock written;   // what the settings file holds
    juce::MemoryBlock lastSeen;  // the state at the previous look
    juce::uint32 firstUnsavedAt = 0;
};
