#pragma once

#include "ui/foundation/SkinnedControls.h"
#include "ui/foundation/controls/Buttons.h"
#include "ui/foundation/controls/Knob.h"
#include "ui/foundation/controls/LevelMeters.h"
#include "ui/foundation/controls/StompPowerLed.h"
#include "ui/pedals/panels/PedalComponentBase.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <memory>
#include <optional>
#include <vector>

namespace plumo::juce_plugin_template {
class PluginProcessor;
}

namespace plumo::quillon_plugin::ui::stomp {

// The face of one pedal on the board: its box and shadow from the skin, the
// power lamp, the footswitch on the slot's on/off parameter, knobs on the
// slot's model parameters (right-click learns a MIDI controller) and switches
// bound with undo. A passive view of the parameters of the pedal at one chain
// position; it keeps no pedal state of its own.
//
// The panel owns every control and destroys the switch attachments before
// the controls they refer to.
class StompPanel : public PedalComponentBase, public juce::ValueTree::Listener, public juce::AsyncUpdater
{
public:
    ~StompPanel() override;

    void paint(juce::Graphics&) override {}
    void resized() override;

    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged(juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged(juce::ValueTree&) override {}
    void valueTreeRedirected(juce::ValueTree&) override {}
    void handleAsyncUpdate() override {}

    int getPosition() const noexcept { return position; }
    StompPowerLed& getPowerLed() noexcept { return *powerLed; }
    StompButton& getBypassButton() noexcept { return *bypassButton; }
    // The knobs in the order the panel made them.
    const std::vector<Knob*>& getKnobs() const noexcept { return knobs; }
    // The meter's source on the compressors, null on the others.
    LevelMeterAttachment* getMeterAttachment() const noexcept { return meterAttachment; }

    // Panel sizes the board gives: the standard and the wide pedals.
    static constexpr int kStandardWidth = 323;
    static constexpr int kDeluxeWidth = 498;
    static constexpr int kHeight = 498;

protected:
    struct Look
    {
        const char* model;                     // skin element part: "Scorra"
        const char* strip;                     // strip picture part: "scorra"
        juce::Point<int> led, footswitch;      // top-left corners
        std::optional<juce::Colour> labelColour;
        bool deluxe = false;
    };

    // Shadow, box and lamp.
    StompPanel(juce_plugin_template::PluginProcessor& processor, int position, const Look& look);

    // A control owned by the panel, placed at fixed bounds, stacked above
    // everything made before it.
    template <typename Control, typename... Args>
    Control& addControl(juce::Rectangle<int> bounds, Args&&... args)
    {
        auto owned = std::make_unique<Control>(std::forward<Args>(args)...);
        auto& control = *owned;
        addAndMakeVisible(control);
        place(control, bounds);
        controls.push_back(std::move(owned));
        return control;
    }
    void place(juce::Component& c, juce::Rectangle<int> bounds);

    StompLevelMeter& addBarMeter(juce::Rectangle<int> bounds, juce::Colour barColour);
    DlxStompLevelMeter& addLampMeter(juce::Rectangle<int> bounds);
    void addBypassButton();
    // A knob on block parameter p of the slot; none when the slot has no such
    // parameter.
    Knob* makeKnob(int p, const juce::String& label, UnmanagedKnob::SizeMode sizeMode,
                   juce::Rectangle<int> bounds);
    // Binds a switch to block parameter p with undo; the lamp, when given,
    // takes the parameter's state at once.
    void attachSwitch(int p, juce::Button& button, StompPowerLed* led);
    // Strip pictures, the listener on the editor state and the fade time.
    void finishConstruction();

    juce_plugin_template::PluginProcessor& processor;
    const int position;
    const Look look;
    std::unique_ptr<SimpleSkinnedComponent> shadow;
    std::unique_ptr<SimpleSkinnedComponent> box;
    std::unique_ptr<StompPowerLed> powerLed;
    StompButton* bypassButton = nullptr;

private:
    std::vector<std::unique_ptr<juce::Component>> controls;
    std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> placements;
    std::vector<Knob*> knobs;
    LevelMeterAttachment* meterAttachment = nullptr;
    juce::ValueTree temporaryState;
    juce::OwnedArray<juce::ButtonParameterAttachment> attachments;
    juce::CachedValue<int> fadeAnimationDurationMsec;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StompPanel)
};

} // namespace plumo::quillon_plugin::ui::stomp
