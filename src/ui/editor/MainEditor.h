/*
 * Declares the component that PluginEditor creates, sizes and talks to, mostly through the
 * PluginMainComponent interface. It listens to value trees and is an AsyncUpdater as well, so a
 * triggered update ends in updateView_ on the message thread. The view is laid out at one fixed
 * size; the scale comes from outside, as a transform that PluginEditor sets on the glue component
 * around it. Dialog servers reach it through the InternalDialogClient callbacks, and the blurred
 * image is shared through GlassyImageProvider.
 */
#pragma once

#include "ui/editor/InternalDialogComponentHost.h"
#include "ui/amp/AmpPageView.h"
#include "ui/foundation/ComponentAnimator.h"
#include "ui/header/HeaderView.h"
#include "ui/foundation/GlassyEffect.h"
#include "ui/foundation/InternalDialog.h"
#include "ui/foundation/PluginMainComponent.h"
#include "ui/pedals/PedalPageView.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace plumo::juce_plugin_template {
class PluginProcessor;
class MidiCCProcessorClient;
} // namespace plumo::juce_plugin_template

namespace plumo::quillon_plugin::ui {

class Dialogue;
class TunerComponent;

// The product's main component (1024 x 578): the pages and the header in a
// content layer, and above it an overlay layer with the tuner and the wall
// that closes it, the blurred background, the preset browser, the host of the
// pages' dialogs and the about and error dialogs. Pages, tuner and browser
// follow the temporary editor-state tree.
class MainEditor : public juce_plugin_template::PluginMainComponent,
                   public juce::ValueTree::Listener,
                   public juce::AsyncUpdater,
                   public juce_plugin_template::InternalDialogClient,
                   public GlassyImageProvider
{
public:
    enum eMode
    {
        AmpPage = 0,
        PedalPage = 1,
    };

    MainEditor(juce_plugin_template::PluginProcessor& processor,
               juce_plugin_template::MidiCCProcessorClient& midiCCClient, bool standalone);
    // Must be defined where Dialogue and TunerComponent are complete types: the unique_ptr members
    // below cannot delete a class that is only forward-declared.
    ~MainEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;

    // Unscaled size. PluginEditor multiplies it by the view scaling for the window: an allowed
    // value of 150 gives 1536 x 867.
    juce::Point<int> getViewSize() const override { return { 1024, 578 }; }
    void presentAboutDialog() override;
    void dismissAboutDialog() override;
    // PluginEditor calls this with the result of the version check, which may come long after
    // construction.
    void setUpdateAvailable(bool available, const juce::String& url) override;

    // Lends the member itself, so the reference is valid only as long as this component.
    juce::Image& getGlassyImage() override { return glassyImage; }
    juce::Rectangle<int> getGlassyImageBoundsInTopComponent() override { return getLocalBounds(); }

    void onEnterDialogState(const juce_plugin_template::InternalDialogServer& server) override;
    void onExitDialogState(const juce_plugin_template::InternalDialogServer& server) override;

    // Opens the audio and MIDI settings; set by the editor.
    std::function<void()> onAudioSettingsRequested;

    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    // Structural changes are ignored on purpose of the empty bodies: of the tree callbacks, only a
    // property change can have an effect.
    void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree&) override {}
    void valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree&, int) override {}
    void valueTreeChildOrderChanged(juce::ValueTree&, int, int) override {}
    void valueTreeParentChanged(juce::ValueTree&) override {}
    void valueTreeRedirected(juce::ValueTree&) override {}

    // Several triggerAsyncUpdate calls made before this runs are merged into one updateView_.
    void handleAsyncUpdate() override { updateView_(); }

    // How library notices are shown: title and message. The default is the
    // platform's message box; tests record them instead.
    using NoticePresenter = std::function<void(const juce::String& title, const juce::String& message)>;
    // Static, so one presenter serves every editor in the process.
    static void setNoticePresenter(NoticePresenter presenter);

    // The web pages the menu opens.
    static juce::String manualPageFor(const juce::String& preferredLanguage);
    static juce::String acknowledgementsPage();

    // Parts the tests look at.
    HeaderView* getHeader() const noexcept { return header.get(); }
    // Ownership stays with the unique_ptr members; a pointer kept by the caller dangles once its
    // member is reset.
    AmpPageView* getAmpPage() const noexcept { return ampPage.get(); }
    PedalPageView* getPedalPage() const noexcept { return pedalPage.get(); }
    TunerComponent* getTuner() const noexcept { return tuner.get(); }
    juce::Component* getMouseWall() const noexcept { return mouseWall.get(); }
    juce::Component* getBrowser() const noexcept { return browser.get(); }
    BlurEffectImageView* getBlurView() const noexcept { return blurView.get(); }
    Dialogue* getAboutDialog() const noexcept { return aboutDialog.get(); }
    Dialogue* getErrorDialog() const noexcept { return errorDialog.get(); }
    const juce::URL& getUpdatePage() const noexcept { return updatePage; }
    // Needs dialogHost to exist already, unlike the getters above, which can return null.
    juce::Component& getDialogHost() noexcept { return dialogHost->getHostComponent(); }
    eMode getMode() const noexcept { return mode; }

private:
    // Calls back on the display's vertical blanks until it is reset or destroyed.
    std::unique_ptr<juce::VBlankAttachment> frames;

    void setupView_();
    void setMode_(eMode newMode);
    void updateView_();
    void layout_();
    void toggleTuner_();
    void showLibraryNotices_();
    void triggerRefreshBlurImage(bool show);
    void triggerRefreshGlassyImage();
    void presentDialog();
    void dismissDialog();
    juce::Image snapshotOfContent_();

    juce_plugin_template::PluginProcessor& processor;
    // Not owned. PluginEditor deletes this component before the client, which keeps the reference
    // valid.
    juce_plugin_template::MidiCCProcessorClient& midiCCClient;
    juce::ValueTree editorTree;
    // A listener belongs to the ValueTree object it was added to, not to the shared data, so
    // listening needs a handle that lives as long as this one.
    juce::ValueTree temporaryTree;
    juce::CachedValue<int> viewScaling;
    juce::CachedValue<bool> tunerShown;
    juce::CachedValue<bool> browserShown;
    juce::CachedValue<bool> errorDialogRequested;
    juce::CachedValue<int> pageIndex;
    std::unique_ptr<HeaderView> header;
    std::unique_ptr<Dialogue> aboutDialog;
    std::unique_ptr<Dialogue> errorDialog;
    std::unique_ptr<TunerComponent> tuner;
    std::unique_ptr<juce::TextButton> mouseWall;
    std::unique_ptr<juce::Component> browser;
    std::unique_ptr<AmpPageView> ampPage;
    std::unique_ptr<ComponentAnimationObserver> ampPageAnimationObserver;
    std::unique_ptr<PedalPageView> pedalPage;
    std::unique_ptr<BlurEffectImageView> blurView;
    std::unique_ptr<juce_plugin_template::InternalDialogComponentHost> dialogHost;
    std::shared_ptr<plumo::ui::CachedBlur> glassyBlur;
    juce::Image glassyImage;
    // The layers are declared after the views and so are destroyed before them. A JUCE component
    // detaches its children without deleting them, which leaves each view to its unique_ptr.
    juce::Component contentLayer;
    juce::Component overlayLayer;
    std::unique_ptr<juce::ParameterAttachment> tunerAttachment;
    eMode mode = AmpPage;
    // Same value as PluginEditor's backgroundColour, which fills the space around the scaled view;
    // change both to keep them alike.
    juce::Colour backgroundColour{ 0xff333333 };
    std::shared_ptr<juce::TooltipWindow> tooltipWindow;
    bool standalone;
    juce::URL updatePage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainEditor)
};

} // namespace plumo::quillon_plugin::ui
