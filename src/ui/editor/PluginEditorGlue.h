#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plumo::juce_plugin_template {

// Plain container that carries the scale transform of the main component.
class PluginEditorGlue : public juce::Component
{
public:
    PluginEditorGlue() { setName("PluginEditorGlue"); }
};

} // namespace plumo::juce_plugin_template
