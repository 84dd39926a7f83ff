#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plumo::juce_plugin_template
{

// The editor shell's view of its main component. Pieces that draw a part of
// the main component's pictures (the frosted glass) measure their position
// from the nearest ancestor of this class.
class PluginMainComponent : public juce::Component
{
public:
    PluginMainComponent() : juce::Component("PluginMainComponent") {}

    // The design size of the main component.
    virtual juce::Point<int> getViewSize() const = 0;
    virtual void presentAboutDialog() {}
    virtual void dismissAboutDialog() {}
    virtual void setUpdateAvailable(bool, const juce::String&) {}
};

} // namespace plumo::juce_plugin_template
