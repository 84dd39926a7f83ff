#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include "app/DeviceWatchdog.h"
#include "app/SingleInstance.h"

#include <memory>

// The window classes of JUCE's standalone wrapper expect the modules above.
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include "app/StateAutosave.h"

// The desktop application: names and versions itself, keeps the processor
// state and device setup in its settings file and owns the one main window.
class StandaloneFilterApp : public juce::JUCEApplication, private juce::Timer, private juce::ChangeListener
{
public:
    StandaloneFilterApp();

    const juce::String getApplicationName() override { return appName; }
    const juce::String getApplicationVersion() override { return "1.3.2"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise(const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String&) override {}
    void systemRequestedQuit() override;

    virtual juce::StandaloneFilterWindow* createWindow();

    // The options of the settings files; the folder is "Quillon" in the
    // user's configuration folder.
    static juce::PropertiesFile::Options settingsOptions(const juce::String& name);

    // The audio device and its status (null before the window exists and in
    // a start that found another one running).
    DeviceWatchdog* getDeviceWatchdog() const noexcept { return deviceWatchdog.get(); }

private:
    // Acts on a quit signal and on requests of later starts to show the window.
    void takeRequests();
    // Only where the quit signal's pipe could not be made.
    void timerCallback() override { takeRequests(); }
    void changeListenerCallback(juce::ChangeBroadcaster*) override;
    void showDeviceStatus();

    juce::ApplicationProperties appProperties;
    std::unique_ptr<SingleInstance> instance;
    bool anotherInstanceRuns = false;
    bool quitWatched = false;
    int showWatched = -1;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<DeviceWatchdog> deviceWatchdog;
    std::unique_ptr<StateAutosave> autosave;
    const juce::String appName{ "Quillon Plugin Suite" };
};
