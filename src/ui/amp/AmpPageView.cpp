/*
 * Turns amplifier type, cabinet type and amplifier on/off into one picture number and shows that
 * picture behind the control panels. Parameter attachments write the three choices into the
 * temporary state tree; the tree listener refreshes the cached values and schedules updateView,
 * which looks up the picture, starts the fade and enters or leaves the dialog state. The browsers
 * are opened and closed through two flags in the same tree, so other components can ask for them
 * without knowing this page. The cached values have to be bound before the attachments are made.
 */
#include "ui/amp/AmpPageView.h"

#include "processor/ApvtsManager.h"
#include "processor/PluginProcessor.h"
#include "processor/PropertyIdentifier.h"
#include "ui/amp/AmpControlPanel.h"
#include "ui/amp/AmpPageParts.h"
#include "ui/amp/PerspectiveLabel.h"
#include "ui/foundation/SkinElementIds.h"
#include "ui/foundation/SkinnedControls.h"

namespace plumo::quillon_plugin::ui {

namespace id = juce_plugin_template::PropertyIdentifier;

namespace {

constexpr int userIrCabinet = 13;

// Position of an amplifier type among the pictures: QV, WN380, Ravelin.
int ampRank(int ampType)
{
    switch (ampType)
    {
        case 1: return 0;
        case 2: return 1;
        case 0: return 2;
        default: return -1;
    }
}

} // namespace

// The pictures lie in four runs: 0-56 lit and 57-113 unlit, with 19 cabinets for each amplifier,
// then 114-116 lit and 117-119 unlit for the user cabinet. Type 2 (rank 1) on cabinet 15 gives 19
// + 14 = 33 when on and 90 when off; type 0 (rank 2) on the user cabinet gives 116 or 119.
int AmpPageView::compositionIndex(int ampType, int cabinetType, bool ampOn)
{
    const int k = ampRank(ampType);
    if (k < 0 || cabinetType < 0 || cabinetType > 19)
        return -1;
    if (cabinetType == userIrCabinet)
        return (ampOn ? 114 : 117) + k;
    // The user cabinet sits in the middle of the type numbers but has its own run, so the types
    // above it move down by one to close the gap.
    const int j = cabinetType < userIrCabinet ? cabinetType : cabinetType - 1;
    return (ampOn ? 0 : 57) + 19 * k + j;
}

juce::String AmpPageView::cabinetPageFor(int cabinetType)
{
    if (cabinetType >= 0 && cabinetType <= 6)
        return "wn_series";
    if (cabinetType >= 7 && cabinetType <= 12)
        return "jm_series";
    if (cabinetType == userIrCabinet)
        return "user_ir";
    if (cabinetType >= 14 && cabinetType <= 19)
        return "xf_series";
    return {};
}

AmpPageView::AmpPageView(juce_plugin_template::PluginProcessor& p)
    : processor(p), editorState(p.editorState), temporaryState(p.temporaryState)
{
    animator = std::make_unique<plumo::ComponentAnimator>();

    // Holds 3 x 20 x 2 = 120 entries. A selection outside these ranges has no entry, which is how
    // updateView notices it.
    for (int ampType = 0; ampType <= 2; ++ampType)
        for (int cabinetType = 0; cabinetType <= 19; ++cabinetType)
            for (bool on : { false, true })
                compositionMap[{ ampType, cabinetType, on }] = compositionIndex(ampType, cabinetType, on);

    using juce_plugin_template::SkinElementIds::AmpPage_Background;
    // The order of adding sets the stacking: this picture lowest, the fading one over it, then the
    // panels.
    background = std::make_unique<SimpleSkinnedComponent>(AmpPage_Background, processor.skinManager);
    background->setName("Background");
    addAndMakeVisible(*background);
    fadingBackground = std::make_unique<SimpleSkinnedComponent>(AmpPage_Background, processor.skinManager);
    fadingBackground->setName("FadingBackground");
    // Shown only while it carries the previous picture into a fade.
    addChildComponent(*fadingBackground);
    for (auto* picture : { background.get(), fadingBackground.get() })
        picture->setInterceptsMouseClicks(false, false);

    ampControlPanel = std::make_unique<AmpControlPanel>(processor);
    addAndMakeVisible(*ampControlPanel);

    cabinetControlPanel = ampPageParts::createCabinetControlPanel(processor);
    addAndMakeVisible(*cabinetControlPanel);

    ampBrowser = ampPageParts::createAmpBrowser(processor);
    cabinetBrowser = ampPageParts::createCabinetBrowser(processor, cabinetBrowserPageId);

    temporaryState.addListener(this);
    ampCabinetComposition.referTo(temporaryState, id::AmpPage_AmpCabinetComposition, nullptr, 0);
    ampSelection.referTo(temporaryState, id::AmpPage_AmpSelection, nullptr, 0);
    cabinetSelection.referTo(temporaryState, id::AmpPage_CabinetSelection, nullptr, 0);
    ampStatus.referTo(temporaryState, id::AmpPage_AmpStatus, nullptr, false);
    presentAmpBrowser.referTo(temporaryState, id::AmpPage_PresentAmpBrowser, nullptr, false);
    presentCabinetBrowser.referTo(temporaryState, id::AmpPage_PresentCabinetBrowser, nullptr, false);
    fadeAnimationDurationMsec.referTo(temporaryState, id::AmpPage_FadeAnimationDurationMsec, nullptr, 0);
    // Taken from the tree so that only a later step from false to true counts as opening.
    cabinetBrowserPresented = presentCabinetBrowser.get();

    auto& parameters = *processor.apvtsManager;
    // The initial update runs the callback before this returns, so the callbacks may use only
    // members that are already set up. A missing parameter gives a null attachment, and the cached
    // value keeps what the tree holds.
    auto attach = [&](unsigned index, std::function<void(float)> callback) -> std::unique_ptr<juce::ParameterAttachment> {
        auto* parameter = parameters.getProgramParameterByIndex(index);
        if (parameter == nullptr)
            return nullptr;
        auto attachment = std::make_unique<juce::ParameterAttachment>(*parameter, std::move(callback),
                                                                      processor.undoManager.get());
        attachment->sendInitialUpdate();
        return attachment;
    };
    ampTypeAttachment = attach(0, [this](float v) { ampSelection = juce::jlimit(0, 2, juce::roundToInt(v)); });
    ampOnAttachment = attach(1, [this](float v) { ampStatus = juce::roundToInt(v) != 0; });
    // The cabinet number is not clamped as the amplifier type is; updateView keeps the current
    // picture for a number it cannot find.
    cabinetTypeAttachment = attach(28, [this](float v) { cabinetSelection = juce::roundToInt(v); });

    auto userIr = parameters.getPrivateTree().state.getChildWithProperty("id", "User_IR_Param");
    if (userIr.isValid() && userIr.hasProperty("path"))
    {
        // The value now follows the tree property, and later path changes arrive in valueChanged.
        // The path present at this moment is not reported, hence the direct updateIrName call at
        // the end of the constructor.
        userIrPath.referTo(userIr.getPropertyAsValue("path", nullptr));
        userIrPath.addListener(this);
    }

    perspectiveLabel = std::make_unique<PerspectiveLabel>();
    addChildComponent(*perspectiveLabel);

    updateIrName();
    updateView();
}

AmpPageView::~AmpPageView()
{
    // Done here because the browsers are members and would already be destroyed by the time a base
    // class destructor runs.
    leaveDialogStateForGood();
    cancelPendingUpdate();
    temporaryState.removeListener(this);
    userIrPath.removeListener(this);
    ampTypeAttachment = nullptr;
    cabinetTypeAttachment = nullptr;
    ampOnAttachment = nullptr;
    animator->cancelAllAnimations(true);
}

void AmpPageView::paint(juce::Graphics& g) { g.fillAll(juce::Colour(0xff202b36)); }

void AmpPageView::resized()
{
    animator->cancelAllAnimations(true);
    const auto bounds = getLocalBounds();
    background->setBounds(bounds);
    fadingBackground->setBounds(bounds);
    ampControlPanel->setBounds(44, 398, 640, 188);
    cabinetControlPanel->setBounds(656, 398, 324, 188);
    perspectiveLabel->setBounds(310, 240, 600, 148);
    ampBrowser->setBounds(bounds);
    cabinetBrowser->setBounds(bounds);
}

void AmpPageView::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    // A tree listener also hears about changes in child trees, which do not concern the page.
    if (tree != temporaryState)
        return;
    if (property == id::AmpPage_AmpSelection)
        ampSelection.forceUpdateOfCachedValue();
    else if (property == id::AmpPage_CabinetSelection)
        cabinetSelection.forceUpdateOfCachedValue();
    else if (property == id::AmpPage_AmpCabinetComposition)
        ampCabinetComposition.forceUpdateOfCachedValue();
    else if (property == id::AmpPage_PresentAmpBrowser)
        presentAmpBrowser.forceUpdateOfCachedValue();
    else if (property == id::AmpPage_PresentCabinetBrowser)
    {
        // The page identifier is written only on the step from closed to open: opening with
        // cabinet 15 selected gives "xf_series", and choosing another cabinet while the browser is
        // open does not turn its page. The separate flag is needed because the cached value may
        // already hold the new state here.
        const bool wasPresented = cabinetBrowserPresented;
        presentCabinetBrowser.forceUpdateOfCachedValue();
        cabinetBrowserPresented = presentCabinetBrowser.get();
        if (!wasPresented && cabinetBrowserPresented)
            cabinetBrowserPageId = cabinetPageFor(cabinetSelection.get());
    }
    triggerAsyncUpdate();
}

void AmpPageView::valueChanged(juce::Value& value)
{
    if (!value.refersToSameSourceAs(userIrPath))
        return;
    updateIrName();
    triggerAsyncUpdate();
}

juce::Component* AmpPageView::getDialogComponent() const
{
    // If both flags are set, the amplifier browser wins.
    if (presentAmpBrowser.get())
        return ampBrowser.get();
    if (presentCabinetBrowser.get())
        return cabinetBrowser.get();
    return nullptr;
}

void AmpPageView::updateView()
{
    const auto entry = compositionMap.find({ ampSelection.get(), cabinetSelection.get(), ampStatus.get() });
    if (entry != compositionMap.end() && entry->second >= 0)
    {
        const int shown = ampCabinetComposition.get();
        // The old picture fades out over the new one; a change that comes
        // while a fade runs shows at once beneath it.
        if (!animator->isAnimating() && shown != entry->second)
        {
            // A negative number must not reach the unsigned cast, where it would become a huge
            // index.
            fadingBackground->setSkinResourceIndex((juce::uint32) juce::jmax(0, shown));
            fadingBackground->setAlpha(1.0f);
            fadingBackground->setVisible(true);
            fadeAnimationDurationMsec.forceUpdateOfCachedValue();
            animator->fadeOut(fadingBackground.get(), fadeAnimationDurationMsec.get(),
                              plumo::ComponentAnimator::easeOutCubic);
        }
        // This write reports back through the tree listener and schedules another update. That one
        // finds the number unchanged and starts nothing, so the cycle ends.
        ampCabinetComposition = entry->second;
    }
    background->setSkinResourceIndex((juce::uint32) juce::jmax(0, ampCabinetComposition.get()));
    background->repaint();

    perspectiveLabel->setVisible(cabinetSelection.get() == userIrCabinet);

    // Runs on each update, also when a dialog client is added or removed, so a client that joins
    // while a flag is already set still gets its browser.
    if (presentAmpBrowser.get() || presentCabinetBrowser.get())
        enterDialogState();
    else
        exitDialogState();
    repaint();
}

void AmpPageView::updateIrName()
{
    perspectiveLabel->showName(PerspectiveLabel::nameFromPath(userIrPath.toString()));
}

} // namespace plumo::quillon_plugin::ui
