/*
 * Builds the header's controls once, places them at fixed coordinates and keeps their look in step
 * with the undo manager and the hover state of the page buttons. Both kinds of change end in
 * updateView, which rereads the state it shows instead of being told what changed. Clicks on the
 * icons and most menu picks look up the owner's hook only when they run, through a SafePointer, so
 * hooks can be set after construction and a late menu pick finds no dangling header. The menu is
 * built afresh for each opening.
 */
#include "ui/header/HeaderView.h"

#include "processor/MidiCCProcessor.h"
#include "processor/PluginProcessor.h"

namespace plumo::quillon_plugin::ui {

namespace {

// These count in two separate lists: the gate's index belongs to the program parameters, the two
// level indices to the global ones. makeKnob_ is told by its first argument which list to use.
constexpr int kGateIndex = 466;
constexpr int kInputLevelIndex = 0;
constexpr int kOutputLevelIndex = 1;

const juce::Colour kUpdateDot{ 0xffff0000 };

// The three pictures share a prefix, so "ampselect" leads to "ampselectdefault_png",
// "ampselecthover_png" and "ampselectactive_png". An ImageButton also draws its down picture while
// toggled on, so the active picture marks the chosen page. A click doesn't toggle by itself;
// pageButtonClicked_ does that.
std::unique_ptr<juce::ImageButton> makePageButton(const juce::String& name, const juce::String& pictures)
{
    auto button = std::make_unique<juce::ImageButton>(name);
    const juce::Colour none;
    // The flags keep the button's size as it is and stretch the pictures to it without regard to
    // their proportions.
    button->setImages(false, true, false, embeddedImage(pictures + "default_png"), 1.0f, none,
                      embeddedImage(pictures + "hover_png"), 1.0f, none, embeddedImage(pictures + "active_png"), 1.0f,
                      none);
    button->setClickingTogglesState(false);
    button->setWantsKeyboardFocus(false);
    return button;
}

std::unique_ptr<AnnotationLabel> makeCaption(const juce::String& text)
{
    auto caption = std::make_unique<AnnotationLabel>();
    caption->setText(text, juce::dontSendNotification);
    caption->setJustificationType(juce::Justification::centred);
    caption->setColour(juce::Label::backgroundColourId, juce::Colour(0xccffffff));
    caption->setColour(juce::Label::outlineColourId, juce::Colour(0x40ffffff));
    caption->setColour(juce::Label::textColourId, juce::Colour(0xcc1b1d20));
    caption->setFont(juce::Font().withTypefaceStyle("Medium").withPointHeight(12.0f));
    // The caption hangs below its button over other content, so it lets the mouse through to what
    // lies beneath.
    caption->setInterceptsMouseClicks(false, false);
    return caption;
}

// Bounds of a caption of the given width centred under its button, 16 below it.
juce::Rectangle<int> captionUnder(const juce::Component& button, int width)
{
    // For the amp button (167, 12, 26 x 29) and width 146, the centre is 180 and the bottom 41,
    // which gives a caption at (107, 57).
    return { button.getBounds().getCentreX() - width / 2, button.getBottom() + 16, width, 38 };
}

} // namespace

// The header keeps references to both arguments, so the processor and the cached scaling must
// outlive it.
HeaderView::HeaderView(juce_plugin_template::PluginProcessor& p, juce::CachedValue<int>& scaling)
    : processor(p), viewScaling(scaling)
{
    setName("Header");
    juce::Component::SafePointer<HeaderView> safe(this);

    menuButton = std::make_unique<juce_plugin_template::ui::CenteredImageButton>(
        "menu", embeddedImage("header_menu_png"), 16.0f, 16.0f);
    menuButton->setColour(juce_plugin_template::ui::CenteredImageButton::normalColourId, juce::Colour(0x99ffffff));
    menuButton->setColour(juce_plugin_template::ui::CenteredImageButton::highlightedColourId,
                          juce::Colour(0xccffffff));
    menuButton->setMouseCursor(juce::MouseCursor::PointingHandCursor);
    menuButton->setWantsKeyboardFocus(false);
    menuButton->setMouseClickGrabsKeyboardFocus(false);
    menuButton->setTooltip("Open Menu");
    menuButton->onClick = [this] { openMenu(); };
    addAndMakeVisible(*menuButton);

    ampPageButton = makePageButton("amp/cab", "ampselect");
    ampPageButton->onClick = [this] { pageButtonClicked_(true); };
    ampPageButton->onStateChange = [this] { updateView(); };
    addAndMakeVisible(*ampPageButton);
    ampPageCaption = makeCaption("Amp & Cabinet View");
    addChildComponent(*ampPageCaption);

    pedalPageButton = makePageButton("pedals", "pedalselect");
    pedalPageButton->onClick = [this] { pageButtonClicked_(false); };
    pedalPageButton->onStateChange = [this] { updateView(); };
    addAndMakeVisible(*pedalPageButton);
    pedalPageCaption = makeCaption("Pedal View");
    addChildComponent(*pedalPageCaption);

    programOperatorEditor = std::make_unique<ProgramOperatorEditor>(processor);
    addAndMakeVisible(*programOperatorEditor);

    // Makes one icon button. The hook comes as a pointer to member and is read at the click,
    // because the owner fills the hooks in only after this constructor has run; copying the
    // function here would capture an empty one.
    auto icon = [&](EmbeddedIconButton::IconType type, const char* name, std::function<void()> HeaderView::*hook) {
        auto button = std::make_unique<EmbeddedIconButton>(type);
        button->setName(name);
        button->setClickingTogglesState(false);
        button->setWantsKeyboardFocus(false);
        button->setMouseClickGrabsKeyboardFocus(false);
        button->setMouseCursor(juce::MouseCursor::PointingHandCursor);
        button->onClick = [safe, hook] {
            if (safe != nullptr && (safe.getComponent()->*hook))
                (safe.getComponent()->*hook)();
        };
        addAndMakeVisible(*button);
        return button;
    };
    undoButton = icon(EmbeddedIconButton::undo, "Undo", &HeaderView::onUndoButtonClicked);
    redoButton = icon(EmbeddedIconButton::redo, "Redo", &HeaderView::onRedoButtonClicked);
    tunerButton = icon(EmbeddedIconButton::tuningFork, "Tuner", &HeaderView::onTunerButtonClicked);

    gateKnob = makeKnob_(false, kGateIndex, "Gate");
    inputLevelKnob = makeKnob_(true, kInputLevelIndex, "In");
    inputMeter = std::make_unique<juce_plugin_template::DottedMasterLevelMeter>(
        processor, juce_plugin_template::MasterLevelMeter::input, 2);
    inputMeter->setName("InputMeter");
    addAndMakeVisible(*inputMeter);
    outputLevelKnob = makeKnob_(true, kOutputLevelIndex, "Out");
    outputMeter = std::make_unique<juce_plugin_template::DottedMasterLevelMeter>(
        processor, juce_plugin_template::MasterLevelMeter::output, 2);
    outputMeter->setName("OutputMeter");
    addAndMakeVisible(*outputMeter);

    logo = embeddedImage("headerlogo_png");

    // Registration waits until the children exist, since updateView uses the buttons and captions
    // without testing them. The direct call sets the first state, as no change message has arrived
    // yet.
    processor.undoManager->addChangeListener(this);
    updateView();
}

HeaderView::~HeaderView()
{
    // Leaves the undo manager's list first, so that no change message reaches updateView during
    // the teardown.
    processor.undoManager->removeChangeListener(this);
    // The children go one by one; none may call back into a half-gone header.
    ampPageButton->onStateChange = nullptr;
    // Members are destroyed in reverse order of declaration, so the undo and redo icons and the
    // pedal caption go before the page buttons. A state change from a dying page button would
    // otherwise run updateView on destroyed children.
    pedalPageButton->onStateChange = nullptr;
}

// Looks the parameter up by index and puts a knob on it. When there is no such parameter it
// returns null and adds nothing to the header; the caller stores that null, so code using a knob
// member must test it, as resized does.
std::unique_ptr<Knob> HeaderView::makeKnob_(bool global, int index, const juce::String& label)
{
    auto& trees = *processor.apvtsManager;
    juce::RangedAudioParameter* parameter = nullptr;
    if (global)
        parameter = trees.getGlobalTree().getParameter(
            juce::String(trees.getGlobalParameterIdFromParamIndex(static_cast<unsigned>(index))));
    else
        parameter = trees.getProgramParameter(trees.getProgramParameterIdFromParamIndex(static_cast<unsigned>(index)));
    if (parameter == nullptr)
        return nullptr;

    auto knob = std::make_unique<Knob>(UnmanagedKnob::header, *parameter, label, *processor.undoManager);
    knob->setName(label);
    // The MIDI learn function works with an index into the program parameters, so the global In
    // and Out knobs get no such menu.
    if (!global)
        knob->contextMenuFunction =
            juce_plugin_template::PluginProcessor::makeMidiLearnFunction(*processor.midiCCProcessor, index, knob.get());
    knob->setAlpha(0.85f);
    addAndMakeVisible(*knob);
    return knob;
}

void HeaderView::resized()
{
    // Fixed places in the main editor's design units, whatever the header's size.
    menuButton->setBounds(990, 19, 16, 16);
    ampPageButton->setBounds(167, 12, 26, 29);
    ampPageCaption->setBounds(captionUnder(*ampPageButton, 146));
    pedalPageButton->setBounds(130, 12, 20, 29);
    pedalPageCaption->setBounds(captionUnder(*pedalPageButton, 94));
    // A knob that could not be made leaves its place empty, and its neighbours stay where they
    // are.
    if (gateKnob != nullptr)
        gateKnob->setBounds(734, 15, 67, 24);
    if (inputLevelKnob != nullptr)
        inputLevelKnob->setBounds(809, 15, 67, 24);
    // The In and Out groups keep gaps of 5: the In knob ends at 809 + 67 = 876, its meter covers
    // 881 to 884 and the Out knob starts at 889.
    inputMeter->setBounds(881, 15, 3, 24);
    if (outputLevelKnob != nullptr)
        outputLevelKnob->setBounds(889, 15, 67, 24);
    outputMeter->setBounds(961, 15, 3, 24);
    programOperatorEditor->setBounds(249, 11, 297, 32);
    undoButton->setBounds(597, 19, 16, 18);
    redoButton->setBounds(621, 19, 16, 18);
    tunerButton->setBounds(684, 17, 16, 18);
}

void HeaderView::paint(juce::Graphics& g)
{
    if (logo.isValid())
        g.drawImage(logo, juce::Rectangle<float>(18.0f, 9.0f, 53.0f, 37.0f));
    // The dot reaches from 1003 to 1009 and overlaps the upper right corner of the menu button,
    // which ends at 1006. Children paint after their parent, so the button's icon is drawn over
    // the dot.
    if (updateAvailable)
    {
        g.setColour(kUpdateDot);
        g.fillEllipse(updateDotBounds().toFloat());
    }
}

void HeaderView::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (source == processor.undoManager.get())
        updateView();
}

// Dims undo and redo to half when there is nothing to undo or redo, and shows a page caption while
// its button is hovered or pressed. It runs from the page buttons' onStateChange, so changing
// their state in here would call it again.
void HeaderView::updateView()
{
    auto& undo = *processor.undoManager;
    undoButton->setEnabled(undo.canUndo());
    undoButton->setAlpha(undoButton->isEnabled() ? 1.0f : 0.5f);
    redoButton->setEnabled(undo.canRedo());
    redoButton->setAlpha(redoButton->isEnabled() ? 1.0f : 0.5f);
    ampPageCaption->setVisible(ampPageButton->getState() != juce::Button::buttonNormal);
    pedalPageCaption->setVisible(pedalPageButton->getState() != juce::Button::buttonNormal);
    repaint();
}

void HeaderView::setUpdateAvailable(bool available)
{
    if (updateAvailable == available)
        return;
    updateAvailable = available;
    repaint();
}

// Moves the toggle from one page button to the other by hand and calls the hook last, so the owner
// finds the buttons already switched. Without a hook it returns before touching them. The toggles
// are set silently because a notification would count as a click and lead back here.
void HeaderView::pageButtonClicked_(bool ampPage)
{
    auto& hook = ampPage ? onAmpPageButtonClicked : onPedalPageButtonClicked;
    if (!hook)
        return;
    (ampPage ? pedalPageButton : ampPageButton)->setToggleState(false, juce::dontSendNotification);
    (ampPage ? ampPageButton : pedalPageButton)->setToggleState(true, juce::dontSendNotification);
    hook();
}

juce::PopupMenu HeaderView::buildMenu()
{
    juce::Component::SafePointer<HeaderView> safe(this);
    // An action that reaches the header's hook of the moment, if both are still there.
    auto viaHeader = [safe](std::function<void()> HeaderView::*hook) {
        return [safe, hook] {
            if (safe != nullptr && (safe.getComponent()->*hook))
                (safe.getComponent()->*hook)();
        };
    };

    juce::PopupMenu menu;
    // This entry, the manual and the acknowledgements are listed only when their hook is set, and
    // carry a copy of it. The entries made with viaHeader are listed regardless and look the hook
    // up when picked.
    if (onAudioSettingsSelected)
        menu.addItem(juce::translate("Audio/MIDI Settings"), onAudioSettingsSelected);
    if (onManualSelected)
        menu.addItem(juce::translate("Manual"), onManualSelected);

    juce::PopupMenu sizes;
    // The tick goes to the entry equal to the current scaling; if the list lacks that percentage,
    // nothing is ticked. With an empty list the submenu is greyed out.
    for (const int percent : processor.retrieveViewScalingList())
        sizes.addItem(juce::String(percent) + " %", true, percent == viewScaling.get(), [safe, percent] {
            // The cached value writes only a change (or a missing property).
            if (safe != nullptr)
                safe->viewScaling = percent;
        });
    menu.addSubMenu("View Size", sizes, sizes.getNumItems() > 0);

    menu.addItem(juce::translate("Initialize preset"), viaHeader(&HeaderView::onInitializePresetSelected));

    juce::PopupMenu midiCC;
    midiCC.addItem(juce::translate("Load..."), viaHeader(&HeaderView::onLoadCCMapSelected));
    midiCC.addItem(juce::translate("Save..."), viaHeader(&HeaderView::onSaveCCMapSelected));
    midiCC.addItem(juce::translate("Clear"), viaHeader(&HeaderView::onClearCCMapSelected));
    menu.addSubMenu(juce::translate("MIDI CC"), midiCC);

    if (onAcknowledgementsSelected)
        menu.addItem(juce::translate("Acknowledgements"), onAcknowledgementsSelected);
    menu.addItem("About", viaHeader(&HeaderView::onAboutSelected));

    // The same flag drives the dot in paint, so the entry and the dot come and go together.
    if (updateAvailable)
    {
        juce::PopupMenu::Item latest("The latest version is available");
        auto dot = std::make_unique<juce::DrawablePath>();
        juce::Path circle;
        circle.addEllipse(0.0f, 0.0f, 10.0f, 10.0f);
        dot->setPath(circle);
        dot->setFill(kUpdateDot);
        latest.setImage(std::move(dot));
        latest.setAction(viaHeader(&HeaderView::onLatestVersionSelected));
        menu.addItem(std::move(latest));
    }
    return menu;
}

void HeaderView::openMenu()
{
    // The call returns at once and the picked action runs later. The deletion check dismisses the
    // menu if the menu button goes away while it is open.
    buildMenu().showMenuAsync(juce::PopupMenu::Options()
                                  .withTargetComponent(menuButton.get())
                                  .withDeletionCheck(*menuButton)
                                  .withMaximumNumColumns(1));
}

} // namespace plumo::quillon_plugin::ui
