#pragma once

#include "ui/foundation/SkinnedControls.h"
#include "ui/foundation/controls/SegmentedControl.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace plumo::juce_plugin_template {
class PluginProcessor;
}

namespace plumo::quillon_plugin::ui {

// The in-window dialog that picks the amplifier model: the three heads over
// one picture, each a framed area with its name, the description of the
// hovered or selected model, and a close button. A click sets the amplifier
// type (one undo step; none when it is already that model); a double click or
// the close button closes the dialog.
class AmpBrowser : public juce::Component, public juce::ValueTree::Listener, public juce::AsyncUpdater
{
public:
    explicit AmpBrowser(juce_plugin_template::PluginProcessor& processor);
    ~AmpBrowser() override;

    void paint(juce::Graphics&) override {}
    void resized() override;
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void handleAsyncUpdate() override { updateView(); }

    void updateView();

    // The amplifier type behind a slot (left to right: WN380, QV, Ravelin by
    // picture; the slots run QV, WN380, Ravelin).
    static int ampTypeOfSlot(int slot);
    static juce::String descriptionOf(int ampType);

    SelectionIndicateButton& getModelButton(int slot) const { return *modelButtons[(size_t) slot]; }
    juce::Label& getModelLabel(int slot) const { return *modelLabels[(size_t) slot]; }
    juce::Button& getCloseButton() const noexcept { return *closeButton; }
    juce::TextEditor& getDescriptionBox() const noexcept { return *descriptionBox; }
    juce::Component& getDescriptionPanel() const noexcept { return *descriptionPanel; }

private:
    void select_(int ampType);
    void close_();

    juce_plugin_template::PluginProcessor& processor;
    std::unique_ptr<SimpleSkinnedComponent> background;
    std::unique_ptr<SimpleSkinnedComponent> shadow;
    std::array<std::unique_ptr<SelectionIndicateButton>, 3> modelButtons;
    std::array<std::unique_ptr<juce::Label>, 3> modelLabels;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<SkinnedButton> closeButton;
    std::unique_ptr<juce_plugin_template::ui::LambdaPaintComponent> descriptionPanel;
    std::unique_ptr<juce::TextEditor> descriptionBox;
    juce::ValueTree editorState;
    juce::ValueTree temporaryState;
    juce::CachedValue<int> ampSelection;
    juce::CachedValue<bool> presentAmpBrowser;
    std::unique_ptr<juce::ParameterAttachment> ampTypeAttachment;

    JUCE_DECLARE_WEAK_REFERENCEABLE(AmpBrowser)
    JUCE_DECLARE_NON_COPYABLE(AmpBrowser)
};

} // namespace plumo::quillon_plugin::ui
