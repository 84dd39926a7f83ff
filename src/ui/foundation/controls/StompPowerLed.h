#pragma once

#include "ui/foundation/ComponentAnimator.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace plumo::quillon_plugin::ui
{

// The status lamp of a pedal panel (43 x 43): a dark bead always shown and a
// lit blue bead with its glow that fades in when `value` turns true and out
// when it turns false, over fadeDurationMsec (at once when that is below 1).
class StompPowerLed : public juce::Component, private juce::Value::Listener
{
public:
    StompPowerLed();
    ~StompPowerLed() override;

    void resized() override;

    // Shows or hides the glow at once and records the state, so that a later
    // equal value causes no fade.
    void setLitImmediately(bool lit);

    // Written by the owner with the footswitch state.
    juce::Value value;
    int fadeDurationMsec = 150;

    // For tests and owners that look at the lamp.
    const juce::ImageComponent& getGlow() const noexcept { return glowImage; }
    ComponentAnimator& getAnimator() noexcept { return animator; }

private:
    void valueChanged(juce::Value& v) override;

    juce::ImageComponent glowImage;
    juce::ImageComponent offImage;
    bool lastState = false;
    ComponentAnimator animator;
};

} // namespace plumo::quillon_plugin::ui
