// Pictures of the product window for review by eye: the window at its first
// size and at the smallest and largest view sizes, the about pane, the file
// alert, and the amplifier and cabinet browsers. The processor works on a temporary folder, so nothing of
// the user's is read or written.
// Usage: quillon_editor_shots <out folder> <skins folder>
#include "processor/PluginProcessor.h"
#include "processor/PropertyIdentifier.h"
#include "ui/editor/Dialogs.h"
#include "ui/editor/MainEditor.h"
#include "ui/editor/PluginEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

using namespace juce;

namespace {

bool save(const Image& image, const File& file)
{
    file.deleteFile();
    FileOutputStream out(file);
    return out.openedOk() && PNGImageFormat().writeImageToStream(image, out);
}

void pump(int ms) { MessageManager::getInstance()->runDispatchLoopUntil(ms); }

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    ScopedJuceInitialiser_GUI juce;
    const File out(File::getCurrentWorkingDirectory().getChildFile(argv[1]));
    out.createDirectory();
    TemporaryFile temp(String(), TemporaryFile::useHiddenFile);
    const auto base = temp.getFile();
    base.createDirectory();
    plumo::juce_plugin_template::ProcessorPaths paths;
    paths.preferenceFolder = base.getChildFile("prefs");
    paths.skinsFolder = File::getCurrentWorkingDirectory().getChildFile(argv[2]);
    paths.factoryPresets = base.getChildFile("factory");
    paths.userPresets = base.getChildFile("user");

    bool ok = true;
    {
        plumo::juce_plugin_template::PluginProcessor processor(paths);
        plumo::juce_plugin_template::PluginEditor editor(processor, false);
        auto& main = dynamic_cast<plumo::quillon_plugin::ui::MainEditor&>(*editor.getMainComponent());
        namespace Ids = plumo::juce_plugin_template::PropertyIdentifier;
        auto shot = [&](const char* name) {
            pump(50);
            ok = save(editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f), out.getChildFile(name)) && ok;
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
    }
    for (auto* name : { "editor-window.png", "editor-tuner.png", "editor-browser.png", "editor-about.png",
                        "editor-alert.png", "editor-alert-reason.png", "editor-amp-browser.png",
                        "editor-cabinet-browser.png", "editor-user-ir.png", "editor-60.png", "editor-160.png" })
        std::printf("wrote %s\n", out.getChildFile(name).getFullPathName().toRawUTF8());
    return ok ? 0 : 1;
}
