#pragma once

#include "dsp/host/DspProcessor.h"
#include "processor/ApvtsManager.h"
#include "presets/ProgramOperator.h"
#include "processor/FsConverterWrapper.h"
#include "processor/IProgramIO.h"
#include "processor/IProgramOperatorProvider.h"
#include "processor/ImpulseResponseReader.h"
#include "processor/MidiCCProcessor.h"
#include "processor/ParameterUndoRecorder.h"
#include "processor/ProcessorPaths.h"
#include "processor/UserNotices.h"
#include "ui/foundation/SkinManager.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace plumo::juce_plugin_template {

// A lock that is only ever tried, never waited for, and that reports busy to
// a second attempt from the thread already holding it.
class TryOnlyLock
{
public:
    bool tryEnter() noexcept
    {
        bool expected = false;
        return mHeld.compare_exchange_strong(expected, true, std::memory_order_acquire);
    }
    void exit() noexcept { mHeld.store(false, std::memory_order_release); }

private:
    std::atomic<bool> mHeld{ false };
};

// The audio processor at the centre of the system: owns the DSP host, the
// parameter trees, the undo history and the editor-state trees, runs every
// device block through the DSP at 96 kHz and keeps DSP and host parameters in
// step.
class PluginProcessor : public CFsConvListener,
                        public juce::AudioProcessor,
                        public juce::ValueTree::Listener,
                        public juce::AudioProcessorValueTreeState::Listener,
                        public juce::AsyncUpdater,
                        public juce::ChangeListener,
                        public IProgramIO,
                        public IProgramOperatorProvider,
                        public juce::Timer
{
public:
    PluginProcessor();
    explicit PluginProcessor(const ProcessorPaths& paths);
    ~PluginProcessor() override;

    // Audio path.
    void OnFsConvProcessBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    const juce::String getName() const override { return "Quillon Plugin Suite"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    // 128 host programs, named after the program-change slots of the library.
    int getNumPrograms() override { return 128; }
    int getCurrentProgram() override { return currentProgramIndex; }
    void setCurrentProgram(int index) override;
    const juce::String getProgramName(int index) override;
    void changeProgramName(int, const juce::String&) override {}

    // The program interface the preset side uses.
    bool checkProgram(const ProgramFile& file) override;
    void getProgram(ProgramFile& file) override;
    bool setProgram(const ProgramFile& file) override;
    void getDefaultProgram(ProgramFile& file) override;
    juce::StringArray getUnusableValues() const override { return unusableValues; }
    ProgramOperator* getProgramOperator() override { return programOperator.get(); }
    bool loadProgram_(const juce::ValueTree& tree, int version);

    // The whole state as the framework's binary XML block ("PluginState").
    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    // The "Global" tree of the ten global parameters, and applying one.
    juce::ValueTree getState_(const juce::String& type) const;
    void setGlobalState_(const juce::ValueTree& tree);
    juce::ValueTree getProgramState_() const;
    void setProgramState_(const juce::ValueTree& tree);

    // Host to DSP.
    void parameterChanged(const juce::String& parameterID, float newValue) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged(juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged(juce::ValueTree&) override {}
    void valueTreeRedirected(juce::ValueTree&) override {}
    void changeListenerCallback(juce::ChangeBroadcaster*) override {}

    // The samples of an impulse-response file: the first channel, at most
    // the 2048 frames the cabinet uses; none when the file is not a readable
    // regular audio file at 48 kHz with at least one channel.
    static std::optional<std::vector<float>> getIrData(const juce::File& file);
    // The same with the reason when the file cannot be used.
    static ImpulseResponseReader::Result readIrFile(const juce::File& file);

    // Level 0..127 (64 = 0 dB, steps of 24/63 dB) to a linear gain.
    static float levelToGain(float level) noexcept;

    bool setProgramValue_(unsigned index, float normalisedValue);
    // The same for a MIDI controller on the audio thread, with the parameter
    // already resolved: nothing is looked up or allocated.
    bool setProgramValueFromController_(unsigned index, const juce::RangedAudioParameter& parameter,
                                        float normalisedValue);
    float getProgramValue_(unsigned index) const;
    bool syncAllProgramParameters_();
    void requestSynchronisation() noexcept { syncRequested.exchange(true); }

    // An editor on screen can look for requests at each frame of its window
    // instead of the rest ticks (message thread): the timer then stops at
    // rest, and lookForRequests() brings it back when a request comes.
    void setRestTicksFromEditor(bool fromEditor);
    void lookForRequests();

    const ProcessorPaths& getPaths() const noexcept { return paths; }

    // The context-menu action a page gives a knob: shows the learn menu for
    // program index `index` at the mouse.
    static std::function<void()> makeMidiLearnFunction(MidiCCProcessor& midiCC, int index, juce::Component* target);

    // The view scalings (percent) the editor offers.
    std::vector<int> retrieveViewScalingList() const;

    // Members the user interface and the other parts reach directly.
    const bool isStandalone;
    std::unique_ptr<quillon_plugin::DspProcessor> dspProcessor;
    std::unique_ptr<juce::UndoManager> undoManager;
    std::unique_ptr<quillon_plugin::ApvtsManager> apvtsManager;
    // Every gesture on a parameter of the three trees is one undo step;
    // controls that write without a gesture call record().
    std::unique_ptr<ParameterUndoRecorder> undoRecorder;
    // Declared after the trees it resolves its parameters in, so that it is
    // destroyed (and writes its map file) before them.
    std::unique_ptr<MidiCCProcessor> midiCCProcessor;
    juce::ValueTree editorState{ "quillon_plugin_suite_100_editor" };
    juce::ValueTree temporaryState{ "quillon_plugin_suite_100_temporary" };
    std::shared_ptr<SkinManager> skinManager;
    // What the user should hear about files that could not be used.
    UserNotices notices;
    std::vector<std::atomic<float>> inputPeakLevels;
    std::vector<std::atomic<float>> outputPeakLevels;

    // Audio-path values the message thread sets (read once per block).
    std::atomic<float> inputGainTarget{ 1.0f };
    std::atomic<float> outputGainTarget{ 1.0f };
    std::atomic<float> outputFadeTarget{ 1.0f };
    std::atomic<int> programChangeRequest{ -1 };

    // For tests: the values the audio path reached.
    float getOutputFadeGain() const noexcept { return outputFadeGain; }
    // Longest wait of a program load for the output fade to reach silence.
    static constexpr int kFadeWaitMs = 100;
    float getOutputFadeCoefficient() const noexcept { return outputFadeCoefficient; }
    const CFsConverterWrapper* getConverter() const noexcept { return fsConverter.get(); }
    bool isDirty(unsigned index) const noexcept;

protected:
    // Called for each segment of a 96 kHz block between MIDI events, and for
    // each event at its place; tests observe the split through these.
    virtual void processSegment_(int start, int frames);
    virtual void applyMidiEvent_(const juce::MidiMessageMetadata& event);

private:
    class UndoClearTimer : public juce::Timer
    {
    public:
        explicit UndoClearTimer(PluginProcessor& p) : owner(p) {}
        void timerCallback() override;

    private:
        PluginProcessor& owner;
    };

    void registerParameters_(unsigned count, bool program);
    void resetFsConverter();
    void setDirty_(unsigned index) noexcept;
    bool takeDirty_(unsigned index) noexcept;
    void applyProgramChangeRequest_();
    void loadPreferences_();
    void loadGlobalPreferences_();
    // A stored view scaling when it is one of retrieveViewScalingList().
    std::optional<int> usableViewScaling_(const juce::var& stored) const;
    void writePreferences_();
    // Loads the user impulse response a program names (silence and a notice
    // when the file cannot be used).
    void applyUserIrPath_(const juce::String& path);
    // The parts of the saved state that belong to the program operator and the
    // MIDI controller assignments.
    juce::ValueTree programOperatorState_();
    void restoreProgramOperator_(const juce::ValueTree& tree);
    std::unique_ptr<juce::XmlElement> controlChangeAssignXml_() const;
    void restoreControlChangeAssign_(const juce::XmlElement& xml);
    static bool applyParameterTree_(const juce::ValueTree& tree, juce::AudioProcessorValueTreeState& pathTree,
                                    const std::function<juce::RangedAudioParameter*(const juce::String&)>& find);

    ProcessorPaths paths;
    // Whether "screen.xml" and "global.xml" may be written at exit: they were
    // read, were absent, or were copied aside first.
    bool screenFileWritable = true;
    bool globalFileWritable = true;
    // Parameters whose value the last program load could not use.
    juce::StringArray unusableValues;
    int dspInputChannels = 2;
    int dspOutputChannels = 2;
    std::vector<const float*> dspInputPointers;
    std::vector<float*> dspOutputPointers;
    std::atomic<bool> syncRequested{ false };
    // The timer's period while requests come (ms), its period at rest, and
    // the ticks without a request before it rests.
    static constexpr int kTimerPeriodMs = 6;
    static constexpr int kRestTimerPeriodMs = 30;
    static constexpr int kQuietTicksBeforeRest = 1000 / kTimerPeriodMs;
    int quietTimerTicks = 0; // message thread
    bool restTicksFromEditor = false; // message thread
    TryOnlyLock syncMutex;
    std::array<std::atomic<std::uint64_t>, 8> dirtyProgramParameters{};
    float hostSampleRate = 44100.0f;
    juce::AudioBuffer<float> scratchBuffer;
    std::unique_ptr<CFsConverterWrapper> fsConverter;
    int cachedInputChannels = 0;
    int cachedOutputChannels = 0;
    int currentProgramIndex = 0;
    TryOnlyLock parameterChangeMutex;
    std::unordered_map<juce::String, unsigned> programParameterIndices;
    std::unordered_map<juce::String, unsigned> globalParameterIndices;
    float inputGain = 1.0f;
    float outputGain = 1.0f;
    float outputFadeCoefficient = 0.66168201f;
    float outputFadeGain = 1.0f;
    std::atomic<float> publishedFadeGain{ 1.0f }; // the fade gain the audio path reached
    std::atomic<bool> audioRunning{ false };
    std::unique_ptr<ProgramFile> defaultProgram;
    std::unique_ptr<ProgramOperator> programOperator;
    UndoClearTimer undoClearTimer{ *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginProcessor)
};

} // namespace plumo::juce_plugin_template
