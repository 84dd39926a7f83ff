/*
 * Builds the cabinet plate and the two browsers and hands them over as plain components, so the
 * page need not know their classes.
 */
#include "ui/amp/AmpPageParts.h"

#include "ui/cabinet/AmpBrowser.h"
#include "ui/cabinet/CabinetBrowser.h"
#include "ui/cabinet/CabinetControlPanel.h"

namespace plumo::quillon_plugin::ui::ampPageParts {

std::unique_ptr<juce::Component> createCabinetControlPanel(juce_plugin_template::PluginProcessor& processor)
{
    return std::make_unique<CabinetControlPanel>(processor);
}

std::unique_ptr<juce::Component> createAmpBrowser(juce_plugin_template::PluginProcessor& processor)
{
    return std::make_unique<AmpBrowser>(processor);
}

std::unique_ptr<juce::Component> createCabinetBrowser(juce_plugin_template::PluginProcessor& processor,
                                                      juce::Value& pageId)
{
    auto browser = std::make_unique<CabinetBrowser>(processor);
    // From here on a write to the caller's value lands in the browser's own page identifier.
    pageId.referTo(browser->pageId);
    return browser;
}

} // namespace plumo::quillon_plugin::ui::ampPageParts
