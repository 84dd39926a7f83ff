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
    // Shows a warning through the alert presenter.
    void showAlert(const juce::String& title, const juce::String& message) const
    {
        if (alertPresenter)
            alertPresenter(title, message);
    }

    // ---- Preset file commands: save, delete, edit and rename ----------------

    // One box the file commands show; texts are ready to show (translated).
    struct CommandBox
    {
        juce::MessageBoxIconType icon = juce::MessageBoxIconType::WarningIcon;
        juce::String title;
        juce::String message;
        // Buttons of the framework's own alert window; with no button text the
        // platform's box is shown with its own buttons.
        juce::String okButton;
        juce::String cancelButton;
    };
    using MessagePresenter = std::function<void(const CommandBox& box)>;
    using ConfirmPresenter = std::function<void(const CommandBox& box, std::function<void(bool confirmed)> onAnswer)>;
    // Asks where to save, starting at proposed; onClosed gets the chosen file,
    // or an empty one when the user cancelled.
    using SaveFileChooser = std::function<void(const juce::File& proposed,
                                               std::function<void(const juce::File& chosen)> onClosed)>;

    // Saves the current program under a file the user picks; onDone runs once
    // the dialog is closed, whatever the outcome.
    void openSaveDialog(std::function<void()> onDone);
    // Asks, then deletes the file of library entry number from the user's bank.
    void openDeleteDialog(int number);
    // Rewrites the texts of the entry that edited.path names and renames its
    // file to edited.name; onDone runs after a successful edit only.
    void editProgram(const SoundInfo& edited, std::function<void()> onDone);

    // The file the save dialog starts at: the current program's own file when it
    // lies in the user's presets, else its name in the user's "User" bank.
    juce::File getProposedSaveFile() const;

    // The modal dialog window launched for this operator; closed with it.
    void setOpenModalDialog(juce::Component* dialog) { openModalDialog = dialog; }

    // Replace the windows of the file commands (tests answer them directly).
    void setMessagePresenter(MessagePresenter presenter) { messagePresenter = std::move(presenter); }
    void setConfirmPresenter(ConfirmPresenter presenter) { confirmPresenter = std::move(presenter); }
    void setSaveFileChooser(SaveFileChooser chooser) { saveFileChooser = std::move(chooser); }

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
    // Tells the user which values of the program just loaded were replaced
    // by their defaults, if any.
    void presentUnusableValues_();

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

    // ---- Preset file commands ----------------------------------------------
    void launchSaveFileChooser_(const juce::File& proposed, std::function<void(const juce::File&)> onClosed);
    void saveToChosenFile_(const juce::File& chosen, const std::function<void()>& onDone);
    void saveToFile_(const juce::File& target, const std::function<void()>& onDone);
    void deleteProgramFile_(const SoundInfo& entry);
    void rewriteProgramFile_(const SoundInfo& edited, const juce::File& oldFile, const juce::File& newFile,
                             const std::function<void()>& onDone);
    void followRenamedCurrentProgram_(const SoundInfo& edited, const juce::File& newFile);
    void presentEditFailure_(const juce::String& name, const juce::String& reason = {});
    void presentSaveRefusal_(const juce::File& target, const juce::String& reason);
    static void showCommandBox_(const CommandBox& box);
    static void askCommandBox_(const CommandBox& box, std::function<void(bool)> onAnswer);

    MessagePresenter messagePresenter = &ProgramOperator::showCommandBox_;
    ConfirmPresenter confirmPresenter = &ProgramOperator::askCommandBox_;
    SaveFileChooser saveFileChooser = [this](const juce::File& proposed,
                                             std::function<void(const juce::File&)> onClosed) {
        launchSaveFileChooser_(proposed, std::move(onClosed));
    };

    JUCE_DECLARE_WEAK_REFERENCEABLE(ProgramOperator)
    JUCE_DECLARE_NON_COPYABLE(ProgramOperator)
};

} // namespace plumo::juce_plugin_template
