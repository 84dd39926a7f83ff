/*
 * Shows the standalone app's audio and MIDI settings: JUCE's device selector, under a mute switch
 * when the processor could cause a feedback loop. targetOf collects what the panel needs from the
 * plugin holder, both constructors end in the one taking a Target, and launchDialog puts a panel
 * in a window. When the selector changes its own height, childBoundsChanged resizes the panel to
 * match, and resized lays out the children with that reaction switched off.
 */
#include "ui/settings/SettingsComponent.h"

#include "ui/foundation/FontProvider.h"

#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace plumo::juce_plugin_template {

namespace {

const juce::Colour windowGrey{ 0xffebebeb };
const juce::Colour lightGrey{ 0xffd8d8d8 };
const juce::Colour textGrey{ 0xff777e7f };
const juce::Colour darkTick{ 0xff555a5a };

// "Arial Unicode MS" at 16 where the platform has it; here the embedded
// multilingual face, which draws Japanese device names instead of boxes.
juce::Font settingsListFont() { return FontProvider::retrieveMultilingualFont(16.0f); }

} // namespace

// Text is textGrey on lightGrey and a highlighted menu row swaps the two, so a change to one shade
// has to keep both pairs readable. The child controls find these colours through the panel's look.
LookAndFeel_SettingsComponent::LookAndFeel_SettingsComponent()
{
    setColour(juce::ResizableWindow::backgroundColourId, windowGrey);
    setColour(juce::PopupMenu::backgroundColourId, lightGrey);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, textGrey);
    setColour(juce::PopupMenu::textColourId, textGrey);
    setColour(juce::PopupMenu::highlightedTextColourId, lightGrey);
    setColour(juce::Label::textColourId, textGrey);
    setColour(juce::TextEditor::highlightColourId, textGrey);
    setColour(juce::TextButton::buttonColourId, lightGrey);
    setColour(juce::TextButton::textColourOffId, textGrey);
    setColour(juce::ToggleButton::tickDisabledColourId, darkTick);
    setColour(juce::ToggleButton::tickColourId, textGrey);
    setColour(juce::ComboBox::textColourId, textGrey);
    setColour(juce::ComboBox::backgroundColourId, lightGrey);
    setColour(juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    setColour(juce::ComboBox::arrowColourId, textGrey);
    setColour(juce::ListBox::backgroundColourId, lightGrey);
    setColour(juce::ListBox::textColourId, textGrey);
    setColour(juce::ListBox::outlineColourId, windowGrey);
    setColour(juce::ScrollBar::backgroundColourId, windowGrey);
    setColour(juce::ScrollBar::thumbColourId, textGrey);
    setColour(juce::ScrollBar::trackColourId, textGrey);
    setColour(juce::ToggleButton::textColourId, textGrey);
}

// The same font as the closed combo box, so a device name looks alike in the box and in its open
// list.
juce::Font LookAndFeel_SettingsComponent::getPopupMenuFont() { return settingsListFont(); }

juce::Font LookAndFeel_SettingsComponent::getComboBoxFont(juce::ComboBox&) { return settingsListFont(); }

SettingsComponent::Target SettingsComponent::targetOf(juce::StandalonePluginHolder& holder)
{
    // The processor's main buses set the channel limits; without one, what the
    // holder was configured with.
    int maxInputs = juce::jmax(0, holder.getNumInputChannels());
    int maxOutputs = juce::jmax(0, holder.getNumOutputChannels());
    auto* processor = holder.processor.get();
    if (processor != nullptr)
    {
        // Reads the default layout, not the current one: a bus that is stereo by default gives a
        // limit of 2 even while it runs in mono.
        if (auto* bus = processor->getBus(true, 0))
            maxInputs = juce::jmax(0, bus->getDefaultLayout().size());
        if (auto* bus = processor->getBus(false, 0))
            maxOutputs = juce::jmax(0, bus->getDefaultLayout().size());
    }
    // Copies of a juce::Value share one source, so a switch bound to this one changes the holder's
    // own mute setting.
    return { holder.deviceManager,
             juce::Value(holder.getMuteInputValue()),
             holder.getProcessorHasPotentialFeedbackLoop(),
             processor != nullptr && processor->producesMidi(),
             maxInputs,
             maxOutputs };
}

SettingsComponent::SettingsComponent(juce::StandalonePluginHolder& owner, juce::AudioDeviceManager& deviceManager,
                                     int maxInputChannels, int maxOutputChannels)
    : SettingsComponent([&] {
          // Takes the mute value, feedback flag and MIDI flag from the holder, while the caller's
          // device manager and channel limits replace those targetOf worked out.
          auto target = targetOf(owner);
          return Target{ deviceManager,      target.muteInput,  target.potentialFeedbackLoop,
                         target.producesMidi, maxInputChannels, maxOutputChannels };
      }())
{
}

// The minimum of 0 channels lets the user run without inputs or without outputs. Whether the mute
// row is shown is settled here for the panel's lifetime.
SettingsComponent::SettingsComponent(const Target& target)
    : deviceSelector(target.deviceManager, 0, target.maxInputChannels, 0, target.maxOutputChannels,
                     true,                // MIDI inputs
                     target.producesMidi, // MIDI output only for a processor that makes MIDI
                     false,               // channels one by one
                     false),              // advanced options shown directly
      settingsLookAndFeel(std::make_unique<LookAndFeel_SettingsComponent>()),
      muteRowShown(target.potentialFeedbackLoop)
{
    // A promise to JUCE that paint covers the whole area; it holds because the background colour
    // has full alpha.
    setOpaque(true);
    setLookAndFeel(settingsLookAndFeel.get());

    muteButton.setClickingTogglesState(true);
    // The link works both ways: a click changes the shared value, and a change made elsewhere
    // shows on the button. It is made even when the row is not shown.
    muteButton.getToggleStateValue().referTo(target.muteInput);

    addAndMakeVisible(deviceSelector);
    if (muteRowShown)
    {
        addAndMakeVisible(muteButton);
        addAndMakeVisible(muteLabel);
        // Attached on the left, the label follows the button by itself, so resized places just the
        // button and leaves room beside it.
        muteLabel.attachToComponent(&muteButton, true);
    }
}

// JUCE expects a look and feel to be out of use when it is destroyed, so the panel lets go of it
// before its members are.
SettingsComponent::~SettingsComponent()
{
    // The look goes first (it is the last member), then the switch, the
    // label and the selector.
    setLookAndFeel(nullptr);
}

void SettingsComponent::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

void SettingsComponent::resized()
{
    // Setting the selector's bounds calls childBoundsChanged, which would resize the panel in the
    // middle of its own layout. The flag is restored on leaving the scope.
    const juce::ScopedValueSetter<bool> scope(isResizing, true);

    auto area = getLocalBounds();
    if (hasMuteRow())
    {
        // With width 500 and item height 24, the button gets x 175, y 12, width 300 and height 24,
        // and the selector starts at 36.
        const int itemHeight = deviceSelector.getItemHeight();
        const int width = area.getWidth();
        area.removeFromTop(itemHeight);
        muteButton.setBounds((int) (0.35f * (float) width), itemHeight / 2, (int) (0.60f * (float) width), itemHeight);
        area.removeFromTop(itemHeight / 2);
    }
    deviceSelector.setBounds(area);
}

void SettingsComponent::childBoundsChanged(juce::Component* child)
{
    if (!isResizing && child == &deviceSelector)
        setToRecommendedSize();
}

void SettingsComponent::setToRecommendedSize()
{
    // The extra height must equal what resized takes off the top, or the selector would not get
    // the height it asked for. Item height 24 adds 36, so a selector of 400 gives a panel of 436.
    const int itemHeight = deviceSelector.getItemHeight();
    const int extra = hasMuteRow() ? itemHeight + itemHeight / 2 : 0;
    setSize(getWidth(), deviceSelector.getHeight() + extra);
}

juce::DialogWindow* SettingsComponent::launchDialog(const Target& target)
{
    auto panel = std::make_unique<SettingsComponent>(target);
    // The width of 500 stays; 550 is provisional. The selector finds its height during this first
    // layout, while childBoundsChanged is held off, so the panel has to be fitted explicitly
    // afterwards.
    panel->setSize(500, 550);
    panel->setToRecommendedSize();

    juce::DialogWindow::LaunchOptions options;
    // Has to be read before the release below, which leaves the pointer null.
    options.dialogBackgroundColour = panel->getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId);
    options.content.setOwned(panel.release());
    options.dialogTitle = "Audio/MIDI Settings";
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = true;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;
    options.componentToCentreAround = nullptr;
    // The panel still sits at 0, 0, so its bottom right corner is its size. Taken before the
    // launch, which hands the content to the window and may resize it.
    const auto contentSize = options.content->getBounds().getBottomRight();
    // Returns at once with the dialog open; the window deletes itself when dismissed, so the
    // caller must not delete it.
    auto* window = options.launchAsync();
    // The window takes its size from the panel before it swaps its own title
    // bar for the platform's, which would leave the panel 2 pixels wider and
    // the height of that title bar taller than it should be.
    if (window != nullptr && window->getContentComponent() != nullptr
        && window->getContentComponent()->getBounds().getBottomRight() != contentSize)
    {
        window->setContentComponentSize(contentSize.x, contentSize.y);
        // The correction above changed the window's size around a fixed corner, so it is centred
        // again at the new size.
        window->centreWithSize(window->getWidth(), window->getHeight());
    }
    return window;
}

} // namespace plumo::juce_plugin_template
