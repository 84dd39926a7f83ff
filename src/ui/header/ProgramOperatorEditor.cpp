/*
 * Shows the current program's name and favourite state, and turns clicks into calls on the program
 * operator. Data flows one way: the heart and the arrows change the operator or its favourites
 * table, and the display follows when the operator calls its listeners, this strip among them.
 * Those callbacks meet in refresh_, which brings the update to the message thread. Whether the
 * browser is open is a property in the processor's temporary state, which the name button only
 * flips.
 */
#include "ui/header/ProgramOperatorEditor.h"

#include "processor/PluginProcessor.h"
#include "processor/PropertyIdentifier.h"
#include "ui/foundation/FontProvider.h"
#include "ui/foundation/controls/Buttons.h"

#include <algorithm>

namespace plumo::quillon_plugin::ui {

using juce_plugin_template::SoundDatasource;
using juce_plugin_template::SoundInfo;

namespace {

const juce::Colour kNameColour{ 0xccffffff };
const juce::Colour kNameHoverColour{ 0xf2ffffff };

// Clicks leave the toggle state alone, so the heart changes only when updateView_ reads the
// favourites. The down picture also serves the toggled state, which is how the filled heart marks
// a favourite. Pictures are scaled to the button with their proportions kept.
void configureIcon(juce::ImageButton& button, const juce::Image& normal, float normalOpacity, const juce::Image& over,
                   const juce::Image& down)
{
    const juce::Colour none;
    button.setImages(false, true, true, normal, normalOpacity, none, over, 1.0f, none, down, 1.0f, none);
    button.setClickingTogglesState(false);
    button.setMouseCursor(juce::MouseCursor::PointingHandCursor);
    button.setWantsKeyboardFocus(false);
    button.setMouseClickGrabsKeyboardFocus(false);
}

} // namespace

ProgramOperatorEditor::ProgramOperatorEditor(juce_plugin_template::PluginProcessor& p)
    : processor(p), programOperator(p.getProgramOperator())
{
    setName("ProgramOperatorEditor");
    if (programOperator != nullptr)
        programOperator->addListener(this); // the list adds a listener only once
    // The null undo manager keeps opening and closing the browser out of the undo history. While
    // the property is missing, the value reads as false.
    presentBrowser.referTo(processor.temporaryState, juce_plugin_template::PropertyIdentifier::PresentBrowser, nullptr,
                           false);
    frame = embeddedImage("program_frame_png");
    setupEditor_();
    // The name, the heart and the arrows cover most of the strip: their
    // entries and exits count as the strip's own.
    addMouseListener(this, true);
    updateView_();
}

ProgramOperatorEditor::~ProgramOperatorEditor()
{
    cancelPendingUpdate();
    removeMouseListener(this);
    if (programOperator != nullptr)
        programOperator->removeListener(this);
}

void ProgramOperatorEditor::setupEditor_()
{
    programNameButton.setName("ProgramName");
    programNameButton.setClickingTogglesState(false);
    programNameButton.setTriggeredOnMouseDown(true);
    programNameButton.setMouseCursor(juce::MouseCursor::PointingHandCursor);
    programNameButton.setWantsKeyboardFocus(false);
    programNameButton.setMouseClickGrabsKeyboardFocus(false);
    programNameButton.onClick = [this] { presentBrowser = !presentBrowser.get(); };
    addAndMakeVisible(programNameButton);

    // The label lies exactly over the invisible name button and must let clicks through, or the
    // browser could not be opened from the name.
    programNameLabel.setInterceptsMouseClicks(false, false);
    programNameLabel.setBorderSize({});
    programNameLabel.setEditable(false);
    programNameLabel.setJustificationType(juce::Justification::centredLeft);
    programNameLabel.setColour(juce::Label::textColourId, kNameColour);
    programNameLabel.setFont(juce_plugin_template::FontProvider::retrieveMultilingualFont(14.0f));
    // A scale of 1 forbids squeezing the letters, so a name too long for the label is cut short
    // instead.
    programNameLabel.setMinimumHorizontalScale(1.0f);
    addAndMakeVisible(programNameLabel);

    const auto save = embeddedImage("program_save_png");
    saveButton.setName("Save");
    configureIcon(saveButton, save, 0.8f, save, save);
    saveButton.onClick = [this] {
        if (programOperator != nullptr)
            programOperator->openSaveDialog([] {});
    };
    addAndMakeVisible(saveButton);

    const auto filled = embeddedImage("program_heart_filled_png");
    favouriteButton.setName("Favourite");
    configureIcon(favouriteButton, embeddedImage("program_heart_png"), 1.0f, filled, filled);
    favouriteButton.onClick = [this] { toggleFavourite_(); };
    addAndMakeVisible(favouriteButton);

    const auto previous = embeddedImage("program_previous_png");
    previousButton.setName("Previous");
    configureIcon(previousButton, previous, 0.8f, previous, previous);
    previousButton.onClick = [this] { step_(false); };
    // Both arrows start hidden; mouseEnter and mouseExit switch their visibility.
    addChildComponent(previousButton);

    const auto next = embeddedImage("program_next_png");
    nextButton.setName("Next");
    configureIcon(nextButton, next, 0.8f, next, next);
    nextButton.onClick = [this] { step_(true); };
    addChildComponent(nextButton);
}

void ProgramOperatorEditor::resized()
{
    // Only the name is centred: at the header's strip height of 32 it starts at (32 - 14) / 2 = 9,
    // while the icons stay at 7.
    const int nameY = (getHeight() - 14) / 2;
    programNameButton.setBounds(16, nameY, 177, 14);
    programNameLabel.setBounds(16, nameY, 177, 14);
    saveButton.setBounds(262, 7, 16, 16);
    favouriteButton.setBounds(236, 7, 16, 16);
    previousButton.setBounds(200, 7, 16, 16);
    nextButton.setBounds(216, 7, 16, 16);
}

void ProgramOperatorEditor::paint(juce::Graphics& g)
{
    if (frame.isValid())
        g.drawImage(frame, getLocalBounds().toFloat());
}

// Listener calls may arrive on another thread, where components must not be touched; the
// AsyncUpdater passes those on and folds several into one update. On the message thread the update
// runs at once, and a pending one is dropped because this one reads the same state.
void ProgramOperatorEditor::refresh_()
{
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        cancelPendingUpdate();
        handleAsyncUpdate();
    }
    else
        triggerAsyncUpdate();
}

void ProgramOperatorEditor::handleAsyncUpdate() { updateView_(); }

// Without an operator the controls stay enabled and the name and heart keep what they showed; the
// click handlers test for the operator themselves.
void ProgramOperatorEditor::updateView_()
{
    programNameButton.setEnabled(true);
    programNameLabel.setEnabled(true);
    nextButton.setEnabled(true);
    previousButton.setEnabled(true);
    saveButton.setEnabled(true);
    saveButton.setVisible(true);
    if (programOperator == nullptr)
        return;

    const auto& name = programOperator->getCurrentProgram().soundInfo.name;
    // The name is decoded as UTF-8, since the plain String constructor expects ASCII.
    programNameLabel.setText(juce::String::fromUTF8(name.c_str()), juce::dontSendNotification);

    // The built-in initial program has no library number to keep among the
    // favourites, so its heart stays off.
    const int current = programOperator->getCurrentSoundIndex();
    auto& favourites = programOperator->getDatasource().getSoundReferenceTable(SoundDatasource::tableFavorites);
    favouriteButton.setEnabled(current >= 0);
    favouriteButton.setToggleState(current >= 0 && favourites.contains(current), juce::dontSendNotification);
}

// With the list 3, 7, 9, next from 9 gives 3 and previous from 3 gives 9. A current program
// outside the list, say 5, leads to the first entry, 3, in either direction.
int ProgramOperatorEditor::steppedProgram(const std::vector<int>& list, int current, bool next)
{
    if (list.empty())
        return -1;
    const auto at = std::find(list.begin(), list.end(), current);
    if (at == list.end())
        return list.front();
    if (next)
        return std::next(at) == list.end() ? list.front() : *std::next(at);
    return at == list.begin() ? list.back() : *std::prev(at);
}

void ProgramOperatorEditor::step_(bool next)
{
    (next ? nextButton : previousButton).setState(juce::Button::buttonNormal);
    if (programOperator == nullptr)
        return;
    auto& library = programOperator->getDatasource();
    const auto list = library.getCategoryFilteredProgramNumbers(programOperator->getFilterState());
    // An empty category has nowhere to go: the current program (and its
    // unsaved edits) stays as it is.
    const int target = steppedProgram(list, programOperator->getCurrentSoundIndex(), next);
    // Target -1 fails the first test, so the library is not asked for it. A number the library
    // can't describe also leaves the current program in place.
    SoundInfo entry;
    if (target >= 0 && library.getSoundInfo(target, entry))
        programOperator->loadToCurrentProgram(entry.number);
}

// Changes the favourites table but not the heart itself, which follows through the listener call
// at the end. A negative index is refused here as well as in updateView_, so the initial program
// never enters the table.
void ProgramOperatorEditor::toggleFavourite_()
{
    if (programOperator == nullptr)
        return;
    const int current = programOperator->getCurrentSoundIndex();
    if (current < 0)
        return;
    auto& favourites = programOperator->getDatasource().getSoundReferenceTable(SoundDatasource::tableFavorites);
    if (favourites.contains(current))
        favourites.removeFirst(current);
    else
        favourites.add(current);
    // Must come after the change: this strip's own refresh reads the table during the call and
    // would otherwise set the heart to the old state.
    programOperator->callListeners(&juce_plugin_template::ProgramOperator::Listener::onBrowserDataSourceChanged);
}

// Also runs when the pointer moves onto a child; setting the same colour and visibility again does
// no harm.
void ProgramOperatorEditor::mouseEnter(const juce::MouseEvent&)
{
    programNameLabel.setColour(juce::Label::textColourId, kNameHoverColour);
    previousButton.setVisible(true);
    nextButton.setVisible(true);
    repaint();
}

// The event may come from a child, with a position relative to that child, so it is converted
// before the test. Leaving the heart at (236, 7) with the point (20, 5) means (256, 12) in the
// strip, which is still inside, and the arrows stay.
void ProgramOperatorEditor::mouseExit(const juce::MouseEvent& e)
{
    // Moving onto one of the strip's own children is still over the strip.
    if (getLocalBounds().contains(e.getEventRelativeTo(this).getPosition()))
        return;
    programNameLabel.setColour(juce::Label::textColourId, kNameColour);
    previousButton.setVisible(false);
    nextButton.setVisible(false);
    repaint();
}

} // namespace plumo::quillon_plugin::ui
