// Pictures of the amplifier page for review by eye: each amplifier on and off
// on a cabinet of its own, at 100 % and 160 %, and the user impulse response
// with its file name. The processor works on a temporary folder.
// Usage: quillon_amp_page_shots <out folder> <skins folder>
#include "processor/ApvtsManager.h"
#include "processor/PluginProcessor.h"
#include "processor/PropertyIdentifier.h"
#include "ui/editor/PluginEditor.h"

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
        namespace Ids = plumo::juce_plugin_template::PropertyIdentifier;
        auto set = [&](unsigned index, float value) {
            auto* p = processor.apvtsManager->getProgramParameterByIndex(index);
            p->setValueNotifyingHost(p->convertTo0to1(value));
        };
        auto shot = [&](const String& name) {
            pump(400);
            folders.write(editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f), name);
        };
        const struct
        {
            int type, cabinet;
            const char* name;
        } amps[] = { { 0, 19, "ravelin" }, { 1, 6, "qv" }, { 2, 11, "wn380" } };
        for (int scaling : { 100, 160 })
        {
            processor.editorState.setProperty(Ids::ViewScaling, scaling, nullptr);
            for (auto amp : amps)
                for (bool on : { true, false })
                {
                    set(0, (float) amp.type);
                    set(28, (float) amp.cabinet);
                    set(1, on ? 1.0f : 0.0f);
                    shot("amp-page-" + String(amp.name) + (on ? "-on-" : "-off-") + String(scaling) + ".png");
                }
        }
        processor.editorState.setProperty(Ids::ViewScaling, 100, nullptr);
        auto userIr = processor.apvtsManager->getPrivateTree().state.getChildWithProperty("id", "User_IR_Param");
        userIr.setProperty("path", "Music/IR/Warm Vintage 4x10.wav", nullptr);
        set(0, 1.0f);
        set(1, 1.0f);
        set(28, 13.0f);
        shot("amp-page-user-ir.png");
        // The header icons show while the pointer is over the faceplate of a
        // window on the desktop.
        set(0, 2.0f);
        set(28, 4.0f);
        editor.setTopLeftPosition(0, 0);
        editor.addToDesktop(0);
        editor.setVisible(true);
        Desktop::setMousePosition(editor.localPointToGlobal(Point<int>(44 + 300, 398 + 90)));
        shot("amp-page-hover.png");
        Desktop::setMousePosition({ 1200, 790 });
        editor.removeFromDesktop();
        processor.temporaryState.setProperty(Ids::AmpPage_PresentAmpBrowser, true, nullptr);
        shot("amp-page-browser.png");
        processor.temporaryState.setProperty(Ids::AmpPage_PresentAmpBrowser, false, nullptr);
    }
    return folders.ok ? 0 : 1;
}
