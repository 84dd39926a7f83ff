#include "ui/editor/MainEditor.h"

#include "processor/PluginProcessor.h"
#include "presets/browser/ProgramBrowserEditor.h"
#include "processor/PropertyIdentifier.h"
#include "ui/editor/Dialogs.h"
#include "ui/foundation/UrlOpener.h"
#include "ui/foundation/MidiCCProcessorClient.h"
#include "ui/foundation/TunerComponent.h"

#ifndef QUILLON_FIRM_SITE
#define QUILLON_FIRM_SITE "https://www.quillon.example"
#endif
#ifndef QUILLON_REDIRECT_SITE
#define QUILLON_REDIRECT_SITE "https://redirect.quillon.example"
#endif

namespace plumo::quillon_plugin::ui {

using juce_plugin_template::PropertyIdentifier::Main_PresentDialog;
using juce_plugin_template::PropertyIdentifier::Main_PresentTuner;
using juce_plugin_template::PropertyIdentifier::PresentBrowser;
using juce_plugin_template::PropertyIdentifier::PresentPageIndex;
using juce_plugin_template::PropertyIdentifier::ViewScaling;

namespace {

MainEditor::NoticePresenter& noticePresenter()
{
    static MainEditor::NoticePresenter presenter;
    return presenter;
}

void showNotice(const juce::String& title, const juce::String& message)
{
    if (auto& presenter = noticePresenter())
    {
        presenter(title, message);
        return;
    }
    juce::NativeMessageBox::showMessageBoxAsync(juce::MessageBoxIconType::InfoIcon, title, message, nullptr,
                                                nullptr);
}

} // namespace

void MainEditor::setNoticePresenter(NoticePresenter presenter) { noticePresenter() = std::move(presenter); }

juce::String MainEditor::manualPageFor(const juce::String& preferredLanguage)
{
    const bool japanese = preferredLanguage == "ja-JP" || preferredLanguage == "ja";
    return juce::String(QUILLON_REDIRECT_SITE) + "/redirect/quillon_plugin_suite/" + (japanese ? "ja" : "en")
           + "/manual";
}

juce::String MainEditor::acknowledgementsPage()
{
    return juce::String(QUILLON_FIRM_SITE) + "/pages/third-party-software-acknowledgments";
}

MainEditor::MainEditor(juce_plugin_template::PluginProcessor& p,
                       juce_plugin_template::MidiCCProcessorClient& client, bool isStandalone)
    : processor(p), midiCCClient(client), editorTree(p.editorState), temporaryTree(p.temporaryState),
      standalone(isStandalone)
{
    editorTree.addListener(this);
    viewScaling.referTo(editorTree, ViewScaling, nullptr, 0);
    temporaryTree.addListener(this);
    tunerShown.referTo(temporaryTree, Main_PresentTuner, nullptr, false);
    browserShown.referTo(temporaryTree, PresentBrowser, nullptr, false);
    pageIndex.referTo(temporaryTree, PresentPageIndex, nullptr, 0);
    errorDialogRequested.referTo(temporaryTree, Main_PresentDialog, nullptr, false);

    contentLayer.setName("ContentLayer");
    overlayLayer.setName("OverlayLayer");
    setOpaque(true);
    tooltipWindow = std::make_shared<juce::TooltipWindow>(this);
    tooltipWindow->setOpaque(false);

    mode = pageIndex.get() == PedalPage ? PedalPage : AmpPage;
    setupView_();

    // On screen, the window's frames look for the processor's requests: its
    // timer need not wake the application at rest.
    frames = std::make_unique<juce::VBlankAttachment>(this, [this] { processor.lookForRequests(); });
}

void MainEditor::parentHierarchyChanged()
{
    processor.setRestTicksFromEditor(getPeer() != nullptr);
}

void MainEditor::setupView_()
{
    for (auto* layer : { &contentLayer, &overlayLayer })
    {
        layer->setInterceptsMouseClicks(false, true);
        addAndMakeVisible(*layer);
    }

    ampPage = std::make_unique<AmpPageView>(processor);
    contentLayer.addChildComponent(*ampPage);
    // The page's fades change what the glass shows behind the dialogs.
    ampPageAnimationObserver = std::make_unique<ComponentAnimationObserver>(&ampPage->getAnimator());
    ampPageAnimationObserver->callback = [this] { triggerRefreshGlassyImage(); };
    pedalPage = std::make_unique<PedalPageView>(processor, midiCCClient);
    contentLayer.addChildComponent(*pedalPage);

    header = std::make_unique<HeaderView>(processor, viewScaling);
    juce::Component::SafePointer<MainEditor> safe(this);
    header->onAmpPageButtonClicked = [this] {
        setMode_(AmpPage);
        updateView_();
    };
    header->onPedalPageButtonClicked = [this] {
        setMode_(PedalPage);
        updateView_();
    };
    header->onTunerButtonClicked = [safe] {
        if (safe != nullptr)
            safe->toggleTuner_();
    };
    header->onUndoButtonClicked = [safe] {
        if (safe != nullptr && safe->processor.undoManager->canUndo())
            safe->processor.undoManager->undo();
    };
    header->onRedoButtonClicked = [safe] {
        if (safe != nullptr && safe->processor.undoManager->canRedo())
            safe->processor.undoManager->redo();
    };
    header->onAboutSelected = [this] { presentAboutDialog(); };
    header->onLoadCCMapSelected = [this] { processor.midiCCProcessor->load(); };
    header->onSaveCCMapSelected = [this] { processor.midiCCProcessor->save(); };
    header->onClearCCMapSelected = [this] { processor.midiCCProcessor->clearAssignments(); };
    header->onLatestVersionSelected = [this] {
        // The download page the feed names: only on the feed's own host.
        juce_plugin_template::openFeedUrl(updatePage.toString(true));
        header->setUpdateAvailable(false);
    };
    header->onInitializePresetSelected = [this] {
        if (auto* op = processor.getProgramOperator())
            op->loadToCurrentProgram(op->getInitProgram());
    };
    header->onManualSelected = [] {
        juce_plugin_template::openUrl(manualPageFor(juce::SystemStats::getDisplayLanguage()));
    };
    header->onAcknowledgementsSelected = [] { juce_plugin_template::openUrl(acknowledgementsPage()); };
    if (standalone)
        header->onAudioSettingsSelected = [this] {
            if (onAudioSettingsRequested)
                onAudioSettingsRequested();
        };
    contentLayer.addAndMakeVisible(*header);

    mouseWall = std::make_unique<juce::TextButton>("Tuner Background Mouse Wall");
    mouseWall->setAlpha(0.0f);
    mouseWall->setWantsKeyboardFocus(false);
    mouseWall->onClick = [safe] {
        if (safe != nullptr)
            safe->toggleTuner_();
    };
    overlayLayer.addAndMakeVisible(*mouseWall);

    tuner = std::make_unique<TunerComponent>(processor);
    tuner->setSize(226, 113);
    overlayLayer.addAndMakeVisible(*tuner);

    blurView = std::make_unique<BlurEffectImageView>(20.0f);
    blurView->setName("BlurView");
    blurView->setDarkOverlay(true);
    overlayLayer.addChildComponent(*blurView);

    glassyBlur = std::make_shared<plumo::ui::CachedBlur>(80);

    if (auto* op = processor.getProgramOperator())
    {
        browser = std::make_unique<juce_plugin_template::ProgramBrowserEditor>(*op, temporaryTree);
        overlayLayer.addAndMakeVisible(*browser);
    }

    dialogHost = std::make_unique<juce_plugin_template::InternalDialogComponentHost>();
    overlayLayer.addChildComponent(dialogHost->getHostComponent());

    updateView_();
    layout_();

    ampPage->registerInternalDialogClient(this);
    pedalPage->registerInternalDialogClient(this);

    // Global parameter 8 is the tuner's state; "Main::PresentTuner" mirrors it.
    const auto tunerId = processor.apvtsManager->getGlobalParameterIdFromParamIndex(8);
    if (auto* parameter = processor.apvtsManager->getGlobalTree().getParameter(juce::String(tunerId)))
    {
        tunerAttachment = std::make_unique<juce::ParameterAttachment>(
            *parameter,
            [this](float value) {
                const auto on = juce::roundToInt(value);
                if (on == 1)
                    tunerShown = true;
                else if (on == 0)
                    tunerShown = false;
            },
            processor.undoManager.get());
        tunerAttachment->sendInitialUpdate();
    }
}

MainEditor::~MainEditor()
{
    frames = nullptr;
    processor.setRestTicksFromEditor(false);
    ampPageAnimationObserver = nullptr;
    ampPage->unregisterInternalDialogClient(this);
    pedalPage->unregisterInternalDialogClient(this);
    temporaryTree.removeListener(this);
    editorTree.removeListener(this);
    tunerAttachment = nullptr;
}

void MainEditor::paint(juce::Graphics& g) { g.fillAll(backgroundColour); }

void MainEditor::resized()
{
    layout_();
    updateView_();
}

void MainEditor::layout_()
{
    const int w = getWidth();
    const int h = getHeight();
    contentLayer.setBounds(0, 0, w, h);
    overlayLayer.setBounds(0, 0, w, h);
    if (ampPage != nullptr)
        ampPage->setBounds(0, 0, w, h);
    if (pedalPage != nullptr)
        pedalPage->setBounds(0, 0, w, h);
    if (browser != nullptr)
        browser->setBounds(0, 0, std::max(0, w), std::max(0, h));
    if (header != nullptr)
        header->setBounds(0, 0, w, 98);
    if (tuner != nullptr)
    {
        tuner->setBounds(579, 48, 226, 113);
        if (mouseWall != nullptr)
            mouseWall->setBounds(0, 0, w, h);
    }
    if (blurView != nullptr)
        blurView->setBounds(0, 0, w, h);
    if (aboutDialog != nullptr)
        aboutDialog->setBounds(0, 0, w, h);
    if (dialogHost != nullptr)
        dialogHost->getHostComponent().setBounds(0, 0, w, h);
}

void MainEditor::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != temporaryTree)
        return;
    if (property == Main_PresentTuner)
    {
        tunerShown.forceUpdateOfCachedValue();
        triggerAsyncUpdate();
    }
    else if (property == PresentBrowser)
    {
        browserShown.forceUpdateOfCachedValue();
        triggerAsyncUpdate();
    }
    else if (property == PresentPageIndex)
    {
        pageIndex.forceUpdateOfCachedValue();
        mode = pageIndex.get() == PedalPage ? PedalPage : AmpPage;
        triggerAsyncUpdate();
    }
    else if (property == Main_PresentDialog)
    {
        errorDialogRequested.forceUpdateOfCachedValue();
        if (errorDialogRequested.get())
            presentDialog();
    }
}

void MainEditor::setMode_(eMode newMode)
{
    if (newMode != mode)
    {
        mode = newMode;
        if (processor.midiCCProcessor->isLearning())
            processor.midiCCProcessor->stopLearning();
    }
    pageIndex = static_cast<int>(mode);
}

void MainEditor::updateView_()
{
    if (ampPage != nullptr)
        ampPage->setVisible(mode == AmpPage);
    if (pedalPage != nullptr)
        pedalPage->setVisible(mode == PedalPage);

    bool blur = false;
    if (browser != nullptr)
    {
        blur = browserShown.get();
        browser->setVisible(blur);
        if (blur)
            showLibraryNotices_();
    }
    if (tuner != nullptr)
    {
        tuner->setVisible(tunerShown.get());
        if (mouseWall != nullptr)
            mouseWall->setVisible(tunerShown.get());
    }
    triggerRefreshBlurImage(blur);
    triggerRefreshGlassyImage();
}

void MainEditor::showLibraryNotices_()
{
    auto* op = processor.getProgramOperator();
    if (op == nullptr)
        return;
    auto& library = op->getBrowserDatasource();
    while (auto notice = library.popAlertMessage())
    {
        juce::String title, text;
        if (notice->type == 1)
        {
            title = juce::translate("Favorite has changed");
            text = juce::translate("Program file registered in Favorite have been deleted.");
        }
        else if (notice->type == 2)
        {
            title = juce::translate("Program Change has changed");
            text = juce::translate("Program file registered in Program Change have been deleted.");
        }
        else
            continue;
        auto message = text + "\n";
        for (const auto& path : notice->paths)
            message << "\n" << path;
        showNotice(title, message);
    }
}

void MainEditor::toggleTuner_()
{
    if (tunerAttachment != nullptr)
        tunerAttachment->setValueAsCompleteGesture(tunerShown.get() ? 0.0f : 1.0f);
}

juce::Image MainEditor::snapshotOfContent_()
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return {};
    return contentLayer.createComponentSnapshot(getLocalBounds(), true, 1.0f);
}

void MainEditor::triggerRefreshBlurImage(bool show)
{
    if (blurView == nullptr)
        return;
    if (show)
        blurView->setSourceImage(snapshotOfContent_());
    blurView->setVisible(show);
}

void MainEditor::triggerRefreshGlassyImage()
{
    const auto snapshot = snapshotOfContent_();
    if (!snapshot.isValid())
    {
        glassyImage = {};
        return;
    }
    glassyImage = glassyBlur->render(snapshot).rescaled(getWidth(), getHeight());
}

void MainEditor::onEnterDialogState(const juce_plugin_template::InternalDialogServer& server)
{
    auto& host = dialogHost->getHostComponent();
    bool showBlur = false;
    const bool isAmpPage = &server == static_cast<juce_plugin_template::InternalDialogServer*>(ampPage.get());
    const bool isPedalPage = &server == static_cast<juce_plugin_template::InternalDialogServer*>(pedalPage.get());
    if (isAmpPage || isPedalPage)
    {
        if (auto* dialog = server.getDialogComponent())
        {
            dialog->setVisible(true);
            if (dialog->getParentComponent() != &host)
                host.addAndMakeVisible(dialog);
        }
        showBlur = isAmpPage;
    }
    if (host.getNumChildComponents() > 0)
    {
        triggerRefreshBlurImage(showBlur);
        triggerRefreshGlassyImage();
        host.setVisible(true);
    }
}

void MainEditor::onExitDialogState(const juce_plugin_template::InternalDialogServer& server)
{
    auto& host = dialogHost->getHostComponent();
    if (&server == static_cast<juce_plugin_template::InternalDialogServer*>(ampPage.get())
        || &server == static_cast<juce_plugin_template::InternalDialogServer*>(pedalPage.get()))
    {
        if (auto* dialog = server.getDialogComponent())
            host.removeChildComponent(dialog);
        else
            host.removeAllChildren();
    }
    if (host.getNumChildComponents() == 0)
    {
        host.setVisible(false);
        if (blurView != nullptr)
            blurView->setVisible(false);
        triggerRefreshGlassyImage();
    }
}

void MainEditor::presentAboutDialog()
{
    triggerRefreshBlurImage(false);
    triggerRefreshGlassyImage();
    juce::Component::SafePointer<MainEditor> safe(this);
    auto pane = std::make_unique<AboutPane>(processor);
    pane->setSize(480, 190);
    pane->setWantsKeyboardFocus(false);
    pane->setMouseClickGrabsKeyboardFocus(false);
    pane->onClick = [safe] {
        if (safe != nullptr)
            safe->dismissAboutDialog();
    };
    aboutDialog = std::make_unique<Dialogue>(std::move(pane), [safe] {
        if (safe != nullptr)
            safe->dismissAboutDialog();
    });
    aboutDialog->setName("AboutDialog");
    aboutDialog->setBounds(getLocalBounds());
    overlayLayer.addAndMakeVisible(*aboutDialog);
}

void MainEditor::dismissAboutDialog()
{
    juce::Component::SafePointer<MainEditor> safe(this);
    juce::MessageManager::callAsync([safe] {
        if (safe != nullptr)
            safe->aboutDialog = nullptr;
    });
}

void MainEditor::presentDialog()
{
    juce::Component::SafePointer<MainEditor> safe(this);
    auto alert = std::make_unique<CommonAlert>();
    alert->setTitleText("Error");
    // The page that raised the alert may say why the file cannot be used.
    const auto message = temporaryTree.getProperty(juce_plugin_template::PropertyIdentifier::Main_DialogMessage)
                             .toString();
    alert->setMessageText(message.isNotEmpty() ? message : "This file is invalid. Supported sample rate is 48 kHz.");
    alert->onClick = [safe] {
        if (safe != nullptr)
            safe->dismissDialog();
    };
    alert->setWantsKeyboardFocus(false);
    alert->setMouseClickGrabsKeyboardFocus(false);
    alert->setSize(200, 220);
    errorDialog = std::make_unique<Dialogue>(std::move(alert), [safe] {
        if (safe != nullptr)
            safe->dismissDialog();
    });
    errorDialog->setName("ErrorDialog");
    errorDialog->setBounds(getLocalBounds());
    overlayLayer.addAndMakeVisible(*errorDialog);
}

void MainEditor::dismissDialog()
{
    // Only this alert goes: another one may be presented before the message
    // arrives.
    juce::Component::SafePointer<MainEditor> safe(this);
    juce::Component::SafePointer<Dialogue> dismissed(errorDialog.get());
    juce::MessageManager::callAsync([safe, dismissed] {
        if (safe != nullptr && dismissed != nullptr && safe->errorDialog.get() == dismissed.getComponent())
            safe->errorDialog = nullptr;
    });
    temporaryTree.removeProperty(juce_plugin_template::PropertyIdentifier::Main_DialogMessage, nullptr);
    errorDialogRequested = false;
}

void MainEditor::setUpdateAvailable(bool available, const juce::String& url)
{
    if (header != nullptr)
        header->setUpdateAvailable(available);
    updatePage = juce::URL(url);
}

} // namespace plumo::quillon_plugin::ui
