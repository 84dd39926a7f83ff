#pragma once

#include "ui/foundation/InternalDialog.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace plumo::quillon_plugin::ui {

// A plain header bar until the product's own header is built: the page
// buttons, undo, redo, tuner, the program name (opens the browser) and a menu,
// at the places the header will have them, with the header's hooks.
class HeaderStandIn : public juce::Component
{
public:
    explicit HeaderStandIn(juce::CachedValue<int>& viewScaling);

    void paint(juce::Graphics& g) override;
    void resized() override;

    std::function<void()> onAmpPageButtonClicked, onPedalPageButtonClicked, onTunerButtonClicked,
        onUndoButtonClicked, onRedoButtonClicked, onAboutSelected, onLoadCCMapSelected, onSaveCCMapSelected,
        onClearCCMapSelected, onLatestVersionSelected, onInitializePresetSelected, onManualSelected,
        onAcknowledgementsSelected, onAudioSettingsSelected, onProgramNameClicked;

    bool updateAvailable = false;

    // The menu as the menu button shows it.
    juce::PopupMenu buildMenu();

private:
    juce::CachedValue<int>& viewScaling;
    juce::TextButton pedalPage{ "Pedals" }, ampPage{ "Amp" }, programName{ "Presets" }, undo{ "<" }, redo{ ">" },
        tuner{ "T" }, menu{ "=" };
};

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
