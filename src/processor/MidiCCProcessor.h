#pragma once

#include "io/XmlReader.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <unordered_map>

namespace plumo::juce_plugin_template {

class PluginProcessor;

// The file and message dialogs of the controller map commands. The default
// shows native choosers and message boxes; tests put their own answers in.
class MidiCCDialogs
{
public:
    virtual ~MidiCCDialogs() = default;
    // Asks for a "*.xml" file; `done` receives it, or an empty file when the
    // user cancels.
    virtual void chooseFile(const juce::String& title, bool forSaving, std::function<void(const juce::File&)> done) = 0;
    // Asks whether an existing file may be replaced.
    virtual void confirmOverwrite(const juce::File& file, std::function<void(bool)> done) = 0;
    virtual void showError(const juce::String& title, const juce::String& message) = 0;
};

// The MIDI controller assignments: which program parameter each of the 128
// controllers drives (only 0-95 can be learned), the pending learn, the map's
// file form and the dialogs that load and save it.
//
// The audio thread applies controllers without allocating or waiting: every
// parameter is resolved at construction, the table entries are atomics, and
// the audio side only ever tries the table lock once.
class MidiCCProcessor : public juce::Timer
{
public:
    static constexpr int kNumControllers = 128;
    static constexpr int kNumLearnable = 96;
    static constexpr int kNumProgramIndices = 469;
    static constexpr const char* kMapTag = "midi_control_change_assign";
    static constexpr const char* kDefaultFileName = "cc_map.xml";

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void midiCCProcessorStateChanged() = 0;
    };

    // The owner's parameter trees must exist: their parameters are looked up
    // here once.
    explicit MidiCCProcessor(PluginProcessor& owner);
    ~MidiCCProcessor() override;

    void timerCallback() override;

    bool isValidProgramParameterIndex(int index) const noexcept;

    void startLearning(int index);
    void stopLearning() noexcept;
    void clearAssignments();
    void assignController(int controller, int index);

    bool isLearning() const noexcept { return learning.load(); }
    int getLearningIndex() const noexcept { return learningIndex.load(); }
    // The program index controller c drives, or -1.
    int getAssignment(int controller) const noexcept;
    // The lowest controller that drives index, or -1.
    int findController(int index) const noexcept;

    // A controller message 0-95 from the audio thread: completes a pending
    // learn, then sets the assigned parameter to value/127 of its range.
    // Never allocates, locks or waits.
    void processControlChange(int controller, int value) noexcept;

    // Controller value 0..127 to the parameter's normalised value.
    static float controllerToNormalised(const juce::RangedAudioParameter& parameter, int value) noexcept;

    std::unique_ptr<juce::XmlElement> createXml() const;
    void loadFromXml(const juce::XmlElement& xml);

    void setSettingsFolder(const juce::File& folder) { settingsFolder = folder; }
    juce::File getDefaultSettingFile() const;
    // Reads the default file, when there is a readable one. One that is there
    // but cannot be read is copied aside first; when that fails it is not
    // replaced at the end of the run.
    void loadDefaultSettingFile();
    bool mayWriteDefaultSettingFile() const noexcept { return defaultFileWritable; }
    // Writes the map; false when the file could not be written.
    bool saveTo(const juce::File& file) const;

    // The "Load CC Map" and "Save CC Map" commands (message thread).
    void load();
    void save();
    void setDialogs(std::unique_ptr<MidiCCDialogs> replacement) { dialogs = std::move(replacement); }

    // The one-item learn menu of a knob: "Enable MIDI Learn", or "Disable
    // MIDI Learn" while any learn is pending.
    juce::PopupMenu createLearnMenu(int index);

    void addListener(Listener* l) { listeners.add(l); }
    void removeListener(Listener* l) { listeners.remove(l); }

    // A file that holds a controller map, read with the checks every file
    // from disk gets (size, UTF-8); null when it is none.
    static std::unique_ptr<juce::XmlElement> readMapFile(const juce::File& file);
    // The same for a map held in memory (the saved state carries one).
    static std::unique_ptr<juce::XmlElement> parseMap(const void* data, size_t size);
    static XmlReader::Limits mapLimits();

private:
    class TableLock;

    // Table writes, with the table lock held.
    void assignLocked_(int controller, int index) noexcept;
    int lookUpIndex_(const juce::String& name) const;
    void loadChosenFile_(const juce::File& file);
    void writeChosenFile_(const juce::File& file);

    PluginProcessor& processor;
    juce::File settingsFolder;
    bool defaultFileWritable = true;
    std::unique_ptr<MidiCCDialogs> dialogs;
    juce::ListenerList<Listener> listeners;
    mutable std::atomic<bool> tableBusy{ false };
    std::array<std::atomic<int>, kNumControllers> assignments;
    std::atomic<int> learningIndex{ -1 };
    std::atomic<bool> learning{ false };
    std::atomic<bool> changed{ true };

    // Resolved at construction: the automatable parameter of each program
    // index (null when there is none), the name each is written under, and
    // the index of every name a map may use.
    std::array<juce::RangedAudioParameter*, kNumProgramIndices> parameters{};
    std::array<juce::String, kNumProgramIndices> mapNames;
    std::unordered_map<juce::String, int> indicesByName;

    JUCE_DECLARE_WEAK_REFERENCEABLE(MidiCCProcessor)
    JUCE_DECLARE_NON_COPYABLE(MidiCCProcessor)
};

} // namespace plumo::juce_plugin_template
