/*
 * Shows the pedal board and turns picks from the pedal browser into changes of the chain. The
 * dialog is driven by a flag in the temporary state tree: a change records the target position and
 * the board's identity, then an asynchronous update enters or leaves the dialog state. A pick
 * comes back through onModelChosen to applyPedalModelChoice(), which compares that identity before
 * it writes. The identity has to be renewed after each applied pick, or the next one would be
 * refused.
 */
#include "ui/pedals/PedalPageView.h"

#include "processor/ApvtsManager.h"
#include "processor/PluginProcessor.h"
#include "processor/PropertyIdentifier.h"
#include "ui/foundation/SkinElementIds.h"

#include <map>

namespace plumo::quillon_plugin::ui {

namespace Ids = juce_plugin_template::PropertyIdentifier;

PedalPageView::PedalPageView(juce_plugin_template::PluginProcessor& p,
                             juce_plugin_template::MidiCCProcessorClient& ccClient)
    : processor(p), stateTree(p.temporaryState)
{
    setName("PedalPage");
    background = std::make_unique<SimpleSkinnedComponent>(juce_plugin_template::SkinElementIds::PedalPage_PedalBoard_Background_Noise,
                                                          processor.skinManager);
    background->setInterceptsMouseClicks(false, false);
    addAndMakeVisible(*background);

    board = std::make_unique<PedalBoard>(processor, ccClient);
    addAndMakeVisible(*board);

    browser = makePedalBrowser(processor);
    juce::Component::SafePointer<PedalPageView> safe(this);
    browser->onModelChosen = [safe](int model, int targetPosition) {
        if (safe != nullptr)
            safe->applyPedalModelChoice(model, targetPosition);
    };

    stateTree.addListener(this);
    userSelectedStompModel.referTo(stateTree, Ids::PedalPage_UserSelectedStompModel, nullptr, 0);
    presentPedalBrowser.referTo(stateTree, Ids::PedalPage_PresentPedalBrowser, nullptr, false);
    // The listener hears later changes only, so a flag that is already set when the page is built
    // needs its target and identity recorded here.
    if (presentPedalBrowser.get())
    {
        browser->targetPosition = pedalchain::count(processor);
        browserBoard = pedalchain::identityOf(processor);
    }
    updateDialogState_();
}

PedalPageView::~PedalPageView()
{
    cancelPendingUpdate();
    stateTree.removeListener(this);
    // Runs while the browser still exists, since getDialogComponent() hands it out.
    leaveDialogStateForGood();
}

void PedalPageView::paint(juce::Graphics& g) { g.fillAll(juce::Colour(0xff202b36)); }

void PedalPageView::resized()
{
    background->setBounds(getLocalBounds());
    board->setBounds(getLocalBounds());
}

void PedalPageView::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    // A tree's listener is also told about changes in its subtrees, which do not concern the page.
    if (tree != stateTree)
        return;
    if (property == Ids::PedalPage_PresentPedalBrowser)
    {
        // The flag is read before the refresh to tell opening from a repeated true. Opening
        // preselects model 2, the first one in the browser's row.
        const bool wasShown = presentPedalBrowser.get();
        presentPedalBrowser.forceUpdateOfCachedValue();
        if (!wasShown && presentPedalBrowser.get())
            userSelectedStompModel = 2;
        browser->targetPosition = pedalchain::count(processor);
        browserBoard = pedalchain::identityOf(processor);
    }
    // Several changes in a row end in a single dialog update, made later on the message thread.
    triggerAsyncUpdate();
}

void PedalPageView::updateDialogState_()
{
    if (presentPedalBrowser.get())
        enterDialogState();
    else
        exitDialogState();
}

void PedalPageView::applyPedalModelChoice(int model, int targetPosition)
{
    // Stored types are the model plus one, because 0 marks a free slot. Any model outside 0 to 10
    // ends here with nothing written.
    std::map<int, int> typeOfModel;
    for (int m = 0; m <= 10; ++m)
        typeOfModel[m] = m + 1;
    const auto found = typeOfModel.find(model);
    if (found == typeOfModel.end())
        return;
    const int type = found->second;
    const int n = pedalchain::count(processor);

    processor.undoManager->beginNewTransaction();
    // The browser's position belongs to the board it was opened on (or last
    // changed); after a program load it may name someone else's pedal.
    if (browserBoard.has_value() && *browserBoard != pedalchain::identityOf(processor))
        return;

    // With two pedals the browser opens with target 2, which equals n, so the first pick adds a
    // pedal. Now n is 3 and the target still 2, so the next pick changes the type of that new
    // pedal.
    if (targetPosition != n)
    {
        if (targetPosition >= 0 && targetPosition < n)
            pedalchain::write(processor, processor.apvtsManager->getPedalParameter(targetPosition, 0),
                              static_cast<float>(type));
    }
    else if (targetPosition >= 0 && n < 8)
    {
        // Slots are storage places and need not follow chain order. If slots 0 and 2 are in use,
        // the new type goes into slot 1, and the routing entry at index 1 is moved to the target
        // position. With eight pedals this is not reached.
        for (int slot = 0; slot < 8; ++slot)
        {
            auto* typeParameter = pedalchain::slotTypeParameter(processor, slot);
            if (typeParameter == nullptr || typeParameter->getValue() != 0.0f)
                continue;
            pedalchain::write(processor, typeParameter, static_cast<float>(type));
            pedalchain::writeCount(processor, n + 1);
            auto entries = pedalchain::routingEntries(processor);
            pedalchain::moveRoutingEntry(entries, entries[static_cast<size_t>(slot)], targetPosition);
            pedalchain::writeRouting(processor, entries);
            break;
        }
    }
    browserBoard = pedalchain::identityOf(processor);
}

} // namespace plumo::quillon_plugin::ui
