/*
 * Polls a JUCE device manager and pushes it back towards the devices the user chose. A timer
 * drives check(), which takes one snapshot of the choice, classes the audio device as running,
 * stopped or absent, and ends by publishing the status. A running device is compared with the
 * values the processor was prepared for, while a stopped one is reopened under a retry deadline.
 * MIDI inputs have their own deadline and compare the device list of the previous MIDI pass with
 * the present one. The deadlines and that list live in the object between passes.
 */
#include "app/DeviceWatchdog.h"

#include <dlfcn.h>

namespace
{

extern "C" void dropJackMessage(const char*) {}

// The result points into the list passed in, so it holds only while that list lives unchanged.
const juce::MidiDeviceInfo* findIdentifier(const juce::Array<juce::MidiDeviceInfo>& list, const juce::String& id)
{
    for (auto& d : list)
        if (d.identifier == id)
            return &d;
    return nullptr;
}

const juce::MidiDeviceInfo* findName(const juce::Array<juce::MidiDeviceInfo>& list, const juce::String& name)
{
    for (auto& d : list)
        if (d.name == name)
            return &d;
    return nullptr;
}

bool typeLists(juce::AudioIODeviceType& type, bool input, const juce::String& name)
{
    // An empty name means this direction has no device chosen, so a choice of output only isn't
    // held back by a missing input.
    if (name.isEmpty())
        return true;
    for (auto& listed : type.getDeviceNames(input))
        if (listed.trim().equalsIgnoreCase(name.trim()))
            return true;
    return false;
}

} // namespace

// Both deadlines start one interval ahead and the present MIDI inputs become the baseline, so
// inputs already there at start don't count as having come back.
DeviceWatchdog::DeviceWatchdog(juce::AudioDeviceManager& m, juce::AudioProcessorPlayer* p, int retryMs)
    : manager(m), player(p), retryIntervalMs(retryMs), lastMidiInputs(juce::MidiInput::getAvailableDevices())
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    nextRetryMs = now + retryIntervalMs;
    nextMidiCheckMs = now + retryIntervalMs;
    // No listener can be registered yet, so whoever owns the object reads the state found here
    // through getStatus().
    check();
    startTimer(250);
}

DeviceWatchdog::~DeviceWatchdog()
{
    stopTimer();
}

void DeviceWatchdog::quietenJackMessages()
{
    // The same library the JACK device type loads; kept for the whole run.
    static void* const library = dlopen("libjack.so.0", RTLD_LAZY);
    if (library == nullptr)
        return;
    using Setter = void (*)(void (*)(const char*));
    // Each setter is looked up by itself, so a library that exports just one of them still gets
    // that one silenced.
    if (auto setError = reinterpret_cast<Setter>(dlsym(library, "jack_set_error_function")))
        setError(dropJackMessage);
    if (auto setInfo = reinterpret_cast<Setter>(dlsym(library, "jack_set_info_function")))
        setInfo(dropJackMessage);
}

DeviceWatchdog::Choice DeviceWatchdog::chosenDevices() const
{
    // The device manager's record of the user's choice: what the settings
    // dialog last set, or what the settings file held at start.
    Choice choice;
    if (auto xml = manager.createStateXml(); xml != nullptr && xml->hasTagName("DEVICESETUP"))
    {
        choice.typeName = xml->getStringAttribute("deviceType");
        // A single name stands for both directions; otherwise input and output are read separately
        // and either may be empty.
        if (xml->getStringAttribute("audioDeviceName").isNotEmpty())
            choice.setup.inputDeviceName = choice.setup.outputDeviceName = xml->getStringAttribute("audioDeviceName");
        else
        {
            choice.setup.inputDeviceName = xml->getStringAttribute("audioInputDeviceName");
            choice.setup.outputDeviceName = xml->getStringAttribute("audioOutputDeviceName");
        }
        choice.setup.sampleRate = xml->getDoubleAttribute("audioDeviceRate", 0.0);
        choice.setup.bufferSize = xml->getIntAttribute("audioDeviceBufferSize", 0);
        // The channel masks are binary text: the fallback "11" sets bits 0 and 1, the first two
        // channels. A missing attribute also turns on the use-default flag below, while "0" stays
        // an explicit choice of no channels.
        choice.setup.inputChannels.parseString(xml->getStringAttribute("audioDeviceInChans", "11"), 2);
        choice.setup.outputChannels.parseString(xml->getStringAttribute("audioDeviceOutChans", "11"), 2);
        choice.setup.useDefaultInputChannels = !xml->hasAttribute("audioDeviceInChans");
        choice.setup.useDefaultOutputChannels = !xml->hasAttribute("audioDeviceOutChans");
        for (auto* input : xml->getChildWithTagNameIterator("MIDIINPUT"))
            choice.midiInputs.add({input->getStringAttribute("name"), input->getStringAttribute("identifier")});
    }
    if (!choice.hasDevice())
    {
        // Nothing chosen explicitly: the device opened by default counts.
        juce::AudioDeviceManager::AudioDeviceSetup current;
        manager.getAudioDeviceSetup(current);
        if (current.inputDeviceName.isNotEmpty() || current.outputDeviceName.isNotEmpty())
        {
            choice.typeName = manager.getCurrentAudioDeviceType();
            choice.setup = current;
        }
    }
    return choice;
}

bool DeviceWatchdog::tryToReopen(const Choice& choice)
{
    juce::AudioIODeviceType* type = nullptr;
    for (auto* t : manager.getAvailableDeviceTypes())
        if (t->getTypeName() == choice.typeName)
            type = t;
    if (type == nullptr)
        return false;

    // getDeviceNames() answers from the last scan, so without a new one a device that has come
    // back would not be found.
    type->scanForDevices();
    // Leaving here, before anything is closed, keeps a failed lookup free of side effects on the
    // manager.
    if (!typeLists(*type, true, choice.setup.inputDeviceName) ||
        !typeLists(*type, false, choice.setup.outputDeviceName))
        return false;

    // The old device object may belong to a server that is gone: drop it so
    // the manager builds a new one.
    manager.closeAudioDevice();
    // The type has to be right before the setup is applied, as the manager looks the device names
    // up in its current type.
    if (manager.getCurrentAudioDeviceType() != choice.typeName)
        manager.setCurrentAudioDeviceType(choice.typeName, false);
    auto setup = choice.setup;
    const auto error = manager.setAudioDeviceSetup(setup, true);
    auto* device = manager.getCurrentAudioDevice();
    // An empty error isn't enough: the device must exist and play. check() dereferences the
    // current device on the strength of this result.
    return error.isEmpty() && device != nullptr && device->isPlaying();
}

void DeviceWatchdog::reprepareIfChanged(juce::AudioIODevice& device)
{
    // Whenever the manager opens a device, or sets it up anew, the processor is
    // prepared with the values of the manager's setup.
    juce::AudioDeviceManager::AudioDeviceSetup setup;
    manager.getAudioDeviceSetup(setup);
    // The setup values are kept apart from the prepared ones so that a device differing from its
    // setup is handled once. Say the setup has 128 samples and the device moves to 256: the
    // processor is prepared for 256 and preparedBlock becomes 256. On the next pass the setup
    // still equals setupBlock (128), so preparedBlock isn't reset and nothing is repeated.
    if (&device != preparedDevice || setup.sampleRate != setupRate || setup.bufferSize != setupBlock)
    {
        preparedDevice = &device;
        preparedRate = setupRate = setup.sampleRate;
        preparedBlock = setupBlock = setup.bufferSize;
    }
    const double rate = device.getCurrentSampleRate();
    const int block = device.getCurrentBufferSizeSamples();
    if (rate <= 0.0 || block <= 0 || (rate == preparedRate && block == preparedBlock))
        return;
    if (player != nullptr)
        player->audioDeviceAboutToStart(&device);
    else
    {
        setup.sampleRate = rate;
        setup.bufferSize = block;
        // This may replace the device object, so the reference isn't used after this call. Passing
        // false keeps the new values out of the user's recorded choice.
        manager.setAudioDeviceSetup(setup, false);
    }
    preparedRate = rate;
    preparedBlock = block;
}

std::vector<DeviceWatchdog::MidiAction> DeviceWatchdog::planMidiInputs(
    const juce::Array<juce::MidiDeviceInfo>& chosen, const juce::Array<juce::MidiDeviceInfo>& before,
    const juce::Array<juce::MidiDeviceInfo>& now, const std::function<bool(const juce::String&)>& isOpen)
{
    std::vector<MidiAction> actions;
    // The first action for an identifier wins, so two chosen entries that resolve to the same
    // device by name don't open it twice.
    auto add = [&actions](MidiAction::Kind kind, const juce::String& id)
    {
        for (auto& a : actions)
            if (a.identifier == id)
                return;
        actions.push_back({kind, id});
    };
    for (auto& c : chosen)
    {
        // The same device may come back under another identifier (a new
        // client number); its name finds it then.
        const auto* present = findIdentifier(now, c.identifier);
        if (present == nullptr)
            present = findName(now, c.name);
        // An absent input gets no action, not even a close; a later pass picks it up when it is
        // listed again.
        if (present == nullptr)
            continue;
        // Say the choice holds "Keys" as 24-0 and the list now has "Keys" as 28-0. If 24-0 is
        // still open it is closed, and 28-0, not yet open, is then opened.
        if (present->identifier != c.identifier && isOpen(c.identifier))
            add(MidiAction::Kind::close, c.identifier);
        if (!isOpen(present->identifier))
            add(MidiAction::Kind::open, present->identifier);
        else if (findIdentifier(before, present->identifier) == nullptr)
            add(MidiAction::Kind::reopen, present->identifier);
    }
    return actions;
}

void DeviceWatchdog::checkMidiInputs(const Choice& choice)
{
    const auto now = juce::MidiInput::getAvailableDevices();
    const auto actions =
        planMidiInputs(choice.midiInputs, lastMidiInputs, now,
                       [this](const juce::String& id) { return manager.isMidiInputDeviceEnabled(id); });
    for (auto& action : actions)
    {
        // A reopen passes through both branches, off and then on, because enabling an input the
        // manager already holds as enabled would do nothing.
        if (action.kind != MidiAction::Kind::open)
            manager.setMidiInputDeviceEnabled(action.identifier, false);
        if (action.kind != MidiAction::Kind::close)
            manager.setMidiInputDeviceEnabled(action.identifier, true);
    }
    // Must follow the plan, which needs the old list. Were it not updated, an input that came back
    // once would be reopened on every MIDI pass.
    lastMidiInputs = now;
}

bool DeviceWatchdog::anyDeviceListed() const
{
    // The lists of the last scan; scanning again here would open test clients
    // and write to the console every time.
    for (auto* type : manager.getAvailableDeviceTypes())
        if (!type->getDeviceNames(false).isEmpty() || !type->getDeviceNames(true).isEmpty())
            return true;
    return false;
}

void DeviceWatchdog::check()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    const Choice choice = chosenDevices();

    auto runningStatus = [this](juce::AudioIODevice& device)
    {
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        manager.getAudioDeviceSetup(setup);
        AudioDeviceStatus s;
        s.state = AudioDeviceStatus::State::running;
        s.typeName = device.getTypeName();
        s.deviceName = setup.outputDeviceName.isNotEmpty() ? setup.outputDeviceName : setup.inputDeviceName;
        s.sampleRate = device.getCurrentSampleRate();
        s.blockSize = device.getCurrentBufferSizeSamples();
        s.anyDeviceFound = true;
        return s;
    };

    auto stoppedStatus = [&choice]
    {
        AudioDeviceStatus s;
        s.state = AudioDeviceStatus::State::stopped;
        s.typeName = choice.typeName;
        s.deviceName =
            choice.setup.outputDeviceName.isNotEmpty() ? choice.setup.outputDeviceName : choice.setup.inputDeviceName;
        s.anyDeviceFound = true;
        return s;
    };

    AudioDeviceStatus next;
    auto* device = manager.getCurrentAudioDevice();
    // Explicitly choosing no channels in either direction counts as having no device, so it is
    // reported that way and not retried.
    const bool noChannels = !choice.setup.useDefaultInputChannels && !choice.setup.useDefaultOutputChannels &&
                            choice.setup.inputChannels.isZero() && choice.setup.outputChannels.isZero();

    if (device != nullptr && device->isOpen() && device->isPlaying())
    {
        reprepareIfChanged(*device);
        // Fetched again because reprepareIfChanged() may have made the manager replace or lose the
        // device.
        auto* current = manager.getCurrentAudioDevice();
        next = current != nullptr && current->isPlaying() ? runningStatus(*current) : stoppedStatus();
        // The first attempt after a stop waits a little: a server that is
        // going away may still accept a connection.
        nextRetryMs = now + retryIntervalMs;
    }
    else if (!choice.hasDevice() || noChannels)
    {
        next.state = AudioDeviceStatus::State::noDevice;
        next.anyDeviceFound = anyDeviceListed();
    }
    else
    {
        next = stoppedStatus();
        if (now >= nextRetryMs)
        {
            // Moved on before the attempt, so a failure also waits a full interval: with 2000 ms,
            // a try at 10000 is followed by one no earlier than 12000, although passes run every
            // 250 ms.
            nextRetryMs = now + retryIntervalMs;
            if (tryToReopen(choice))
                next = runningStatus(*manager.getCurrentAudioDevice());
        }
    }

    if (now >= nextMidiCheckMs)
    {
        nextMidiCheckMs = now + retryIntervalMs;
        checkMidiInputs(choice);
    }
    setStatus(next);
}

void DeviceWatchdog::setStatus(const AudioDeviceStatus& newStatus)
{
    // Rate and block size are part of the comparison, so a running device going from 128 to 256
    // samples notifies listeners too, while an unchanged pass stays silent.
    if (newStatus == status)
        return;
    status = newStatus;
    sendChangeMessage();
}
