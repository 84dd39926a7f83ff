/*
 * Keeps six impulse-response slots in step with nodes of the global parameter tree and turns a
 * click or an import into the program's cabinet. A click checks the stored file again and passes
 * its path to onUserIrSelected; an import checks the new file, writes the slot's node and then
 * calls the same callback inside one undo transaction. Changes to the shared path value or to the
 * temporary state come back through the listeners to updateView, which redraws from the trees.
 * Refusals go out as a message and a flag in the temporary state.
 */
#include "ui/cabinet/CabinetBrowserPage_UserIR.h"

#include "processor/PluginProcessor.h"
#include "processor/PropertyIdentifier.h"
#include "ui/cabinet/CabinetSeriesPages.h"
#include "ui/foundation/ChoiceDialogLook.h"
#include "ui/foundation/SkinElementIds.h"
#include "ui/foundation/PlumoLookAndFeel.h"
#include "ui/foundation/UserTextFont.h"

namespace plumo::quillon_plugin::ui::cabinet {

namespace {

using namespace juce_plugin_template;

const int kColumns[6] = { 77, 222, 367, 513, 658, 804 };

juce::String slotLabel(int slot) { return "USER " + juce::String::charToString((juce::juce_wchar) ('A' + slot)); }

juce::File home() { return juce::File::getSpecialLocation(juce::File::userHomeDirectory); }

} // namespace

juce::File CabinetBrowserPage_UserIR::resolve(const juce::String& storedPath)
{
    // getChildFile with an empty string would give the home folder itself, so an unset slot
    // becomes an empty File. Its full path is empty too, which showHover_ relies on to leave out
    // the location.
    if (storedPath.isEmpty())
        return {};
    return home().getChildFile(storedPath);
}

juce::String CabinetBrowserPage_UserIR::storedPathFor(const juce::File& file)
{
    // With a home folder of /home/u, /home/u/ir/a.wav is stored as ir/a.wav, which resolve turns
    // back into the full path.
    return file.getRelativePathFrom(home());
}

juce::String CabinetBrowserPage_UserIR::problemWith(const juce::File& file)
{
    const auto result = PluginProcessor::readIrFile(file);
    if (result.ok())
        return {};
    if (result.error == ImpulseResponseReader::Error::wrongSampleRate)
        return juce::translate("This file is invalid. Supported sample rate is 48 kHz.");
    return juce::translate("This file is invalid.") + " "
           + juce::translate(ImpulseResponseReader::describe(result.error));
}

CabinetBrowserPage_UserIR::CabinetBrowserPage_UserIR(PluginProcessor& p, juce::Value& path)
    : processor(p), temporaryState(p.temporaryState)
{
    userIrPath.referTo(path);
    userIrPath.addListener(this);

    auto& globalTree = processor.apvtsManager->getGlobalTree().state;
    // Indices 2 to 7 give up to six entries. One without an id or a path property is skipped and
    // the later ones move up, so userIrTrees can be shorter than the six rows of controls;
    // getSlotPath and importFile therefore check against its size. The entries are shared handles,
    // so writing to one changes the global tree.
    for (unsigned index = 2; index <= 7; ++index)
    {
        const auto id = processor.apvtsManager->getGlobalParameterIdFromParamIndex(index);
        if (id.empty())
            continue;
        auto entry = globalTree.getChildWithProperty("id", juce::String(id));
        if (entry.hasProperty("path"))
            userIrTrees.push_back(entry);
    }

    background = std::make_unique<SimpleSkinnedComponent>(SkinElementIds::AmpPage_CabinetBrowser_UserPage_Background,
                                                          processor.skinManager);
    addAndMakeVisible(*background);

    juce::WeakReference<CabinetBrowserPage_UserIR> weak(this);
    for (int i = 0; i < 6; ++i)
    {
        auto name = std::make_unique<juce::Label>(juce::String(), slotLabel(i));
        choice::styleNameLabel(*name, juce::Justification::bottomLeft);
        addAndMakeVisible(*name);
        slotNameLabels[(size_t) i] = std::move(name);

        auto button = std::make_unique<SelectionIndicateButton>();
        button->setTitle(slotLabel(i));
        button->onClick = [weak, i] {
            auto* page = weak.get();
            if (page == nullptr || !page->onUserIrSelected)
                return;
            const auto stored = page->getSlotPath(i);
            if (stored.isEmpty())
                return;
            // A slot whose file has gone or changed is refused, so the
            // cabinet does not fall silent without a word.
            if (const auto problem = problemWith(resolve(stored)); problem.isNotEmpty())
            {
                page->refuse_(problem);
                page->triggerAsyncUpdate();
                return;
            }
            page->onUserIrSelected(stored, false);
        };
        choice::whenHovered(*button, [weak, i] {
            if (auto* page = weak.get())
                page->showHover_(i);
        });
        button->onDoubleClick = [weak] {
            if (auto* page = weak.get(); page != nullptr && page->onCloseRequested)
                page->onCloseRequested();
        };
        addAndMakeVisible(*button);
        slotButtons[(size_t) i] = std::move(button);

        auto file = std::make_unique<juce::Label>();
        choice::styleNameLabel(*file, juce::Justification::bottomLeft);
        addAndMakeVisible(*file);
        fileNameLabels[(size_t) i] = std::move(file);

        auto import = std::make_unique<SkinnedButton>(SkinElementIds::AmpPage_AmpModel_QV_Header_Button_Browse,
                                                      processor.skinManager, 0, 0);
        import->stateOpacities = { 0.8f, 1.0f, 1.0f, 1.0f };
        import->setTitle("Import IR File into " + slotLabel(i));
        import->onClick = [weak, i] {
            if (auto* page = weak.get())
                page->startImport_(i);
        };
        // Added after the name label, which covers the same 16-pixel row, so the import button
        // lies on top and gets the clicks.
        addAndMakeVisible(*import);
        importButtons[(size_t) i] = std::move(import);
    }

    choice::addDescription(*this, descriptionPanel, descriptionBox);

    temporaryState.addListener(this);
    cabinetSelection.referTo(temporaryState, PropertyIdentifier::AmpPage_CabinetSelection, nullptr, 0);
    presentDialog.referTo(temporaryState, PropertyIdentifier::Main_PresentDialog, nullptr, false);

    // The chooser is kept in a member because the dialog runs asynchronously and closes when its
    // FileChooser is destroyed. A cancelled dialog yields an empty File, which importFile ignores.
    chooseFile = [weak](std::function<void(const juce::File&)> done) {
        auto* page = weak.get();
        if (page == nullptr)
            return;
        page->fileChooser = std::make_unique<juce::FileChooser>("Import IR File", home(), "*.wav;*.aiff;*.aif;*.flac",
                                                                true, false, page);
        page->fileChooser->launchAsync(juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                       [done](const juce::FileChooser& chooser) { done(chooser.getResult()); });
    };
    updateView();
}

CabinetBrowserPage_UserIR::~CabinetBrowserPage_UserIR()
{
    temporaryState.removeListener(this);
    userIrPath.removeListener(this);
}

juce::String CabinetBrowserPage_UserIR::getSlotPath(int slot) const
{
    if (slot < 0 || slot >= (int) userIrTrees.size())
        return {};
    return userIrTrees[(size_t) slot].getProperty("path").toString();
}

void CabinetBrowserPage_UserIR::resized()
{
    background->setBounds(getLocalBounds());
    for (int i = 0; i < 6; ++i)
    {
        // The import button ends flush with its column: for x = 77 it spans 158 to 174, and 77 +
        // 97 is 174.
        const int x = kColumns[i];
        slotButtons[(size_t) i]->setBounds(x, 176, 97, 100);
        slotNameLabels[(size_t) i]->setBounds(x, 276, 97, 16);
        fileNameLabels[(size_t) i]->setBounds(x, 292, 97, 16);
        importButtons[(size_t) i]->setBounds(x + 81, 276, 16, 16);
    }
    descriptionPanel->setBounds(208, 333, 544, 137);
    descriptionBox->setBounds(228, 343, 504, 120);
}

void CabinetBrowserPage_UserIR::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    // Changes in child trees are reported here as well, hence the test. The cached values listen
    // to the same tree, but may be notified after this page, so they are refreshed by hand before
    // updateView reads them. Other properties also cause a redraw, since the problem text is read
    // straight from the tree.
    if (tree != temporaryState)
        return;
    if (property == PropertyIdentifier::AmpPage_CabinetSelection)
        cabinetSelection.forceUpdateOfCachedValue();
    else if (property == PropertyIdentifier::Main_PresentDialog)
        presentDialog.forceUpdateOfCachedValue();
    updateView();
}

void CabinetBrowserPage_UserIR::valueChanged(juce::Value&) { triggerAsyncUpdate(); }

void CabinetBrowserPage_UserIR::updateView()
{
    // All slots are cleared first, so a slot that no longer matches the program does not stay lit.
    for (int i = 0; i < 6; ++i)
    {
        slotButtons[(size_t) i]->setToggleState(false, juce::dontSendNotification);
        slotNameLabels[(size_t) i]->setColour(juce::Label::textColourId, choice::kNameColour);
    }
    for (int i = 0; i < 6; ++i)
    {
        const auto stored = getSlotPath(i);
        const auto name = stored.fromLastOccurrenceOf("/", false, false);
        const auto file = resolve(stored);
        const bool present = file.existsAsFile();
        auto& label = *fileNameLabels[(size_t) i];
        // An empty slot also counts as not present and gets the salmon colour, but its text is
        // empty, so nothing shows; the tooltip tests the name for the same reason.
        label.setColour(juce::Label::textColourId,
                        (present ? juce::Colours::white : juce::Colours::salmon).withAlpha((juce::uint8) 0x99));
        label.setFont(plumo::ui::fontForUserText(name, plumo::ui::labelFont()));
        label.setText(name, juce::dontSendNotification);
        label.setTooltip(present || name.isEmpty() ? juce::String() : juce::translate("File not found"));
        // Enabled by name and not by presence: a slot whose file has gone can still be clicked,
        // and the click then tells the user why it is refused.
        slotButtons[(size_t) i]->setEnabled(name.isNotEmpty());
    }

    juce::String text;
    if (cabinetSelection.get() == CabinetConstant::kUser)
    {
        const auto program = userIrPath.toString();
        for (int i = 0; i < 6; ++i)
        {
            // An empty program path equals the path of each empty slot; the isEnabled test keeps
            // those dark. Two slots holding the same path light up together.
            if (getSlotPath(i) == program && slotButtons[(size_t) i]->isEnabled())
            {
                slotButtons[(size_t) i]->setToggleState(true, juce::dontSendNotification);
                slotNameLabels[(size_t) i]->setColour(juce::Label::textColourId, choice::kSelectedNameColour);
            }
        }
        // What the processor found wrong with the program's file, if anything.
        text = temporaryState.getProperty(PropertyIdentifier::AmpPage_UserIrProblem).toString();
    }
    else
    {
        text = cabinet::getDescription(static_cast<CabinetTypes>(cabinetSelection.get()));
    }
    choice::showDescription(*descriptionBox, *descriptionPanel, text);
    repaint();
}

// Only replaces the description text; the next updateView puts back the cabinet's description or
// the problem text.
void CabinetBrowserPage_UserIR::showHover_(int slot)
{
    const auto full = resolve(getSlotPath(slot)).getFullPathName();
    juce::String text = "This is " + slotLabel(slot) + " impulse response";
    text << (full.isNotEmpty() ? ", located at " + full + ".\n" : juce::String(".\n"));
    text << "WAV, AIFF and FLAC with 48kHz are supported. First channel can only be applied.";
    choice::showDescription(*descriptionBox, *descriptionPanel, text);
}

void CabinetBrowserPage_UserIR::startImport_(int slot)
{
    if (!chooseFile)
        return;
    // The answer can come after the page has been destroyed, so the continuation holds a weak
    // reference.
    juce::WeakReference<CabinetBrowserPage_UserIR> weak(this);
    chooseFile([weak, slot](const juce::File& file) {
        if (auto* page = weak.get())
            page->importFile(slot, file);
    });
}

void CabinetBrowserPage_UserIR::importFile(int slot, const juce::File& file)
{
    if (slot < 0 || slot >= (int) userIrTrees.size() || file == juce::File() || !file.exists())
        return; // cancelled
    if (const auto problem = problemWith(file); problem.isNotEmpty())
    {
        refuse_(problem);
    }
    else
    {
        const auto stored = storedPathFor(file);
        // Slot, program path and cabinet type are one undo step.
        processor.undoManager->beginNewTransaction();
        // The first new transaction keeps this write apart from earlier edits, and the one after
        // the callback keeps later edits out. The slot is written before the callback, whose true
        // argument tells the receiver to continue this transaction instead of starting its own;
        // otherwise one undo would not take back both the slot and the program.
        userIrTrees[(size_t) slot].setProperty("path", stored, processor.undoManager.get());
        if (onUserIrSelected)
            onUserIrSelected(stored, true);
        processor.undoManager->beginNewTransaction();
    }
    triggerAsyncUpdate();
}

void CabinetBrowserPage_UserIR::refuse_(const juce::String& message)
{
    // The message is set before the flag, so that whoever reacts to the flag finds the new text.
    // Neither write has an undo manager, so an alert does not become an undo step.
    temporaryState.setProperty(PropertyIdentifier::Main_DialogMessage, message, nullptr);
    presentDialog = true;
}

} // namespace plumo::quillon_plugin::ui::cabinet
