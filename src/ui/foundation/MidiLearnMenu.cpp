// The learn menu a knob opens on a right click: the processor builds the menu's
// items, this shows it next to the control.
#include "processor/MidiCCProcessor.h"
#include "processor/PluginProcessor.h"

namespace plumo::juce_plugin_template {

std::function<void()> PluginProcessor::makeMidiLearnFunction(MidiCCProcessor& midiCC, int index,
                                                            juce::Component* target)
{
    return [&midiCC, index, target] {
        auto options = juce::PopupMenu::Options()
                           .withTargetComponent(target)
                           .withMinimumWidth(100)
                           .withMinimumNumColumns(1)
                           .withMaximumNumColumns(1)
                           .withMousePosition();
        if (target != nullptr)
            options = options.withDeletionCheck(*target);
        midiCC.createLearnMenu(index).showMenuAsync(options);
    };
}

} // namespace plumo::juce_plugin_template
