/*
 * Lets tests drive a real juce::AudioDeviceManager with a known set of devices. useFakeDevices()
 * registers the types and selects one by name; the manager then asks that type for a device, which
 * stores what it was opened with and reports it back through its getters. The manager owns the
 * registered types, and whoever calls createDevice() owns the device it returns.
 */
#pragma once

// Audio devices without hardware: a device type whose one device offers two
// rates and two buffer sizes, and a type with no device at all. Opening and
// starting them only records the setup; no audio thread runs.

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>
#include <utility>

namespace plumo::fakeaudio {

class FakeDevice : public juce::AudioIODevice
{
public:
    FakeDevice(const juce::String& name, const juce::String& type) : juce::AudioIODevice(name, type) {}

    juce::StringArray getOutputChannelNames() override { return { "Out 1", "Out 2" }; }
    juce::StringArray getInputChannelNames() override { return { "In 1", "In 2" }; }
    juce::Array<double> getAvailableSampleRates() override { return { 44100.0, 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 128, 256 }; }
    int getDefaultBufferSize() override { return 256; }

    juce::String open(const juce::BigInteger& inputs, const juce::BigInteger& outputs, double rate, int buffer) override
    {
        // A rate or buffer size of zero or less falls back to 48000 or 256. Other values are
        // stored without a check against the offered lists. The empty string returned means
        // success.
        activeInputs = inputs;
        activeOutputs = outputs;
        sampleRate = rate > 0 ? rate : 48000.0;
        bufferSize = buffer > 0 ? buffer : 256;
        opened = true;
        return {};
    }
    // The channels, rate and buffer size of the last open stay readable after closing.
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    void start(juce::AudioIODeviceCallback* callback) override
    {
        // The callback hears of the start before it is stored, so isPlaying() is still false
        // inside audioDeviceAboutToStart() on a first start. A null callback leaves the device not
        // playing.
        if (callback != nullptr)
            callback->audioDeviceAboutToStart(this);
        current = callback;
    }
    void stop() override
    {
        // The pointer is cleared before the callback is told, so isPlaying() is already false
        // inside audioDeviceStopped() and a second stop() tells nobody.
        if (auto* callback = std::exchange(current, nullptr))
            callback->audioDeviceStopped();
    }
    bool isPlaying() override { return current != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return bufferSize; }
    double getCurrentSampleRate() override { return sampleRate; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return activeOutputs; }
    juce::BigInteger getActiveInputChannels() const override { return activeInputs; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

private:
    juce::BigInteger activeInputs, activeOutputs;
    double sampleRate = 48000.0;
    int bufferSize = 256;
    bool opened = false;
    juce::AudioIODeviceCallback* current = nullptr;
};

class FakeDeviceType : public juce::AudioIODeviceType
{
public:
    FakeDeviceType(const juce::String& typeName, juce::StringArray deviceNames)
        : juce::AudioIODeviceType(typeName), names(std::move(deviceNames))
    {
    }

    // The names are fixed at construction, so there is nothing to scan.
    void scanForDevices() override {}
    juce::StringArray getDeviceNames(bool) const override { return names; }
    // Inputs and outputs share one list, so the flag makes no difference; -1 means that there is
    // no default.
    int getDefaultDeviceIndex(bool) const override { return names.isEmpty() ? -1 : 0; }
    int getIndexOfDevice(juce::AudioIODevice* device, bool) const override
    {
        // Devices are matched by name. Both a null device and an unknown name give -1.
        return device != nullptr ? names.indexOf(device->getName()) : -1;
    }
    // With true, the device selector shows separate output and input rows, which the settings
    // tests look for.
    bool hasSeparateInputsAndOutputs() const override { return true; }
    juce::AudioIODevice* createDevice(const juce::String& output, const juce::String& input) override
    {
        // One device serves both directions. The output name wins, the input name counts only when
        // the output is empty, and a name not in the list gives nullptr.
        const auto name = output.isNotEmpty() ? output : input;
        return names.contains(name) ? new FakeDevice(name, getTypeName()) : nullptr;
    }

private:
    juce::StringArray names;
};

inline constexpr const char* deviceTypeWithDevice = "Fake Interface";
inline constexpr const char* deviceTypeWithoutDevice = "Fake Empty";
// A device name in two scripts, as a user's interface may well be named.
inline const juce::String deviceName = juce::String::fromUTF8("USB Audio \xe3\x82\xaa\xe3\x83\xbc\xe3\x83\x87\xe3\x82\xa3\xe3\x82\xaa");

// A device manager that knows only the two fake types: its device open at
// 48 kHz, or the type without a device chosen.
inline void useFakeDevices(juce::AudioDeviceManager& manager, bool openDevice = true)
{
    // The manager creates the platform's own types only while its list is empty, so adding these
    // first keeps real hardware out of the tests.
    manager.addAudioDeviceType(std::make_unique<FakeDeviceType>(deviceTypeWithDevice, juce::StringArray{ deviceName }));
    manager.addAudioDeviceType(std::make_unique<FakeDeviceType>(deviceTypeWithoutDevice, juce::StringArray{}));
    if (!openDevice)
    {
        manager.setCurrentAudioDeviceType(deviceTypeWithoutDevice, true);
        return;
    }
    // The type has to be current before the setup is applied, because the device names are looked
    // up in the current type.
    manager.setCurrentAudioDeviceType(deviceTypeWithDevice, true);
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    setup.outputDeviceName = deviceName;
    setup.inputDeviceName = deviceName;
    setup.sampleRate = 48000.0;
    setup.bufferSize = 256;
    setup.useDefaultInputChannels = true;
    setup.useDefaultOutputChannels = true;
    manager.setAudioDeviceSetup(setup, true);
}

} // namespace plumo::fakeaudio
