/*
 * Paints a flat page with its title and leaves the dialog state on destruction.
 */
#include "ui/editor/StandIns.h"

namespace plumo::quillon_plugin::ui {

PageStandIn::PageStandIn(const juce::String& t, juce::Colour b) : title(t), background(b) { setName(t); }

PageStandIn::~PageStandIn() { leaveDialogStateForGood(); }

void PageStandIn::paint(juce::Graphics& g)
{
    g.fillAll(background);
    g.setColour(juce::Colours::white.withAlpha(0.35f));
    g.setFont(juce::Font(28.0f));
    // Centred below the top 98 units, so lower than the page's true middle.
    g.drawText(title, getLocalBounds().withTrimmedTop(98), juce::Justification::centred);
}

} // namespace plumo::quillon_plugin::ui
