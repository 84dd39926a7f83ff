// Pictures of the product window for review by eye: the window at its first
// size and at the smallest and largest view sizes, the about pane, the file
// alert (with and without a reason), the amplifier and cabinet browsers and the
// audio/MIDI settings (on stand-in devices, with a device list open). The
// processor works on a temporary folder, so nothing of the user's is read or
// written.
// Usage: quillon_editor_shots <out folder> <skins folder>
#include "processor/PluginProcessor.h"
#include "processor/PropertyIdentifier.h"
#include "ui/editor/Dialogs.h"
#include "ui/editor/MainEditor.h"
#include "ui/editor/PluginEditor.h"
#include "ui/settings/SettingsComponent.h"

#include "../../tests/ui/settings/FakeAudioDevices.h"

#include "ShotSetup.h"
#include "XErrors.h"

#include <juce_gui_basics/juce_gui_basics.h>

using namespace juce;
using plumo::gallery::pump;

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    ScopedJuceInitialiser_GUI juce;
    plumo::gallery::ignoreXErrors();
    plumo::gallery::ShotFolders folders(argv[1], argv[2]);
    const auto& paths = folders.paths;

    {
        plumo::juce_plugin_template::PluginProcessor processor(paths);
        plumo::juce_plugin_template::PluginEditor editor(processor, false);
        auto& main = dynamic_cast<plumo::quillon_plugin::ui::MainEditor&>(*editor.getMainComponent());
        namespace Ids = plumo::juce_plugin_template::PropertyIdentifier;
        auto shot = [&](const char* name) {
            pump(50);
            folders.write(editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f), name);
        };
        shot("editor-window.png");
        processor.apvtsManager->getGlobalTree().getParameter("Tuner_On")->setValueNotifyingHost(1.0f);
        shot("editor-tuner.png");
        processor.apvtsManager->getGlobalTree().getParameter("Tuner_On")->setValueNotifyingHost(0.0f);
        processor.temporaryState.setProperty(Ids::PresentBrowser, true, nullptr);
        shot("editor-browser.png");
        processor.temporaryState.setProperty(Ids::PresentBrowser, false, nullptr);
        main.presentAboutDialog();
        shot("editor-about.png");
        main.dismissAboutDialog();
        processor.temporaryState.setProperty(Ids::Main_PresentDialog, true, nullptr);
        shot("editor-alert.png");
        // Dismissed as a click on the card does it.
        if (auto* dialog = main.getErrorDialog())
            if (auto* alert = dynamic_cast<plumo::quillon_plugin::ui::CommonAlert*>(dialog->getContent()))
                alert->onClick();
        // The same alert with the reason a page gave.
        processor.temporaryState.setProperty(Ids::Main_DialogMessage,
                                             "This file is invalid. The impulse-response file holds no samples.",
                                             nullptr);
        processor.temporaryState.setProperty(Ids::Main_PresentDialog, true, nullptr);
        shot("editor-alert-reason.png");
        if (auto* dialog = main.getErrorDialog())
            if (auto* alert = dynamic_cast<plumo::quillon_plugin::ui::CommonAlert*>(dialog->getContent()))
                alert->onClick();
        // The amplifier browser, the cabinet browser on a series and on the
        // user responses.
        auto* cabinetType = processor.apvtsManager->getProgramParameterByIndex(28);
        auto setCabinet = [&](int type) {
            cabinetType->setValueNotifyingHost(cabinetType->convertTo0to1((float) type));
            pump(50);
        };
        processor.temporaryState.setProperty(Ids::AmpPage_PresentAmpBrowser, true, nullptr);
        shot("editor-amp-browser.png");
        processor.temporaryState.setProperty(Ids::AmpPage_PresentAmpBrowser, false, nullptr);
        setCabinet(9);
        processor.temporaryState.setProperty(Ids::AmpPage_PresentCabinetBrowser, true, nullptr);
        shot("editor-cabinet-browser.png");
        processor.temporaryState.setProperty(Ids::AmpPage_PresentCabinetBrowser, false, nullptr);
        setCabinet(13);
        processor.temporaryState.setProperty(Ids::AmpPage_PresentCabinetBrowser, true, nullptr);
        shot("editor-user-ir.png");
        processor.temporaryState.setProperty(Ids::AmpPage_PresentCabinetBrowser, false, nullptr);
        setCabinet(9);
        for (int scaling : { 60, 160 })
        {
            processor.editorState.setProperty(Ids::ViewScaling, scaling, nullptr);
            shot(scaling == 60 ? "editor-60.png" : "editor-160.png");
        }
        {
            // The settings as the standalone window opens them, on devices that
            // need no hardware; then the output list open over it.
            AudioDeviceManager devices;
            plumo::fakeaudio::useFakeDevices(devices);
            Value muteInput(true);
            Component::SafePointer<DialogWindow> dialog(
                plumo::juce_plugin_template::SettingsComponent::launchDialog({ devices, muteInput, true, false, 2, 2 }));
            pump(100);
            if (dialog != nullptr)
            {
                folders.write(dialog->createComponentSnapshot(dialog->getLocalBounds(), true, 1.0f), "settings-dialog.png");
                ComboBox* output = nullptr;
                std::function<void(Component&)> find = [&](Component& c) {
                    if (auto* combo = dynamic_cast<ComboBox*>(&c);
                        output == nullptr && combo != nullptr && combo->getText().startsWith("USB"))
                        output = combo;
                    for (auto* child : c.getChildren())
                        find(*child);
                };
                find(*dialog);
                if (output != nullptr)
                {
                    output->showPopup();
                    pump(200);
                    auto& desktop = Desktop::getInstance();
                    auto* menu = desktop.getComponent(desktop.getNumComponents() - 1);
                    if (menu != nullptr && menu != dialog.getComponent())
                    {
                        // The list over the dialog, as the screen shows them; the
                        // picture grows only where the list reaches past the dialog.
                        const auto at = menu->getScreenPosition() - dialog->getScreenPosition();
                        Image both(Image::RGB, jmax(dialog->getWidth(), at.x + menu->getWidth()),
                                   jmax(dialog->getHeight(), at.y + menu->getHeight()), true);
                        Graphics g(both);
                        g.fillAll(Colours::black);
                        g.drawImageAt(dialog->createComponentSnapshot(dialog->getLocalBounds(), true, 1.0f), 0, 0);
                        g.drawImageAt(menu->createComponentSnapshot(menu->getLocalBounds(), true, 1.0f), at.x, at.y);
                        folders.write(both, "settings-device-list.png");
                    }
                    PopupMenu::dismissAllActiveMenus();
                    pump(50);
                }
                delete dialog.getComponent();
            }
            devices.closeAudioDevice();
        }
    }
    return folders.ok ? 0 : 1;
}
