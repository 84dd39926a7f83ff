#pragma once

#include "ui/foundation/InternalDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace plumo::quillon_plugin::ui {

// A page until the real one is built: its name over a plain background. It
// offers an in-window dialog as the pages do, when one is given.
class PageStandIn : public juce::Component, public juce_plugin_template::InternalDialogServer
{
public:
    PageStandIn(const juce::String& title, juce::Colour background);
    ~PageStandIn() override;
    void paint(juce::Graphics& g) override;

    void setDialogComponent(juce::Component* dialog) { dialogComponent = dialog; }
    juce::Component* getDialogComponent() const override { return dialogComponent; }
    juce::String getDialogMessage() override { return {}; }
    void onDialogClientAdded() override {}
    void onDialogClientRemoved() override {}

private:
    juce::String title;
    juce::Colour background;
    juce::Component* dialogComponent = nullptr;
};

} // namespace plumo::quillon_plugin::ui
