/*
 * Lets the user pick one of three amplifier models and writes the choice to a plugin parameter. A
 * click goes through select_ to the parameter attachment, while the highlight follows
 * AmpPage_AmpSelection in the temporary state. A change to that property or to the presence flag
 * refreshes the cached value and queues updateView, which sets the highlight and the description
 * again. Buttons, labels and layout all index the same slot table, so its order ties them
 * together.
 */
#include "ui/cabinet/AmpBrowser.h"

#include "processor/PluginProcessor.h"
#include "processor/PropertyIdentifier.h"
#include "ui/foundation/ChoiceDialogLook.h"
#include "ui/foundation/SkinElementIds.h"

namespace plumo::quillon_plugin::ui {

namespace {

using namespace juce_plugin_template;

// The row index is the slot, which differs from the amplifier type: type 0 sits in slot 2, type 1
// in slot 0 and type 2 in slot 1.
struct ModelSlot
{
    int ampType;
    const char* label;
    const char* description;
    juce::Rectangle<int> area;
};

// The areas lie over the heads pictured on the background at (32, 32).
const ModelSlot kSlots[3] = {
    { 1, "QV", "amp_QV_txt", { 32 + 422, 32 + 183, 209, 58 } },
    { 2, "WN 380", "amp_WN380_txt", { 32 + 72, 32 + 149, 283, 92 } },
    { 0, "Ravelin", "amp_Ravelin_txt", { 32 + 709, 32 + 184, 181, 57 } },
};

// Returns -1 for a type that has no head; callers test for it before indexing the table.
int slotOfAmpType(int ampType)
{
    for (int i = 0; i < 3; ++i)
        if (kSlots[i].ampType == ampType)
            return i;
    return -1;
}

} // namespace

int AmpBrowser::ampTypeOfSlot(int slot) { return slot >= 0 && slot < 3 ? kSlots[slot].ampType : -1; }

juce::String AmpBrowser::descriptionOf(int ampType)
{
    const int slot = slotOfAmpType(ampType);
    return slot < 0 ? juce::String() : choice::embeddedText(kSlots[slot].description);
}

AmpBrowser::AmpBrowser(PluginProcessor& p)
    : processor(p), editorState(p.editorState), temporaryState(p.temporaryState)
{
    // Children added later draw on top, so the shadow and the background go in before the buttons
    // and labels.
    shadow = std::make_unique<SimpleSkinnedComponent>(SkinElementIds::AmpPage_AmpBrowser_Shadow, processor.skinManager);
    addAndMakeVisible(*shadow);
    background =
        std::make_unique<SimpleSkinnedComponent>(SkinElementIds::AmpPage_AmpBrowser_Background, processor.skinManager);
    addAndMakeVisible(*background);

    // The callbacks hold a weak reference, so one that runs after the browser is destroyed does
    // nothing.
    juce::WeakReference<AmpBrowser> weak(this);
    for (int i = 0; i < 3; ++i)
    {
        const int type = kSlots[i].ampType;
        auto button = std::make_unique<SelectionIndicateButton>();
        button->setTitle(kSlots[i].label);
        button->onClick = [weak, type] {
            if (auto* b = weak.get())
                b->select_(type);
        };
        choice::whenHovered(*button, [weak, type] {
            if (auto* b = weak.get())
                choice::showDescription(*b->descriptionBox, *b->descriptionPanel, descriptionOf(type));
        });
        button->onDoubleClick = [weak] {
            if (auto* b = weak.get())
                b->close_();
        };
        addAndMakeVisible(*button);
        modelButtons[(size_t) i] = std::move(button);

        auto label = std::make_unique<juce::Label>(juce::String(), kSlots[i].label);
        choice::styleNameLabel(*label);
        addAndMakeVisible(*label);
        modelLabels[(size_t) i] = std::move(label);
    }

    titleLabel = std::make_unique<juce::Label>();
    choice::styleTitleLabel(*titleLabel, "AMP BROWSER", 16.0f);
    addAndMakeVisible(*titleLabel);

    closeButton = choice::makeCloseButton(processor.skinManager, [weak] {
        if (auto* b = weak.get())
            b->close_();
    });
    addAndMakeVisible(*closeButton);

    choice::addDescription(*this, descriptionPanel, descriptionBox);

    // JUCE ties listeners to the ValueTree object, not to the data it shares, so the destructor
    // has to remove this one from the same member.
    temporaryState.addListener(this);
    ampSelection.referTo(temporaryState, PropertyIdentifier::AmpPage_AmpSelection, nullptr, 0);
    presentAmpBrowser.referTo(temporaryState, PropertyIdentifier::AmpPage_PresentAmpBrowser, nullptr, false);

    if (auto* parameter = processor.apvtsManager->getProgramParameter(
            processor.apvtsManager->getProgramParameterIdFromParamIndex(0)))
    {
        // Used for writing only: the callback is empty, so nothing in the view is updated through
        // the attachment.
        ampTypeAttachment = std::make_unique<juce::ParameterAttachment>(*parameter, [](float) {},
                                                                        processor.undoManager.get());
        ampTypeAttachment->sendInitialUpdate();
    }
    updateView();
}

AmpBrowser::~AmpBrowser() { temporaryState.removeListener(this); }

void AmpBrowser::resized()
{
    shadow->setBounds(0, 0, 1024, 576);
    background->setBounds(32, 32, 960, 514);
    for (int i = 0; i < 3; ++i)
    {
        const auto area = kSlots[i].area;
        modelButtons[(size_t) i]->setBounds(area);
        // The areas differ in height but share a bottom edge, so the names line up: 215 + 58, 181
        // + 92 and 216 + 57 all give 273, and each label starts at 276.
        modelLabels[(size_t) i]->setBounds(area.getX(), area.getBottom() + 3, area.getWidth(), 16);
    }
    titleLabel->setBounds(52, 52, 240, 16);
    closeButton->setBounds(949, 50, 12, 16);
    descriptionPanel->setBounds(269, 366, 486, 137);
    descriptionBox->setBounds(289, 382, 446, 105);
}

void AmpBrowser::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != temporaryState)
        return;
    // Refreshed here so the value is current whether or not CachedValue's own listener has run
    // yet.
    if (property == PropertyIdentifier::AmpPage_AmpSelection)
        ampSelection.forceUpdateOfCachedValue();
    else if (property == PropertyIdentifier::AmpPage_PresentAmpBrowser)
        presentAmpBrowser.forceUpdateOfCachedValue();
    else
        return;
    // Several changes made before the message loop gets round to it collapse into one updateView.
    triggerAsyncUpdate();
}

// Clears all slots before marking one, so a type without a head leaves none selected and passes on
// an empty description. It also runs when the presence flag changes, which puts the selected
// model's text back in place of a hovered one's.
void AmpBrowser::updateView()
{
    for (int i = 0; i < 3; ++i)
    {
        modelButtons[(size_t) i]->setToggleState(false, juce::dontSendNotification);
        modelLabels[(size_t) i]->setColour(juce::Label::textColourId, choice::kNameColour);
    }
    juce::String text;
    if (const int slot = slotOfAmpType(ampSelection.get()); slot >= 0)
    {
        modelButtons[(size_t) slot]->setToggleState(true, juce::dontSendNotification);
        modelLabels[(size_t) slot]->setColour(juce::Label::textColourId, choice::kSelectedNameColour);
        text = descriptionOf(ampSelection.get());
    }
    choice::showDescription(*descriptionBox, *descriptionPanel, text);
    repaint();
}

void AmpBrowser::select_(int ampType)
{
    // The attachment stays null when the constructor finds no parameter, and a click then changes
    // nothing. It takes the plain type number and does the normalising itself.
    if (ampTypeAttachment != nullptr)
        ampTypeAttachment->setValueAsCompleteGesture(static_cast<float>(ampType));
}

void AmpBrowser::close_() { presentAmpBrowser = false; }

} // namespace plumo::quillon_plugin::ui
