#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace plumo::juce_plugin_template {
class PluginProcessor;
}

namespace plumo::quillon_plugin::ui {

// The dialog the pedal page offers for choosing a pedal model. It stores the
// clicked model (0 to 10) into "PedalPage::UserSelectedStompModel", then
// reports it with the chain position it was opened for; it closes itself by
// setting "PedalPage::PresentPedalBrowser" false.
class PedalModelChooser : public juce::Component
{
public:
    std::function<void(int model, int targetPosition)> onModelChosen;
    int targetPosition = 0;
};

// The pedal page's chooser. The page creates it once and never adds it as its
// own child: the main editor's dialog host shows it.
std::unique_ptr<PedalModelChooser> makePedalBrowser(juce_plugin_template::PluginProcessor& processor);

} // namespace plumo::quillon_plugin::ui
