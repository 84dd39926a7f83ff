#pragma once

#include "ui/foundation/ComponentAnimator.h"
#include "ui/foundation/InternalDialog.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>
#include <tuple>

namespace plumo::juce_plugin_template {
class PluginProcessor;
}

namespace plumo::quillon_plugin::ui {

class AmpControlPanel;
class PerspectiveLabel;
class SimpleSkinnedComponent;

// Page 0 of the main editor: the chosen amplifier standing on the chosen
// cabinet, lit or unlit, as one full-page picture that cross-fades on every
// change; the amplifier and cabinet control panels over it; the user
// impulse response's file name across the pictured cabinet. It offers the
// amplifier and cabinet browsers to the main editor as in-window dialogs.
class AmpPageView : public juce::Component,
                    public juce::ValueTree::Listener,
                    public juce::AsyncUpdater,
                    public juce_plugin_template::InternalDialogServer,
                    public juce::Value::Listener
{
public:
    explicit AmpPageView(juce_plugin_template::PluginProcessor& processor);
    ~AmpPageView() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged(juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged(juce::ValueTree&) override {}
    void valueTreeRedirected(juce::ValueTree&) override {}

    void handleAsyncUpdate() override { updateView(); }

    juce::Component* getDialogComponent() const override;
    juce::String getDialogMessage() override { return "AmpPageView::getDialogMessage()"; }
    void onDialogClientAdded() override { updateView(); }
    void onDialogClientRemoved() override { updateView(); }

    void valueChanged(juce::Value& value) override;

    void updateView();
    // Renders the user impulse response's name into the perspective label.
    void updateIrName();

    // The picture of (amplifier type, cabinet type, amplifier on), or -1 when
    // the combination has none.
    static int compositionIndex(int ampType, int cabinetType, bool ampOn);
    // The cabinet browser page that holds a cabinet type ("" for none).
    static juce::String cabinetPageFor(int cabinetType);

    plumo::ComponentAnimator& getAnimator() noexcept { return *animator; }

    // Parts the tests and the main editor look at.
    SimpleSkinnedComponent& getBackground() noexcept { return *background; }
    SimpleSkinnedComponent& getFadingBackground() noexcept { return *fadingBackground; }
    AmpControlPanel& getAmpControlPanel() noexcept { return *ampControlPanel; }
    juce::Component& getCabinetControlPanel() noexcept { return *cabinetControlPanel; }
    juce::Component& getAmpBrowser() noexcept { return *ampBrowser; }
    juce::Component& getCabinetBrowser() noexcept { return *cabinetBrowser; }
    juce::Value& getCabinetBrowserPageId() noexcept { return cabinetBrowserPageId; }
    PerspectiveLabel& getPerspectiveLabel() noexcept { return *perspectiveLabel; }

private:
    juce_plugin_template::PluginProcessor& processor;
    // Made first: the fades of everything below.
    std::unique_ptr<plumo::ComponentAnimator> animator;
    std::unique_ptr<SimpleSkinnedComponent> background;
    std::unique_ptr<SimpleSkinnedComponent> fadingBackground;
    std::unique_ptr<AmpControlPanel> ampControlPanel;
    std::unique_ptr<juce::Component> cabinetControlPanel;
    std::unique_ptr<juce::Component> ampBrowser;
    std::unique_ptr<juce::Component> cabinetBrowser;
    juce::Value cabinetBrowserPageId;
    std::unique_ptr<PerspectiveLabel> perspectiveLabel;
    std::map<std::tuple<int, int, bool>, int> compositionMap;
    juce::ValueTree editorState;
    juce::ValueTree temporaryState;
    juce::CachedValue<int> ampCabinetComposition, ampSelection, cabinetSelection;
    juce::CachedValue<bool> presentAmpBrowser, presentCabinetBrowser, ampStatus;
    juce::CachedValue<int> fadeAnimationDurationMsec;
    std::unique_ptr<juce::ParameterAttachment> ampTypeAttachment, cabinetTypeAttachment, ampOnAttachment;
    juce::Value userIrPath;
    // Whether the cabinet browser was asked for when the tree last said so.
    bool cabinetBrowserPresented = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(AmpPageView)
};

} // namespace plumo::quillon_plugin::ui
