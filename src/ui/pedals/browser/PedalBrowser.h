#pragma once

#include "ui/pedals/PedalModelChooser.h"
#include "ui/pedals/browser/StompModels.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace plumo::juce_plugin_template {
class PluginProcessor;
}

namespace plumo::quillon_plugin::ui {

class SimpleSkinnedComponent;
class SkinnedButton;
class SelectionIndicateButton;

// The pedal page's in-window dialog for choosing a pedal model: a frosted panel
// with a selectable slot over the picture of each pedal, the name and
// description of the selected (or hovered) model and a close button. It fills
// the dialog host; only its panel is drawn. A pick is handed to onModelChosen
// with the model and targetPosition (the page adds or replaces the pedal); the
// browser itself writes no parameter. It closes by its button, a double click on a model, or a click
// outside the panel, by clearing "PedalPage::PresentPedalBrowser".
class PedalBrowser : public PedalModelChooser, public juce::ValueTree::Listener, public juce::AsyncUpdater
{
public:
    explicit PedalBrowser(juce_plugin_template::PluginProcessor& processor);
    ~PedalBrowser() override;

    void updateView();

    void paint(juce::Graphics& g) override;
    void resized() override;
    void mouseUp(const juce::MouseEvent& e) override;
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void handleAsyncUpdate() override;

    // The panel in the browser's coordinates.
    static juce::Rectangle<int> panelBounds() { return { 103, 293, 818, 259 }; }
    // The models from left to right.
    static const std::vector<int>& modelOrder();

    SelectionIndicateButton& getModelButton(int index) const { return *modelButtons[(size_t) index]; }
    juce::Button& getCloseButton() const;
    const juce::Label& getNameLabel() const { return *nameLabel; }
    const juce::TextEditor& getDescriptionEditor() const { return *description; }

private:
    void pick_(int model);
    void showTexts_(int model, juce::NotificationType notification);

    juce_plugin_template::PluginProcessor& processor;
    std::unique_ptr<SimpleSkinnedComponent> background;
    std::unique_ptr<SkinnedButton> closeButton;
    std::vector<std::unique_ptr<SelectionIndicateButton>> modelButtons;
    std::unique_ptr<juce::Label> nameLabel;
    std::unique_ptr<juce::TextEditor> description;
    juce::ValueTree editorTree;
    juce::ValueTree temporaryTree;
    juce::CachedValue<int> selectedModel;
    juce::CachedValue<bool> browserShown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PedalBrowser)
};

} // namespace plumo::quillon_plugin::ui
