#pragma once

#include "ui/amp/AmpPanel.h"
#include "ui/foundation/ComponentAnimator.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace plumo::juce_plugin_template {
class PluginProcessor;
}

namespace plumo::quillon_plugin::ui {

// The amplifier area of the page: one faceplate of each model, the selected
// one shown and the previous one faded out. Its header actions step the
// amplifier type (one undo step each) and ask for the amplifier browser.
class AmpControlPanel : public juce::Component, public juce::ValueTree::Listener, public juce::AsyncUpdater
{
public:
    explicit AmpControlPanel(juce_plugin_template::PluginProcessor& processor);
    ~AmpControlPanel() override;

    void paint(juce::Graphics&) override {}
    void resized() override;

    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged(juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged(juce::ValueTree&) override {}
    void valueTreeRedirected(juce::ValueTree&) override {}

    void handleAsyncUpdate() override { updateView(); }
    void updateView();

    // The panel of an amplifier type: 0 Ravelin, 1 QV, 2 WN380.
    amp::AmpPanel& getPanel(int ampType) noexcept { return *ampPanels[(size_t) juce::jlimit(0, 2, ampType)]; }
    plumo::ComponentAnimator& getAnimator() noexcept { return *animator; }

private:
    void selectAmp(int ampType);

    juce_plugin_template::PluginProcessor& processor;
    std::array<std::unique_ptr<amp::AmpPanel>, 3> ampPanels;
    juce::ValueTree editorState, temporaryState;
    juce::CachedValue<int> ampSelection;
    juce::CachedValue<bool> presentAmpBrowser;
    std::unique_ptr<juce::ParameterAttachment> ampTypeAttachment;
    std::unique_ptr<plumo::ComponentAnimator> animator;
    juce::CachedValue<int> fadeAnimationDurationMsec;
    int previousSelection = -1;
    // The selection the panels showed last: the cached value may already
    // hold the new one when the tree reports the change.
    int lastSelection = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AmpControlPanel)
};

} // namespace plumo::quillon_plugin::ui
