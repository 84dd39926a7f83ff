#pragma once

#include "ui/foundation/HoverPoll.h"
#include "ui/foundation/SkinnedControls.h"
#include "ui/foundation/controls/Knob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace plumo::juce_plugin_template {
class PluginProcessor;
}

namespace plumo::quillon_plugin::ui {

// The cabinet plate under the amplifier: the cabinet's name (or the user
// response's file name) that opens the cabinet browser, previous and next,
// the cabinet stage's power switch and the DI, Cab, Reverb and Time knobs.
// Plate, buttons, knob style and text colour follow the amplifier.
class CabinetControlPanel : public AutoFocusComponent,
                            public juce::ValueTree::Listener,
                            public juce::AsyncUpdater
{
public:
    explicit CabinetControlPanel(juce_plugin_template::PluginProcessor& processor);
    ~CabinetControlPanel() override;

    void paint(juce::Graphics&) override {}
    void resized() override;
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void handleAsyncUpdate() override { updateView(); }

    void updateView();

    // The look of the plate for each amplifier type.
    struct Style
    {
        juce::uint32 plate;
        juce::uint32 headerButtons;
        juce::uint32 powerSet;
        UnmanagedKnob::SizeMode knobMode;
        juce::Colour text;
    };
    static Style styleFor(int ampType);

    // The type previous and next step to (through all twenty, wrapping).
    static int previousType(int type) { return type > 0 ? type - 1 : 19; }
    static int nextType(int type) { return (type + 1) % 20; }

    juce::Label& getNameLabel() const noexcept { return *nameLabel; }
    juce::Label& getTitleLabel() const noexcept { return *titleLabel; }
    juce::Button& getPowerButton() const noexcept { return *powerButton; }
    juce::Button& getBrowseArea() const noexcept { return *browseArea; }
    SimpleSkinnedButton& getHeaderButton(int slot) const { return *headerButtons[(size_t) slot]; }
    Knob& getKnob(int slot) const { return *knobs[(size_t) slot]; }
    SimpleSkinnedComponent& getPlate() const noexcept { return *plate; }

private:
    class DummyButton : public juce::ToggleButton
    {
    public:
        void paintButton(juce::Graphics&, bool, bool) override {}
    };

    void step_(bool forward);
    juce::String userIrFileName_() const;

    juce_plugin_template::PluginProcessor& processor;
    std::unique_ptr<SkinnedToggleButton2> powerButton;
    std::unique_ptr<juce::Label> nameLabel;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<SimpleSkinnedComponent> plate;
    std::unique_ptr<DummyButton> browseArea;
    std::array<std::unique_ptr<SimpleSkinnedButton>, 3> headerButtons;
    std::array<std::unique_ptr<Knob>, 4> knobs;
    juce::ValueTree editorState;
    juce::ValueTree temporaryState;
    juce::CachedValue<int> cabinetSelection;
    juce::CachedValue<bool> presentCabinetBrowser;
    juce::CachedValue<int> ampSelection;
    std::unique_ptr<juce::ParameterAttachment> cabinetTypeAttachment;
    std::unique_ptr<juce::ButtonParameterAttachment> powerAttachment;
    std::unique_ptr<juce::ParameterAttachment> cabinetOnAttachment;
    std::unique_ptr<plumo::ui::HoverPoll> hoverPoll;

    JUCE_DECLARE_WEAK_REFERENCEABLE(CabinetControlPanel)
    JUCE_DECLARE_NON_COPYABLE(CabinetControlPanel)
};

} // namespace plumo::quillon_plugin::ui
