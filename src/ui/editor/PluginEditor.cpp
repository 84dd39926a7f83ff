/*
 * Builds the editor around the main component, keeps its size in step with the view scaling in the
 * editor state, and turns shortcut keys into commands. The constructor creates look, commands,
 * MIDI CC client and main component in that order, since later parts use earlier ones. A scaling
 * change travels from the tree callback through an async update to applyViewScaling_, whose
 * setSize leads to resized, where the glue gets its transform. Two process-wide hooks can supply
 * the version check and the devices to edit.
 */
#include "ui/editor/PluginEditor.h"

#include "processor/PluginProcessor.h"
#include "processor/PropertyIdentifier.h"
#include "ui/editor/Dialogs.h"
#include "ui/editor/MainEditor.h"
#include "ui/foundation/FontProvider.h"
#include "ui/foundation/MidiCCProcessorClient.h"
#include "ui/foundation/PlumoLookAndFeel.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace plumo::juce_plugin_template {

namespace {

// A function-local static is built on first use, so a starter can be installed however early. It
// begins empty, and the constructor then runs no check.
PluginEditor::VersionCheckStarter& versionCheckStarter()
{
    static PluginEditor::VersionCheckStarter starter;
    return starter;
}

// Empty until set; showAudioSettingsDialog_ then falls back to the standalone window.
PluginEditor::AudioSettingsFinder& audioSettingsFinder()
{
    static PluginEditor::AudioSettingsFinder finder;
    return finder;
}

// The standalone window whose holder holds this processor, if any.
juce::StandaloneFilterWindow* findStandaloneWindow(juce::AudioProcessor& processor)
{
    // The holder is tested first because getAudioProcessor reads through it. Comparing addresses
    // picks the window of this very processor.
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* window = dynamic_cast<juce::StandaloneFilterWindow*>(juce::TopLevelWindow::getTopLevelWindow(i)))
            if (window->pluginHolder != nullptr && window->getAudioProcessor() == &processor)
                return window;
    return nullptr;
}

} // namespace

// Read once in each editor's constructor, so a new starter affects only editors created later.
void PluginEditor::setVersionCheckStarter(VersionCheckStarter starter) { versionCheckStarter() = std::move(starter); }

// Read each time the settings are requested, so it also applies to editors already open.
void PluginEditor::setAudioSettingsFinder(AudioSettingsFinder finder) { audioSettingsFinder() = std::move(finder); }

PluginEditor::PluginEditor(PluginProcessor& p, bool standalone)
    : juce::AudioProcessorEditor(p), pluginProcessor(p), editorState(p.editorState),
      lookAndFeel(std::make_unique<plumo::ui::PlumoLookAndFeel>())
{
    // The product look for the editor and for every window or box opened
    // outside it; the previous default comes back when the editor goes.
    previousDefaultLookAndFeel = &juce::Desktop::getInstance().getDefaultLookAndFeel();
    juce::Desktop::getInstance().setDefaultLookAndFeel(lookAndFeel.get());
    setLookAndFeel(lookAndFeel.get());

    if (p.skinManager != nullptr)
        p.skinManager->changeSkinPackage("Default");

    // Holds because paint fills the whole area; an opaque component that left gaps would show
    // stale pixels.
    setOpaque(true);

    editorState.addListener(this);
    // A missing property reads as 0, and applyViewScaling_ uses scale 1 for a value the processor
    // does not list. The null undo manager keeps writes through this value out of the undo
    // history.
    viewScaling.referTo(editorState, PropertyIdentifier::ViewScaling, nullptr, 0);

    commandManager = std::make_unique<juce::ApplicationCommandManager>();
    // Calls back into getAllCommands and getCommandInfo, which also fills the key mappings with
    // the default keys.
    commandManager->registerAllCommandsForTarget(this);
    commandManager->setFirstCommandTarget(this);
    addKeyListener(commandManager->getKeyMappings());
    // Clicks anywhere in the window hand the keyboard focus up to the editor,
    // so the shortcut keys work whatever was clicked.
    setWantsKeyboardFocus(true);

    if (standalone)
    {
        if (auto* window = findStandaloneWindow(p))
        {
            window->setUsingNativeTitleBar(true);
            window->setIcon(quillon_plugin::ui::applicationIcon());
            // The window itself holds the focus when the platform gives it
            // (before any click inside): its keys reach the commands too.
            window->addKeyListener(commandManager->getKeyMappings());
            // A SafePointer, so the destructor can tell whether the window went first.
            keyWindow = window;
#if JUCE_MAC
            menuBarModel = std::make_unique<StandaloneMenuBarModel>(*commandManager);
            menuBarModel->setApplicationCommandManagerToWatch(commandManager.get());
            juce::MenuBarModel::setMacMainMenu(menuBarModel.get());
#endif
        }
    }

    // Must exist before the main component, which keeps a reference to it.
    midiCCProcessorClient = std::make_unique<MidiCCProcessorClient>(*p.midiCCProcessor);

    glue = std::make_unique<PluginEditorGlue>();
    addAndMakeVisible(*glue);

    // Held by its concrete type first, because onAudioSettingsRequested is a member of MainEditor
    // and mainComponent is only a pointer to the base.
    auto main = std::make_unique<quillon_plugin::ui::MainEditor>(p, *midiCCProcessorClient, standalone);
    main->onAudioSettingsRequested = [safe = juce::Component::SafePointer<PluginEditor>(this)] {
        if (safe != nullptr)
            safe->showAudioSettingsDialog_();
    };
    mainComponent = std::move(main);
    glue->addAndMakeVisible(*mainComponent);

    lookAndFeel->mainComponent = mainComponent.get();

    if (auto& starter = versionCheckStarter())
    {
        versionChecker = starter([safe = juce::Component::SafePointer<PluginEditor>(this)](
                                     bool available, const juce::String& url) {
            if (safe != nullptr && safe->mainComponent != nullptr)
                safe->mainComponent->setUpdateAvailable(available, url);
        });
        // The editor starts the thread, so the starter should return it not yet running; null
        // means no check.
        if (versionChecker != nullptr)
            versionChecker->startThread();
    }

    setResizable(false, false);
    // Comes after glue and main component are in place, as resized does nothing without them.
    applyViewScaling_();

    juce::Desktop::getInstance().addFocusChangeListener(this);
    // Once the window shows, the keys go to the editor (the window would keep
    // them otherwise, and the shortcuts would wait for a first click).
    juce::MessageManager::callAsync([safe = juce::Component::SafePointer<PluginEditor>(this)] {
        // The true argument counts children too, so a child that already has the focus keeps it.
        if (safe != nullptr && safe->isShowing() && !safe->hasKeyboardFocus(true))
            safe->grabKeyboardFocus();
    });
}

void PluginEditor::globalFocusChanged(juce::Component* focused)
{
    // Reacts only when the top-level window itself has the focus. The grab causes another
    // notification, but for the editor or a child, so it does not repeat.
    if (focused != nullptr && focused != this && focused == getTopLevelComponent() && isShowing())
        grabKeyboardFocus();
}

// The order matters: callbacks stop first, then go the users of the command manager, and only then
// the objects they referred to.
PluginEditor::~PluginEditor()
{
    juce::Desktop::getInstance().removeFocusChangeListener(this);
    setLookAndFeel(nullptr);
    editorState.removeListener(this);
    juce::PopupMenu::dismissAllActiveMenus();

    auto& modal = *juce::ModalComponentManager::getInstance();
    // Counts down so that a component leaving the list does not shift those still to be visited.
    for (int i = modal.getNumModalComponents(); --i >= 0;)
        if (auto* c = modal.getModalComponent(i))
            c->exitModalState(0);

    // The window holds a plain pointer to mappings owned by commandManager, so this must precede
    // its deletion.
    if (keyWindow != nullptr)
        keyWindow->removeKeyListener(commandManager->getKeyMappings());

    if (menuBarModel != nullptr)
    {
#if JUCE_MAC
        if (findStandaloneWindow(pluginProcessor) != nullptr)
            juce::MenuBarModel::setMacMainMenu(nullptr);
#endif
        menuBarModel = nullptr;
    }
    commandManager->clearCommands();

    FontProvider::release();

    // The settings window edits the holder's devices, which may go right after
    // the editor: it goes now, not after the modal loop's next turn.
    delete audioSettingsDialog.getComponent();

    // The check's own destructor stops it (a request under way is cancelled,
    // not waited for); an answer it still posts finds no editor.
    if (versionChecker != nullptr)
        versionChecker->signalThreadShouldExit();
    versionChecker = nullptr;

    // The desktop must not keep a default look that is about to be deleted.
    auto& desktop = juce::Desktop::getInstance();
    // Skipped if something else, such as a later editor, has since installed its own default. If
    // the previous look is gone, the weak reference gives null and JUCE returns to its built-in
    // one.
    if (&desktop.getDefaultLookAndFeel() == lookAndFeel.get())
        desktop.setDefaultLookAndFeel(previousDefaultLookAndFeel.get());
    lookAndFeel->mainComponent = nullptr;
    // Goes before the glue that is its parent, the look it is drawn with and the MIDI CC client it
    // refers to.
    mainComponent = nullptr;
    glue = nullptr;
    lookAndFeel = nullptr;
    midiCCProcessorClient = nullptr;
    commandManager = nullptr;
}

void PluginEditor::paint(juce::Graphics& g) { g.fillAll(backgroundColour); }

void PluginEditor::resized()
{
    // Both are null during part of construction and destruction.
    if (glue == nullptr || mainComponent == nullptr)
        return;
    const auto size = mainComponent->getViewSize();
    const float W = static_cast<float>(size.x);
    const float H = static_cast<float>(size.y);
    mainComponent->setBounds(0, 0, size.x, size.y);
    const float w = static_cast<float>(getWidth());
    const float h = static_cast<float>(getHeight());
    const float s = std::min(h / H, w / W);
    glue->setTransform(juce::AffineTransform::scale(s));
    // Centres the view. The transform scales the position too, so the margin is divided by s: in
    // 2048 x 867, s is 1.5, the side margin 256, and x becomes 170.
    const int x = static_cast<int>(((w - W * s) * 0.5f) / s);
    const int y = static_cast<int>(((h - H * s) * 0.5f) / s);
    glue->setBounds(x, y, size.x, size.y);
}

void PluginEditor::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    // Changes in child trees arrive here as well; comparing the trees lets only the root's own
    // property through.
    if (tree != editorState || property != PropertyIdentifier::ViewScaling)
        return;
    // The cached value has its own listener, which may not have run yet.
    viewScaling.forceUpdateOfCachedValue();
    triggerAsyncUpdate();
}

void PluginEditor::handleAsyncUpdate() { applyViewScaling_(); }

void PluginEditor::applyViewScaling_()
{
    if (mainComponent == nullptr)
        return;
    const auto allowed = pluginProcessor.retrieveViewScalingList();
    const int value = viewScaling.get();
    float scale = 1.0f;
    // The value is a percentage and the size is truncated: 125, if listed, gives 1280 x 722, since
    // 578 x 1.25 is 722.5.
    if (std::find(allowed.begin(), allowed.end(), value) != allowed.end())
        scale = static_cast<float>(value) / 100.0f;
    const auto size = mainComponent->getViewSize();
    setSize(static_cast<int>(static_cast<float>(size.x) * scale), static_cast<int>(static_cast<float>(size.y) * scale));
}

juce::ApplicationCommandTarget* PluginEditor::getNextCommandTarget() { return findFirstTargetParentComponent(); }

void PluginEditor::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    commands.addArray({ CommandIDs::System_Preferences, CommandIDs::System_About, CommandIDs::Edit_Undo,
                        CommandIDs::Edit_Redo });
}

void PluginEditor::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& info)
{
    // Already runs during registration in the constructor, so the processor needs its undoManager
    // before an editor is made.
    auto& undo = *pluginProcessor.undoManager;
    switch (commandID)
    {
    case CommandIDs::System_Preferences:
        info.setInfo(juce::translate(CommandTitles::System_Preferences), juce::translate("Show system preferences"),
                     CommandCategories::System, 0);
        // commandModifier is Cmd on macOS and Ctrl elsewhere.
        info.addDefaultKeypress(',', juce::ModifierKeys::commandModifier);
        break;
    case CommandIDs::System_About:
        info.setInfo(juce::translate(CommandTitles::System_About), juce::translate("Show about dialog"),
                     CommandCategories::System, 0);
        break;
    case CommandIDs::Edit_Undo:
        info.setInfo(juce::translate(CommandTitles::Edit_Undo), juce::translate("Undo"), CommandCategories::Edit, 0);
        // A snapshot: the state is as fresh as the last time JUCE asked for the info.
        info.setActive(undo.canUndo());
        info.addDefaultKeypress('z', juce::ModifierKeys::commandModifier);
        break;
    case CommandIDs::Edit_Redo:
        info.setInfo(juce::translate(CommandTitles::Edit_Redo), juce::translate("Redo"), CommandCategories::Edit, 0);
        info.setActive(undo.canRedo());
        info.addDefaultKeypress('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
        break;
    default:
        break;
    }
}

bool PluginEditor::perform(const InvocationInfo& invocation)
{
    switch (invocation.commandID)
    {
    case CommandIDs::System_Preferences:
        showAudioSettingsDialog_();
        return true;
    case CommandIDs::System_About:
        if (mainComponent != nullptr)
            mainComponent->presentAboutDialog();
        return true;
    case CommandIDs::Edit_Undo:
        // Reported as handled even when there was nothing to undo.
        pluginProcessor.undoManager->undo();
        return true;
    case CommandIDs::Edit_Redo:
        pluginProcessor.undoManager->redo();
        return true;
    default:
        // Lets JUCE offer the command to the next target.
        return false;
    }
}

void PluginEditor::showAudioSettingsDialog_()
{
    const auto target = [this]() -> std::optional<SettingsComponent::Target> {
        // An installed finder decides alone: if it returns nothing, the window is not tried and no
        // dialog opens.
        if (auto& finder = audioSettingsFinder())
            return finder(pluginProcessor);
        if (auto* window = findStandaloneWindow(pluginProcessor))
            return SettingsComponent::targetOf(*window->pluginHolder);
        return std::nullopt;
    }();
    // Not owned by a smart pointer: the SafePointer clears itself when the window is deleted, and
    // the destructor deletes one still open.
    if (target)
        audioSettingsDialog = SettingsComponent::launchDialog(*target);
}

} // namespace plumo::juce_plugin_template
