/*
 * Builds the pedal browser behind the chooser interface, so callers need not know the concrete
 * class.
 */
#include "ui/pedals/PedalModelChooser.h"

#include "ui/pedals/browser/PedalBrowser.h"

namespace plumo::quillon_plugin::ui {

std::unique_ptr<PedalModelChooser> makePedalBrowser(juce_plugin_template::PluginProcessor& processor)
{
    return std::make_unique<PedalBrowser>(processor);
}

} // namespace plumo::quillon_plugin::ui
