#pragma once

#include "ui/foundation/SkinnedControls.h"
#include "ui/foundation/controls/Buttons.h"
#include "ui/foundation/controls/Knob.h"
#include "ui/foundation/controls/LevelMeters.h"
#include "ui/foundation/controls/ValueTextEditors.h"
#include "ui/header/ProgramOperatorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace plumo::juce_plugin_template {
class PluginProcessor;
}

namespace plumo::quillon_plugin::ui {

// The bar across the top of the main editor: logo, page buttons with hover
// captions, the preset strip, undo, redo and tuner icons, the Gate, In and
// Out knobs with their level dots, and the menu button (with a red dot while
// a newer version is known). Every action but the knobs and the view sizes
// leaves through a hook that the owner sets; an empty hook makes its control
// do nothing. It paints no background of its own.
class HeaderView : public AutoFocusComponent, public juce::ChangeListener
{
public:
    std::function<void()> onUndoButtonClicked, onRedoButtonClicked, onPedalPageButtonClicked, onAmpPageButtonClicked,
        onTunerButtonClicked, onInitializePresetSelected, onLoadCCMapSelected, onSaveCCMapSelected,
        onClearCCMapSelected, onAboutSelected, onLatestVersionSelected, onAudioSettingsSelected, onManualSelected,
        onAcknowledgementsSelected;

    HeaderView(juce_plugin_template::PluginProcessor& processor, juce::CachedValue<int>& viewScaling);
    ~HeaderView() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    // Repaints only when the flag changes.
    void setUpdateAvailable(bool available);
    bool isUpdateAvailable() const noexcept { return updateAvailable; }

    // The main menu as the menu button shows it, built from the hooks, the
    // view scaling and the update flag of this moment.
    juce::PopupMenu buildMenu();

    // Where the update dot is drawn.
    static juce::Rectangle<int> updateDotBounds() { return { 1003, 16, 6, 6 }; }

    juce::Button& getMenuButton() noexcept { return *menuButton; }
    juce::ImageButton& getAmpPageButton() noexcept { return *ampPageButton; }
    juce::ImageButton& getPedalPageButton() noexcept { return *pedalPageButton; }
    juce::Label& getAmpPageCaption() noexcept { return *ampPageCaption; }
    juce::Label& getPedalPageCaption() noexcept { return *pedalPageCaption; }
    ProgramOperatorEditor& getProgramOperatorEditor() noexcept { return *programOperatorEditor; }
    juce::Button& getUndoButton() noexcept { return *undoButton; }
    juce::Button& getRedoButton() noexcept { return *redoButton; }
    juce::Button& getTunerButton() noexcept { return *tunerButton; }
    Knob* getGateKnob() const noexcept { return gateKnob.get(); }
    Knob* getInputLevelKnob() const noexcept { return inputLevelKnob.get(); }
    Knob* getOutputLevelKnob() const noexcept { return outputLevelKnob.get(); }
    juce::Component& getInputMeter() noexcept { return *inputMeter; }
    juce::Component& getOutputMeter() noexcept { return *outputMeter; }

private:
    void updateView();
    void openMenu();
    void pageButtonClicked_(bool ampPage);
    std::unique_ptr<Knob> makeKnob_(bool global, int index, const juce::String& label);

    juce_plugin_template::PluginProcessor& processor;
    std::unique_ptr<juce_plugin_template::ui::CenteredImageButton> menuButton;
    std::unique_ptr<juce::ImageButton> ampPageButton;
    std::unique_ptr<AnnotationLabel> ampPageCaption;
    std::unique_ptr<juce::ImageButton> pedalPageButton;
    std::unique_ptr<AnnotationLabel> pedalPageCaption;
    std::unique_ptr<Knob> gateKnob;
    std::unique_ptr<Knob> inputLevelKnob;
    std::unique_ptr<juce_plugin_template::DottedMasterLevelMeter> inputMeter;
    std::unique_ptr<Knob> outputLevelKnob;
    std::unique_ptr<juce_plugin_template::DottedMasterLevelMeter> outputMeter;
    std::unique_ptr<ProgramOperatorEditor> programOperatorEditor;
    juce::CachedValue<int>& viewScaling;
    std::unique_ptr<EmbeddedIconButton> undoButton;
    std::unique_ptr<EmbeddedIconButton> redoButton;
    std::unique_ptr<EmbeddedIconButton> tunerButton;
    bool updateAvailable = false;
    juce::Image logo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HeaderView)
};

} // namespace plumo::quillon_plugin::ui
