#pragma once

#include "processor/MidiCCProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <mutex>
#include <vector>

namespace plumo::juce_plugin_template {

// One control registered with the controller menu.
struct MidiCCAssignableController
{
    juce::WeakReference<juce::Component> control;
    juce::String name;
    juce::String description;
    int key = -1; // program index of the parameter the control drives
};

// Gives registered controls a right-click menu for their MIDI controller:
// the assigned controller or "Unassigned", "Unassign", and "MIDI Learn".
class MidiCCProcessorClient : public MidiCCProcessor::Listener, public juce::MouseListener
{
public:
    explicit MidiCCProcessorClient(MidiCCProcessor& processor);
    ~MidiCCProcessorClient() override;

    void midiCCProcessorStateChanged() override {}
    void mouseDown(const juce::MouseEvent& event) override;

    // Registers a control (clicks on its child components count as clicks
    // on it) for the parameter with program index `key`.
    void addControl(juce::Component& control, int key, const juce::String& name = {},
                    const juce::String& description = {});

    // Opens the menu of the registered control that holds `clicked` (the
    // component itself or one of its parents); false when there is none.
    bool showMenuFor(juce::Component* clicked);

    // Shows a filled menu for a control. The default pops it up at the
    // control; tests look at the menu instead.
    std::function<void(juce::PopupMenu&, juce::Component& control)> presentMenu;

protected:
    virtual void setupMenu_(juce::PopupMenu& menu, int key);

private:
    MidiCCProcessor& ccProcessor;
    std::vector<MidiCCAssignableController> controls;
    std::mutex controlsMutex;

    JUCE_DECLARE_WEAK_REFERENCEABLE(MidiCCProcessorClient)
    JUCE_DECLARE_NON_COPYABLE(MidiCCProcessorClient)
};

} // namespace plumo::juce_plugin_template
