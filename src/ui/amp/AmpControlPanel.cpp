/*
 * Keeps one faceplate per amplifier type alive and shows the one named by the selection in the
 * temporary state tree. A header arrow goes through selectAmp to the type parameter; the
 * attachment's callback writes the selection into the tree, and the tree listener notes what was
 * shown before and schedules updateView. The faceplates thus follow the parameter whether it was
 * moved by an arrow, undo or automation. The cached values must be bound before the attachment
 * sends its first value.
 */
#include "ui/amp/AmpControlPanel.h"

#include "processor/ApvtsManager.h"
#include "processor/PluginProcessor.h"
#include "processor/PropertyIdentifier.h"

namespace plumo::quillon_plugin::ui {

namespace id = juce_plugin_template::PropertyIdentifier;

AmpControlPanel::AmpControlPanel(juce_plugin_template::PluginProcessor& p)
    : processor(p), editorState(p.editorState), temporaryState(p.temporaryState)
{
    animator = std::make_unique<plumo::ComponentAnimator>();

    // Made in this order, which is also their stacking order.
    juce::Component::SafePointer<AmpControlPanel> safe(this);
    for (int type : { 1, 2, 0 })
    {
        std::unique_ptr<amp::AmpPanel> panel;
        if (type == 1)
            panel = std::make_unique<amp::QV>(processor);
        else if (type == 2)
            panel = std::make_unique<amp::WN>(processor);
        else
            panel = std::make_unique<amp::RZ>(processor);
        panel->onBrowse = [safe] {
            if (safe != nullptr)
                safe->presentAmpBrowser = true;
        };
        // The steps wrap around: previous from type 0 goes to 2, next from 2 goes to 0.
        panel->onPrevious = [safe, type] {
            if (safe != nullptr)
                safe->selectAmp(type > 0 ? type - 1 : 2);
        };
        panel->onNext = [safe, type] {
            if (safe != nullptr)
                safe->selectAmp(type < 2 ? type + 1 : 0);
        };
        addAndMakeVisible(*panel);
        ampPanels[(size_t) type] = std::move(panel);
    }

    temporaryState.addListener(this);
    ampSelection.referTo(temporaryState, id::AmpPage_AmpSelection, nullptr, 0);
    presentAmpBrowser.referTo(temporaryState, id::AmpPage_PresentAmpBrowser, nullptr, false);
    fadeAnimationDurationMsec.referTo(temporaryState, id::AmpPage_FadeAnimationDurationMsec, nullptr, 0);

    if (auto* ampType = processor.apvtsManager->getProgramParameterByIndex(0))
    {
        ampTypeAttachment = std::make_unique<juce::ParameterAttachment>(
            *ampType, [this](float v) { ampSelection = juce::jlimit(0, 2, juce::roundToInt(v)); },
            processor.undoManager.get());
        ampTypeAttachment->sendInitialUpdate();
    }
    lastSelection = ampSelection.get();
    updateView();
}

AmpControlPanel::~AmpControlPanel()
{
    ampTypeAttachment = nullptr;
    cancelPendingUpdate();
    temporaryState.removeListener(this);
    animator->cancelAllAnimations(true);
}

void AmpControlPanel::selectAmp(int ampType)
{
    if (ampTypeAttachment != nullptr)
        ampTypeAttachment->setValueAsCompleteGesture((float) ampType);
}

void AmpControlPanel::resized()
{
    // A fade is started with the panel's current bounds as its target, so it is ended before new
    // bounds are set.
    animator->cancelAllAnimations(true);
    for (auto& panel : ampPanels)
        panel->setBounds(getLocalBounds());
}

void AmpControlPanel::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != temporaryState)
        return;
    if (property == id::AmpPage_AmpSelection)
    {
        // The value -1 means no fade, so a change during a running fade swaps panels at once. Two
        // changes before the update runs, 1 to 2 to 0, leave 2 here; that panel was never visible,
        // so nothing fades and panel 1 is simply hidden.
        previousSelection = animator->isAnimating() ? -1 : lastSelection;
        ampSelection.forceUpdateOfCachedValue();
        lastSelection = ampSelection.get();
        triggerAsyncUpdate();
    }
    else if (property == id::AmpPage_PresentAmpBrowser)
    {
        presentAmpBrowser.forceUpdateOfCachedValue();
        triggerAsyncUpdate();
    }
}

void AmpControlPanel::updateView()
{
    fadeAnimationDurationMsec.forceUpdateOfCachedValue();
    const int duration = fadeAnimationDurationMsec.get();
    const int selected = juce::jlimit(0, 2, ampSelection.get());

    if (previousSelection >= 0 && previousSelection <= 2 && previousSelection != selected)
    {
        auto* old = ampPanels[(size_t) previousSelection].get();
        if (duration > 0 && old->isShowing())
            animator->animateComponent(old, old->getBounds(), 0.0f, duration, true, 0.0, 0.0,
                                       plumo::ComponentAnimator::easeOutCubic);
        old->setVisible(false);
    }
    // This also hides the selected panel when it is not fading, so the lines that show it must
    // come after.
    for (auto& panel : ampPanels)
        if (!animator->isAnimating(panel.get()))
            panel->setVisible(false);

    auto& shown = *ampPanels[(size_t) selected];
    // Going back to a panel that is still fading out lands here with the fade running. It is
    // cancelled first, then the alpha is restored, since the fade was heading for 0.
    animator->cancelAnimation(&shown, true);
    shown.setAlpha(1.0f);
    shown.setVisible(true);
    repaint();
}

} // namespace plumo::quillon_plugin::ui
