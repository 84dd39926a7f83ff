#pragma once

#include <juce_core/juce_core.h>

// What the audio device is doing: the one place the window title, the log and
// the settings read it from.
struct AudioDeviceStatus
{
    enum class State
    {
        running,  // the device plays
        stopped,  // the chosen device stopped or went away; it is tried again
        noDevice, // no device is chosen, or none was found
    };

    State state = State::noDevice;
    juce::String typeName;   // "JACK", "ALSA"
    juce::String deviceName; // the output device, else the input device
    double sampleRate = 0.0;
    int blockSize = 0;
    bool anyDeviceFound = false; // with noDevice: some device type lists a device

    // A short text for the window title; empty while the device plays.
    juce::String headline() const
    {
        switch (state)
        {
        case State::running:
            return {};
        case State::stopped:
            return "Audio stopped, waiting for " + typeName + " \"" + deviceName + "\"";
        case State::noDevice:
            return anyDeviceFound ? "No audio device chosen" : "No audio device found";
        }
        return {};
    }

    // One line for the log.
    juce::String describe() const
    {
        if (state == State::running)
            return "Audio running: " + typeName + " \"" + deviceName + "\", " + juce::String(sampleRate, 0) + " Hz, " +
                   juce::String(blockSize) + " samples";
        if (state == State::stopped)
            return headline() + "; trying again every few seconds";
        return headline();
    }

    bool operator==(const AudioDeviceStatus& o) const
    {
        return state == o.state && typeName == o.typeName && deviceName == o.deviceName && sampleRate == o.sampleRate &&
               blockSize == o.blockSize && anyDeviceFound == o.anyDeviceFound;
    }
    bool operator!=(const AudioDeviceStatus& o) const { return !(*this == o); }
};
