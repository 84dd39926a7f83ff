#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace plumo::juce_plugin_template {
class PluginProcessor;
}

namespace plumo::quillon_plugin::ui {

// The panel of a pedal model at a chain position: type 1 to 11 as the chain
// stores it (model + 1). Standard panels are 323 x 498, the two deluxe ones
// 498 x 498. Nothing for a type without a panel. The board asks this for every
// pedal it shows.
std::unique_ptr<juce::Component> makePedalPanel(juce_plugin_template::PluginProcessor& processor, int modelType,
                                                int position);

// A plain box of the model's size with its name on the pedal body, for
// models whose panel is not built.
std::unique_ptr<juce::Component> makePlainPedalBox(int modelType, int position);

} // namespace plumo::quillon_plugin::ui
