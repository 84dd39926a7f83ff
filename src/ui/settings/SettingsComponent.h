#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace juce {
class StandalonePluginHolder;
}

namespace plumo::juce_plugin_template {

// The light-grey look of the audio and MIDI settings. Device names may be in
// any script, so combo boxes and their menus use the multilingual face.
class LookAndFeel_SettingsComponent : public juce::LookAndFeel_V4
{
public:
    LookAndFeel_SettingsComponent();

    juce::Font getPopupMenuFont() override;
    juce::Font getComboBoxFont(juce::ComboBox&) override;
};

// The audio and MIDI settings of the standalone application: the framework's
// device selector and, when the processor could feed its output back into its
// input, the switch that mutes the audio input.
class SettingsComponent : public juce::Component
{
public:
    // What the panel edits. The holder's input-muting value is shared, so a
    // click on the switch mutes or unmutes at once.
    struct Target
    {
        juce::AudioDeviceManager& deviceManager;
        juce::Value muteInput;
        bool potentialFeedbackLoop = true;
        bool producesMidi = false;
        int maxInputChannels = 0;
        int maxOutputChannels = 0;
    };

    SettingsComponent(juce::StandalonePluginHolder& owner, juce::AudioDeviceManager& deviceManager,
                      int maxInputChannels, int maxOutputChannels);
    explicit SettingsComponent(const Target& target);
    ~SettingsComponent() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void childBoundsChanged(juce::Component* child) override;

    // Keeps the width; the height holds the selector and the mute row.
    void setToRecommendedSize();

    juce::AudioDeviceSelectorComponent& getDeviceSelector() noexcept { return deviceSelector; }
    juce::ToggleButton& getMuteButton() noexcept { return muteButton; }
    juce::Label& getMuteLabel() noexcept { return muteLabel; }

    // The channel limits and muting choice of a standalone holder.
    static Target targetOf(juce::StandalonePluginHolder& holder);

    // Opens the panel in its own modal "Audio/MIDI Settings" window, centred
    // on the screen; Escape closes it and the window deletes itself and the
    // panel when closed.
    static juce::DialogWindow* launchDialog(const Target& target);

private:
    bool hasMuteRow() const noexcept { return muteRowShown; }

    juce::AudioDeviceSelectorComponent deviceSelector;
    juce::Label muteLabel{ "Feedback Loop:", "Feedback Loop:" };
    juce::ToggleButton muteButton{ "Mute audio input" };
    std::unique_ptr<LookAndFeel_SettingsComponent> settingsLookAndFeel;
    bool muteRowShown = false;
    bool isResizing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsComponent)
};

} // namespace plumo::juce_plugin_template
