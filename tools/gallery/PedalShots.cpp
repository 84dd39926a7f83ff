// Pictures of the pedal page for review by eye: an empty board, three pedals
// with the frame of the hovered one, a wide pedal first, a full board scrolled
// to its end, all pedals off, a pedal dragged to the end of three and the pedal
// browser open. The processor works on
// a temporary folder, so nothing of the user's is read or written.
// Usage: quillon_pedal_shots <out folder> <skins folder>
#include "dsp/host/PedalRouting.h"
#include "processor/ApvtsManager.h"
#include "processor/PluginProcessor.h"
#include "processor/PropertyIdentifier.h"
#include "ui/editor/MainEditor.h"
#include "ui/editor/PluginEditor.h"
#include "ui/pedals/PedalPageView.h"

#include "ShotSetup.h"

#include <juce_gui_basics/juce_gui_basics.h>

using namespace juce;
using plumo::gallery::pump;

namespace {

void set(RangedAudioParameter* p, float real)
{
    if (p != nullptr)
        p->setValueNotifyingHost(p->convertTo0to1(real));
}

// Slot i gets types[i]; the chain runs through the slots in order.
void setBoard(plumo::juce_plugin_template::PluginProcessor& processor, const std::vector<int>& types)
{
    auto& apvts = *processor.apvtsManager;
    for (int slot = 0; slot < 8; ++slot)
        set(apvts.getProgramParameterByIndex(static_cast<unsigned>(33 + 54 * slot)),
            slot < static_cast<int>(types.size()) ? static_cast<float>(types[static_cast<size_t>(slot)]) : 0.0f);
    set(apvts.getProgramParameter(plumo::quillon_plugin::PedalRouting),
        static_cast<float>(plumo::encodePedalRoutingValue({ 0, 1, 2, 3, 4, 5, 6, 7 })));
    set(apvts.getProgramParameter(plumo::quillon_plugin::NumberOfPedals), static_cast<float>(types.size()));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    ScopedJuceInitialiser_GUI juce;
    plumo::gallery::ShotFolders folders(argv[1], argv[2]);
    const auto& paths = folders.paths;

    {
        namespace Ids = plumo::juce_plugin_template::PropertyIdentifier;
        plumo::juce_plugin_template::PluginProcessor processor(paths);
        processor.temporaryState.setProperty(Ids::PresentPageIndex, 1, nullptr);
        plumo::juce_plugin_template::PluginEditor editor(processor, false);
        auto& main = dynamic_cast<plumo::quillon_plugin::ui::MainEditor&>(*editor.getMainComponent());
        auto& board = main.getPedalPage()->getBoard();
        auto shot = [&](const char* name) {
            pump(80);
            folders.write(editor.createComponentSnapshot(editor.getLocalBounds(), true, 1.0f), name);
        };
        setBoard(processor, {});
        shot("pedals-empty.png");
        setBoard(processor, { 1, 3, 5 });
        if (auto* frame = board.getEditFrame(1))
        {
            frame->setVisible(true);
            frame->getRemoveLabel().setVisible(true);
        }
        shot("pedals-three-hover.png");
        setBoard(processor, { 10, 2, 9 });
        shot("pedals-wide-first.png");
        setBoard(processor, { 1, 2, 3, 4, 5, 6, 7, 8 });
        board.getScrollBar().setCurrentRangeStart(8.0, sendNotificationAsync);
        shot("pedals-eight-end.png");
        set(processor.apvtsManager->getProgramParameterByIndex(465), 0.0f);
        shot("pedals-all-off.png");
        set(processor.apvtsManager->getProgramParameterByIndex(465), 1.0f);
        // The first of three pedals lifted and dragged past the others, which
        // slide to the left (the events as the board hears them from a panel).
        setBoard(processor, { 1, 3, 5 });
        if (auto* panel = board.getPanel(0))
        {
            auto event = [&](Point<float> at) {
                const auto time = Time::getCurrentTime();
                return MouseEvent(Desktop::getInstance().getMainMouseSource(), at, ModifierKeys::leftButtonModifier,
                                  1.0f, 0.0f, 0.0f, 0.0f, 0.0f, panel, panel, time, { 161.0f, 240.0f }, time, 1, true);
            };
            board.mouseDown(event({ 161.0f, 240.0f }));
            board.mouseDrag(event({ 500.0f, 240.0f }));
            board.mouseDrag(event({ 660.0f, 240.0f }));
            pump(700);
            shot("pedals-reorder.png");
            board.mouseUp(event({ 660.0f, 240.0f }));
            pump(800);
        }
        setBoard(processor, { 6, 4 });
        processor.temporaryState.setProperty(Ids::PedalPage_PresentPedalBrowser, true, nullptr);
        shot("pedals-browser.png");
        processor.temporaryState.setProperty(Ids::PedalPage_PresentPedalBrowser, false, nullptr);
    }
    return folders.ok ? 0 : 1;
}
