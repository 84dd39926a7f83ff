#pragma once

#include "ui/foundation/InternalDialog.h"
#include "ui/foundation/SkinnedControls.h"
#include "ui/pedals/PedalBoard.h"
#include "ui/pedals/PedalModelChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>

namespace plumo::juce_plugin_template {
class PluginProcessor;
class MidiCCProcessorClient;
} // namespace plumo::juce_plugin_template

namespace plumo::quillon_plugin::ui {

// The pedal page: the board over a noise background, and the pedal browser
// that the main editor shows as an in-window dialog while
// "PedalPage::PresentPedalBrowser" is true. A model picked in the browser
// becomes a new pedal at the end of the chain, or, on later picks while the
// browser stays open, the model of that same pedal.
class PedalPageView : public juce::Component,
                      public juce::ValueTree::Listener,
                      public juce::AsyncUpdater,
                      public juce_plugin_template::InternalDialogServer
{
public:
    PedalPageView(juce_plugin_template::PluginProcessor& processor,
                  juce_plugin_template::MidiCCProcessorClient& ccClient);
    ~PedalPageView() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void handleAsyncUpdate() override { updateDialogState_(); }

    juce::Component* getDialogComponent() const override { return browser.get(); }
    juce::String getDialogMessage() override { return "PedalPageView::getDialogMessage()"; }
    void onDialogClientAdded() override { updateDialogState_(); }
    void onDialogClientRemoved() override { updateDialogState_(); }

    // A model (0 to 10) picked for a chain position: adds a pedal when the
    // position is the end of the chain, else changes that pedal's model. One
    // undo step.
    void applyPedalModelChoice(int model, int targetPosition);

    PedalBoard& getBoard() noexcept { return *board; }
    PedalModelChooser& getBrowser() noexcept { return *browser; }

private:
    void updateDialogState_();

    juce_plugin_template::PluginProcessor& processor;
    std::unique_ptr<SimpleSkinnedComponent> background;
    std::unique_ptr<PedalBoard> board;
    std::unique_ptr<PedalModelChooser> browser;
    juce::ValueTree stateTree;
    juce::CachedValue<int> userSelectedStompModel;
    juce::CachedValue<bool> presentPedalBrowser;
    // The board as the browser's last action left it; a pick on another board
    // (a program was loaded meanwhile) changes nothing.
    std::optional<PedalBoardIdentity> browserBoard;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PedalPageView)
};

} // namespace plumo::quillon_plugin::ui
