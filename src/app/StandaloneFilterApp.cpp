#include "app/StandaloneFilterApp.h"

#include "app/VersionChecker.h"
#include "io/SettingsFileCheck.h"
#include "ui/editor/PluginEditor.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Set by SIGINT, SIGTERM or SIGHUP (Ctrl-C, log-out), which also write a byte
// into a pipe the message loop watches; the application turns it into an
// orderly quit on the message thread, so the state is saved.
std::atomic<bool> gQuitSignalled{ false };
int gQuitPipe[2] = { -1, -1 };

extern "C" void onQuitSignal(int)
{
    const int savedErrno = errno;
    gQuitSignalled.store(true);
    if (gQuitPipe[1] >= 0)
    {
        const char wake = 'q';
        [[maybe_unused]] const auto written = ::write(gQuitPipe[1], &wake, 1);
    }
    errno = savedErrno;
}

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
    // A second start shows the running window and leaves: no second engine,
    // and the settings are written by one process only.
    instance = std::make_unique<SingleInstance>(settingsOptions(appName).getDefaultFile());
    if (!instance->acquire())
    {
        anotherInstanceRuns = true;
        const bool told = instance->askRunningInstanceToShow();
        juce::Logger::writeToLog(appName + " is already running" +
                                 (told ? "; its window was brought to the front." : "."));
        quit();
        return;
    }

    DeviceWatchdog::quietenJackMessages();
    if (gQuitPipe[0] < 0 && ::pipe2(gQuitPipe, O_NONBLOCK | O_CLOEXEC) != 0)
        gQuitPipe[0] = gQuitPipe[1] = -1;
    std::signal(SIGINT, onQuitSignal);
    std::signal(SIGTERM, onQuitSignal);
    std::signal(SIGHUP, onQuitSignal);

    // The framework reads the settings file when the window asks for it: only
    // a file the outside-XML reader accepts may reach the framework's parser.
    using plumo::juce_plugin_template::SettingsFileCheck;
    auto options = settingsOptions(appName);
    if (SettingsFileCheck::check(options.getDefaultFile()) == SettingsFileCheck::Outcome::inTheWay)
    {
        options.filenameSuffix = ".settings.unused";
        options.doNotSave = true;
        appProperties.setStorageParameters(options);
    }
    // The editor asks the version feed once when it opens; a build without a
    // feed makes no request.
    plumo::juce_plugin_template::PluginEditor::setVersionCheckStarter(
        [](plumo::juce_plugin_template::PluginEditor::VersionCheckResult done) -> std::unique_ptr<juce::Thread> {
            return plumo::juce_plugin_template::makeVersionCheck(std::move(done));
        });
    mainWindow.reset(createWindow());
    mainWindow->setVisible(true);
    deviceWatchdog =
        std::make_unique<DeviceWatchdog>(mainWindow->getDeviceManager(), &mainWindow->pluginHolder->player);
    deviceWatchdog->addChangeListener(this);
    showDeviceStatus();
    if (auto* settings = appProperties.getUserSettings())
        autosave = std::make_unique<StateAutosave>(
            [this]() -> juce::AudioProcessor* {
                auto* holder = mainWindow != nullptr ? mainWindow->pluginHolder.get() : nullptr;
                return holder != nullptr ? holder->processor.get() : nullptr;
            },
            *settings);

    // Quit signals and requests from later starts wake the message loop
    // through their descriptors; nothing polls while neither comes.
    if (gQuitPipe[0] >= 0)
    {
        juce::LinuxEventLoop::registerFdCallback(gQuitPipe[0], [this](int fd) {
            char drained[16];
            while (::read(fd, drained, sizeof(drained)) > 0)
            {
            }
            takeRequests();
        });
        quitWatched = true;
    }
    if (const int fd = instance->getShowRequestHandle(); fd >= 0)
    {
        juce::LinuxEventLoop::registerFdCallback(fd, [this](int) { takeRequests(); });
        showWatched = fd;
    }
    if (!quitWatched)
        startTimer(100);
}

void StandaloneFilterApp::changeListenerCallback(juce::ChangeBroadcaster*) { showDeviceStatus(); }

void StandaloneFilterApp::showDeviceStatus()
{
    if (deviceWatchdog == nullptr || mainWindow == nullptr)
        return;
    const auto& status = deviceWatchdog->getStatus();
    const auto headline = status.headline();
    mainWindow->setName(headline.isEmpty() ? appName : appName + " - " + headline);
    juce::Logger::writeToLog(status.describe());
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

void StandaloneFilterApp::takeRequests()
{
    if (gQuitSignalled.exchange(false))
        systemRequestedQuit();
    if (instance != nullptr && instance->takeShowRequest() && mainWindow != nullptr)
    {
        mainWindow->setMinimised(false);
        mainWindow->setVisible(true);
        mainWindow->toFront(true);
        juce::Logger::writeToLog("Another start of " + appName + ": this window was brought to the front.");
    }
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
    if (anotherInstanceRuns)
        return;
    if (quitWatched)
        juce::LinuxEventLoop::unregisterFdCallback(gQuitPipe[0]);
    if (showWatched >= 0)
        juce::LinuxEventLoop::unregisterFdCallback(showWatched);
    quitWatched = false;
    showWatched = -1;
    autosave = nullptr;
    deviceWatchdog = nullptr;
    mainWindow = nullptr;
    plumo::juce_plugin_template::PluginEditor::setVersionCheckStarter(nullptr);
    if (auto* user = appProperties.getUserSettings(); user != nullptr && user->saveIfNeeded())
        if (auto* common = appProperties.getCommonSettings(false))
            common->saveIfNeeded();
}

juce::JUCEApplicationBase* juce_CreateApplication() { return new StandaloneFilterApp(); }
