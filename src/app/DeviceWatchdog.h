#pragma once

#include "app/AudioDeviceStatus.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <vector>

// Keeps the chosen audio device and MIDI inputs running. Everything here runs
// on the message thread; the audio thread never sees it.
//
// - A device that stops or goes away (server gone, interface unplugged) leaves
//   the status "stopped"; the same device is tried again every few seconds and,
//   once its type lists it again, reopened with the chosen rate, block size,
//   inputs and outputs (the device manager's record of the user's choice).
// - A device whose rate or block size changed while running (a server that
//   changed its period) gives the processor a new prepare step for the new
//   values through its player; the device stays open, so connections made
//   outside the program stay as they are. (A server restarted at another rate
//   is a new device: reopening prepares the processor for it.)
// - MIDI inputs the user chose are opened when they appear and reopened when
//   they come back after going away.
//
// Sends a change message whenever the status changes.
class DeviceWatchdog : public juce::ChangeBroadcaster, private juce::Timer
{
public:
    // player: the one that runs the processor on this manager's device; null
    // reopens a device whose rate or block size changed instead.
    DeviceWatchdog(juce::AudioDeviceManager& manager, juce::AudioProcessorPlayer* player, int retryIntervalMs = 2000);
    ~DeviceWatchdog() override;

    const AudioDeviceStatus& getStatus() const noexcept { return status; }

    // One pass; the timer runs it four times a second, tests call it directly.
    void check();

    // What to do with MIDI inputs, given those the user chose (as the device
    // manager remembers them), those present at the last pass and now, and
    // whether an identifier is open.
    struct MidiAction
    {
        enum class Kind
        {
            open,   // chosen, present, not open
            reopen, // chosen and open, but it went away since: its connection is gone
            close,  // an open identifier the chosen device no longer has
        };
        Kind kind;
        juce::String identifier;
        bool operator==(const MidiAction& o) const { return kind == o.kind && identifier == o.identifier; }
    };
    static std::vector<MidiAction> planMidiInputs(const juce::Array<juce::MidiDeviceInfo>& chosen,
                                                  const juce::Array<juce::MidiDeviceInfo>& before,
                                                  const juce::Array<juce::MidiDeviceInfo>& now,
                                                  const std::function<bool(const juce::String&)>& isOpen);

    // JACK's client library prints to the console on every failed connection
    // attempt; the status says what matters instead. Safe to call more than once.
    static void quietenJackMessages();

private:
    struct Choice
    {
        juce::String typeName;
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        juce::Array<juce::MidiDeviceInfo> midiInputs;
        bool hasDevice() const { return setup.inputDeviceName.isNotEmpty() || setup.outputDeviceName.isNotEmpty(); }
    };

    Choice chosenDevices() const;
    bool tryToReopen(const Choice& choice);
    void reprepareIfChanged(juce::AudioIODevice& device);
    void checkMidiInputs(const Choice& choice);
    bool anyDeviceListed() const;
    void setStatus(const AudioDeviceStatus& newStatus);
    void timerCallback() override { check(); }

    juce::AudioDeviceManager& manager;
    juce::AudioProcessorPlayer* const player;
    const int retryIntervalMs;
    // The rate and block size the processor was last prepared with, for which
    // device and which setup of the manager.
    juce::AudioIODevice* preparedDevice = nullptr;
    double preparedRate = 0.0, setupRate = 0.0;
    int preparedBlock = 0, setupBlock = 0;
    double nextRetryMs = 0.0;
    double nextMidiCheckMs = 0.0;
    juce::Array<juce::MidiDeviceInfo> lastMidiInputs;
    AudioDeviceStatus status;
};
