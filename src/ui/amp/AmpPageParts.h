#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace plumo::juce_plugin_template {
class PluginProcessor;
}

// The cabinet side of the amplifier page: the cabinet control panel and the
// two browsers the page offers as in-window dialogs. The page asks for them
// here once, at construction, and owns what it gets.
namespace plumo::quillon_plugin::ui::ampPageParts {

// The cabinet plate; the page puts it at (656, 398, 324, 188), over the
// amplifier panel's last 28 px (the faceplate pictures end at x 616 of the
// amplifier panel, page x 660, and lie within y 10-176).
std::unique_ptr<juce::Component> createCabinetControlPanel(juce_plugin_template::PluginProcessor& processor);

// The amplifier browser, shown while "AmpPage::PresentAmpBrowser" is true and
// closed by writing it back to false. Never a child of the page.
std::unique_ptr<juce::Component> createAmpBrowser(juce_plugin_template::PluginProcessor& processor);

// The cabinet browser, shown while "AmpPage::PresentCabinetBrowser" is true.
// `pageId` is made to refer to the browser's page identifier, which the page
// writes each time the browser opens ("wn_series", "jm_series", "xf_series",
// "user_ir").
std::unique_ptr<juce::Component> createCabinetBrowser(juce_plugin_template::PluginProcessor& processor,
                                                      juce::Value& pageId);

} // namespace plumo::quillon_plugin::ui::ampPageParts
