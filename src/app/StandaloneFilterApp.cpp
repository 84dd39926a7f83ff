#include "app/StandaloneFilterApp.h"

#include <atomic>
#include <csignal>

namespace {

// Set by SIGINT, SIGTERM or SIGHUP (Ctrl-C, log-out); the application's timer
// turns it into an orderly quit on the message thread, so the state is saved.
std::atomic<bool> gQuitSignalled{ false };

extern "C" void onQuitSignal(int) { gQuitSignalled.store(true); }

} // namespace

juce::PropertiesFile::Options StandaloneFilterApp::settingsOptions(const juce::String& name)
{
    juce::PropertiesFile::Options options;
    options.applicationName = name;
    options.filenameSuffix = ".settings";
#if JUCE_LINUX || JUCE_BSD
    // JUCE's Linux default is a folder in the home folder itself; keep the
    // settings with the other configuration files.
    options.folderName = ".config/Quillon";
#else
    options.folderName = "Quillon";
#endif
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    return options;
}

StandaloneFilterApp::StandaloneFilterApp() { appProperties.setStorageParameters(settingsOptions(appName)); }

void StandaloneFilterApp::initialise(const juce::String&)
{
    std::signal(SIGINT, onQuitSignal);
    std::signal(SIGTERM, onQuitSignal);
    std::signal(SIGHUP, onQuitSignal);
    mainWindow.reset(createWindow());
    mainWindow->setVisible(true);
    startTimer(100);
}

juce::StandaloneFilterWindow* StandaloneFilterApp::createWindow()
{
    auto* window = new juce::StandaloneFilterWindow(
        appName, juce::Colour(0xff000000), appProperties.getUserSettings(), false, juce::String(), nullptr,
        juce::Array<juce::StandalonePluginHolder::PluginInOuts>(), false);
    window->setTitleBarButtonsRequired(juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton,
                                       false);
    return window;
}

void StandaloneFilterApp::timerCallback()
{
    if (gQuitSignalled.exchange(false))
        systemRequestedQuit();
}

void StandaloneFilterApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->savePluginState();

    auto* modal = juce::ModalComponentManager::getInstance();
    const int count = modal->getNumModalComponents();
    if (count > 0)
    {
        // Close the dialogs, the one opened first first, and try again shortly.
        for (int i = count; --i >= 0;)
            if (auto* c = modal->getModalComponent(i))
                c->exitModalState(0);
        juce::Timer::callAfterDelay(100, [] {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
        return;
    }
    quit();
}

void StandaloneFilterApp::shutdown()
{
    stopTimer();
    mainWindow = nullptr;
    if (auto* user = appProperties.getUserSettings(); user != nullptr && user->saveIfNeeded())
        if (auto* common = appProperties.getCommonSettings(false))
            common->saveIfNeeded();
}

juce::JUCEApplicationBase* juce_CreateApplication() { return new StandaloneFilterApp(); }
