#pragma once

#include "presets/BrowserDatasource.h"
#include "presets/DirectoryWatcher.h"
#include "presets/PresetFolders.h"
#include "presets/Program.h"
#include "processor/IProgramIO.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace plumo::juce_plugin_template {

// The one owner of the current program: owns the preset library, loads
// presets into the processor by file, by library number, from a record or by
// MIDI program change, and tells its listeners about every change.
// Message thread only.
class ProgramOperator : public IProgramIO::Listener,
                        public DirectoryWatcher::Listener,
                        public juce::AsyncUpdater
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onCurrentProgramSaved() {}
        virtual void onCurrentProgramLoaded() {}
        virtual void onCurrentProgramModified() {}
        virtual void onBrowserDataSourceReloaded() {}
        virtual void onBrowserDataSourceChanged() {}
        virtual void onFilterStateChanged() {}
    };

    // Shows a warning to the user: title and message, both untranslated.
    using AlertPresenter = std::function<void(const juce::String& title, const juce::String& message)>;

    static const juce::Identifier stateTreeType;
    static const juce::Identifier propertyLastLoadedProgramPath;

    ProgramOperator(IProgramIO& programIO, PresetFolders folders = PresetFolders::standard());
    ~ProgramOperator() override;

    // The owner's first load: library entry 0 when there is one, else the
    // initial program.
    void loadStartupProgram();

    void loadToCurrentProgram(const juce::File& file);
    void loadToCurrentProgram(int number);
    void loadToCurrentProgram(const Program& program);

    void processMidiProgramChangeMessageOnMainThread(int programChange);
    void updateCurrentProgramCache();
    void presentProgramLoadErrorAlert();
    bool checkEditableProgram(int number) const;

    const Program& getCurrentProgram() const { return *currentProgram; }
    int getCurrentSoundIndex() const { return currentSoundIndex; }
    SoundDatasource& getDatasource() { return *library; }
    BrowserDatasource& getBrowserDatasource() { return *library; }
    const Program& getInitProgram() const { return *initProgram; }
    juce::ValueTree& getStateTree() { return stateTree; }
    const ProgramFile* getCurrentProgramCache() const { return currentProgramCache.get(); }
    int getFilterState() const { return filterState; }
    void setFilterState(int state) { filterState = state; }

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }
    void callListeners(void (Listener::*callback)());

    // Replaces the message box (tests record instead of showing a window).
    void setAlertPresenter(AlertPresenter presenter) { alertPresenter = std::move(presenter); }

    // IProgramIO::Listener
    void onSetProgram() override;
    void onProgramValueChanged() override;
    // DirectoryWatcher::Listener
    void onDirectoryChanged(juce::File directory) override;
    // juce::AsyncUpdater
    void handleAsyncUpdate() override;

private:
    std::unique_ptr<ProgramFile> readProgramFile_(const juce::File& file) const;
    // Makes candidate the current program when the processor takes it; on a
    // refusal the current program stays as it was and the error is shown.
    bool applyProgram_(const Program& candidate);

    IProgramIO& programIO;
    std::unique_ptr<BrowserDatasource> library;
    std::unique_ptr<Program> currentProgram;
    std::unique_ptr<DirectoryWatcher> directoryWatcher;
    juce::ListenerList<Listener> listeners;
    int filterState = SoundDatasource::allCategories;
    juce::ValueTree stateTree;
    std::unique_ptr<Program> initProgram;
    juce::WeakReference<juce::Component> openModalDialog;
    std::unique_ptr<juce::FileChooser> fileChooser;
    std::unique_ptr<ProgramFile> currentProgramCache;
    int currentSoundIndex = -1;
    AlertPresenter alertPresenter;

    JUCE_DECLARE_NON_COPYABLE(ProgramOperator)
};

} // namespace plumo::juce_plugin_template
