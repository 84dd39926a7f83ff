/*
 * Does the shared work of the pedal panels: picture layers, controls, switch bindings, strip
 * pictures and layout. Controls are recorded with their bounds, and resized() puts them there. A
 * parameter change reaches the bypass button through its attachment, and the button's callback
 * passes the state on to the lamp and the meter. The lamp's fade time comes from the processor's
 * temporary state tree, which the panel listens to for changes.
 */
#include "ui/pedals/panels/StompPanel.h"

#include "processor/PluginProcessor.h"
#include "processor/PropertyIdentifier.h"

namespace plumo::quillon_plugin::ui::stomp {

namespace ids = juce_plugin_template::PropertyIdentifier;

StompPanel::StompPanel(juce_plugin_template::PluginProcessor& p, int pos, const Look& l)
    : processor(p), position(pos), look(l), temporaryState(p.temporaryState)
{
    const juce::String model(look.model);
    shadow = std::make_unique<SimpleSkinnedComponent>(
        juce::Identifier("PedalPage_StompModel_" + model + "_Shadow"), processor.skinManager);
    box = std::make_unique<SimpleSkinnedComponent>(juce::Identifier("PedalPage_StompModel_" + model + "_Box"),
                                                   processor.skinManager);
    // Added before the lamp and the controls, so both layers lie behind them; taking no clicks,
    // they leave the mouse to the panel.
    for (auto* layer : { shadow.get(), box.get() })
    {
        layer->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(*layer);
    }
    powerLed = std::make_unique<StompPowerLed>();
    addAndMakeVisible(*powerLed);
}

StompPanel::~StompPanel()
{
    temporaryState.removeListener(this);
    cancelPendingUpdate();
}

void StompPanel::place(juce::Component& c, juce::Rectangle<int> bounds)
{
    placements.emplace_back(&c, bounds);
}

StompLevelMeter& StompPanel::addBarMeter(juce::Rectangle<int> bounds, juce::Colour barColour)
{
    auto& meter = addControl<StompLevelMeter>(bounds, processor, position);
    meter.setInterceptsMouseClicks(false, false);
    meter.fillColour = barColour;
    // Only one meter is followed; a second one would replace this pointer, and the first would
    // miss the on/off state.
    meterAttachment = &meter.attachment;
    return meter;
}

DlxStompLevelMeter& StompPanel::addLampMeter(juce::Rectangle<int> bounds)
{
    auto& meter = addControl<DlxStompLevelMeter>(bounds, processor, position);
    meter.setInterceptsMouseClicks(false, false);
    meterAttachment = &meter.attachment;
    return meter;
}

void StompPanel::addBypassButton()
{
    auto& button = addControl<StompButton>(juce::Rectangle<int>(look.footswitch.x, look.footswitch.y, 59, 40),
                                           "button_stomp_common_bypass");
    bypassButton = &button;
    // Runs on every state change, also when undo, a preset or MIDI moves the
    // parameter; the lamp fades, the meter polls only while the pedal is on.
    button.onStateChange = [safe = juce::Component::SafePointer<StompPanel>(this)] {
        if (safe == nullptr)
            return;
        // The callback also fires on hover and press, so it reads the toggle state instead of
        // assuming a change.
        const bool on = safe->bypassButton->getToggleState();
        safe->powerLed->value = on;
        if (safe->meterAttachment != nullptr)
            safe->meterAttachment->switchValue = on;
    };
}

Knob* StompPanel::makeKnob(int p, const juce::String& label, UnmanagedKnob::SizeMode sizeMode,
                           juce::Rectangle<int> bounds)
{
    auto* parameter = processor.apvtsManager->getPedalParameter(position, p);
    if (parameter == nullptr)
        return nullptr;
    auto& knob = addControl<Knob>(bounds, sizeMode, *parameter, label, *processor.undoManager);
    if (look.labelColour.has_value())
        knob.setPedalModeLabelColour(*look.labelColour);
    knob.contextMenuFunction = juce_plugin_template::PluginProcessor::makeMidiLearnFunction(
        *processor.midiCCProcessor, processor.apvtsManager->getPedalParameterIndex(position, p), &knob);
    knobs.push_back(&knob);
    return &knob;
}

void StompPanel::attachSwitch(int p, juce::Button& button, StompPowerLed* led)
{
    auto* parameter = processor.apvtsManager->getPedalParameter(position, p);
    if (parameter == nullptr)
        return;
    // Set before the attachment exists: its first sync may switch the button on, and the callback
    // would then fade the lamp up from dark.
    if (led != nullptr)
        led->setLitImmediately(parameter->getValue() != 0.0f);
    attachments.add(new juce::ButtonParameterAttachment(*parameter, button, processor.undoManager.get()));
}

// Comes last in a constructor: setSize() runs resized(), which places only the controls recorded
// so far.
void StompPanel::finishConstruction()
{
    // For "scorra" the pictures are strip_scorra_on_png and strip_scorra_off_png.
    const juce::String strip = juce::String("strip_") + look.strip;
    onIcon = embeddedImage(strip + "_on_png");
    offIcon = embeddedImage(strip + "_off_png");
    temporaryState.addListener(this);
    fadeAnimationDurationMsec.referTo(temporaryState, ids::PedalPage_Stomp_FadeAnimationDurationMsec, nullptr, 0);
    powerLed->fadeDurationMsec = fadeAnimationDurationMsec.get();
    // The size of the panel's class; the board places it at that size.
    setSize(look.deluxe ? kDeluxeWidth : kStandardWidth, kHeight);
}

void StompPanel::resized()
{
    shadow->setBounds(getLocalBounds());
    box->setBounds(getLocalBounds());
    powerLed->setBounds(look.led.x, look.led.y, 43, 43);
    for (auto& [component, bounds] : placements)
        component->setBounds(bounds);
    // hitTest() shuts out children too, so controls must lie inside: on a standard panel the area
    // ends at x 242, and a knob at x 170 ends at 240.
    if (look.deluxe)
        hitRectangle = { 91.0f / 498.0f, 119.0f / 498.0f, 407.0f / 498.0f, 1.0f };
    else
        hitRectangle = { 0.24f, 0.10f, 0.75f, 0.85f };
}

void StompPanel::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    // Changes in child trees are reported here as well, hence the check of the tree itself.
    if (tree != temporaryState || property != ids::PedalPage_Stomp_FadeAnimationDurationMsec)
        return;
    // The cached value listens to the same tree and may be told later than this panel, so it is
    // refreshed before it is read.
    fadeAnimationDurationMsec.forceUpdateOfCachedValue();
    powerLed->fadeDurationMsec = fadeAnimationDurationMsec.get();
}

} // namespace plumo::quillon_plugin::ui::stomp
