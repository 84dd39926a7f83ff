#pragma once

#include "ui/editor/Commands.h"
#include "ui/editor/PluginEditorGlue.h"
#include "ui/foundation/PluginMainComponent.h"
#include "ui/settings/SettingsComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

namespace plumo::ui {
class PlumoLookAndFeel;
}

namespace plumo::juce_plugin_template {

class PluginProcessor;
class MidiCCProcessorClient;

// The processor's editor: installs the product look, selects the skin
// package, offers the application commands with their shortcut keys, and
// shows the main component scaled as a whole to the chosen view size.
class PluginEditor : public juce::AudioProcessorEditor,
                     public juce::ApplicationCommandTarget,
                     public juce::ValueTree::Listener,
                     public juce::AsyncUpdater,
                     private juce::FocusChangeListener
{
public:
    PluginEditor(PluginProcessor& processor, bool standalone);

private:
    // The platform gives the focus to the top-level window when it is shown,
    // possibly after the editor took it: hand it back, so the shortcut keys work
    // before any click.
    void globalFocusChanged(juce::Component* focusedComponent) override;

public:
    ~PluginEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged(juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged(juce::ValueTree&) override {}
    void valueTreeRedirected(juce::ValueTree&) override {}

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& info) override;
    bool perform(const InvocationInfo& invocation) override;

    void handleAsyncUpdate() override;

    PluginMainComponent* getMainComponent() const noexcept { return mainComponent.get(); }
    juce::ApplicationCommandManager& getCommandManager() noexcept { return *commandManager; }
    PluginEditorGlue& getGlue() noexcept { return *glue; }

    // The check for a newer version. The starter gets the function to call,
    // on the message thread, with the result, and returns the thread that
    // runs the check (the editor signals it to exit and deletes it, so its
    // destructor must stop it without waiting on the network). Process-wide;
    // an empty starter checks nothing; the application installs the feed's.
    using VersionCheckResult = std::function<void(bool updateAvailable, const juce::String& url)>;
    using VersionCheckStarter = std::function<std::unique_ptr<juce::Thread>(VersionCheckResult)>;
    static void setVersionCheckStarter(VersionCheckStarter starter);

    // Finds the devices the audio and MIDI settings edit: by default those of
    // the standalone window that holds the processor (none outside it). An
    // empty finder restores the default.
    using AudioSettingsFinder = std::function<std::optional<SettingsComponent::Target>(juce::AudioProcessor&)>;
    static void setAudioSettingsFinder(AudioSettingsFinder finder);

    // The open "Audio/MIDI Settings" window, if any.
    juce::DialogWindow* getAudioSettingsDialog() const noexcept { return audioSettingsDialog.getComponent(); }

private:
    void showAudioSettingsDialog_();
    void applyViewScaling_();

    PluginProcessor& pluginProcessor;
    juce::ValueTree editorState;
    std::unique_ptr<juce::ApplicationCommandManager> commandManager;
    std::unique_ptr<MidiCCProcessorClient> midiCCProcessorClient;
    std::unique_ptr<StandaloneMenuBarModel> menuBarModel;
    std::unique_ptr<PluginEditorGlue> glue;
    std::unique_ptr<PluginMainComponent> mainComponent;
    juce::CachedValue<int> viewScaling;
    juce::Colour backgroundColour{ 0xff333333 };
    std::unique_ptr<plumo::ui::PlumoLookAndFeel> lookAndFeel;
    juce::WeakReference<juce::LookAndFeel> previousDefaultLookAndFeel;
    std::unique_ptr<juce::Thread> versionChecker;
    juce::Component::SafePointer<juce::DialogWindow> audioSettingsDialog;
    // The standalone window that also passes its keys to the commands.
    juce::Component::SafePointer<juce::Component> keyWindow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PluginEditor)
};

} // namespace plumo::juce_plugin_template
