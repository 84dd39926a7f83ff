/*
 * Tests the audio settings at three levels: the panel alone, the panel in its modal dialog, and
 * the dialog as the plugin editor opens and closes it. Devices supplies a manager with the fake
 * devices and the mute value, and target() hands them to the panel, so a test can change either
 * side and look at the other. Controls are found by the text of their labels, which also shows
 * which rows exist. Devices has to outlive the panel or dialog that edits it, and is therefore
 * declared first.
 */
#include "kit/UiKit.h"
#include "settings/FakeAudioDevices.h"
#include "ui/editor/MainEditor.h"
#include "ui/editor/PluginEditor.h"
#include "ui/header/HeaderView.h"
#include "ui/foundation/UserTextFont.h"
#include "ui/settings/SettingsComponent.h"

#include <gtest/gtest.h>

#include <map>

using namespace plumo;
using juce_plugin_template::PluginEditor;
using juce_plugin_template::SettingsComponent;

namespace {

// The visible labels of the panel by text, each with the control it names.
std::map<juce::String, juce::Component*> labelledControls(juce::Component& root)
{
    std::map<juce::String, juce::Component*> found;
    // A std::function, because the lambda has to call itself. Visibility is asked of the label
    // alone, so children of hidden components are still searched. A label attached to nothing maps
    // to nullptr, and of two labels with the same text the later one stays.
    std::function<void(juce::Component&)> walk = [&](juce::Component& c) {
        if (auto* label = dynamic_cast<juce::Label*>(&c); label != nullptr && label->isVisible())
            found[label->getText()] = label->getAttachedComponent();
        for (auto* child : c.getChildren())
            walk(*child);
    };
    walk(root);
    return found;
}

juce::ComboBox& comboNamed(juce::Component& root, const juce::String& label)
{
    // A missing label yields a null entry, so an absent row and a row whose control is no combo
    // box both end in the exception below. It throws because a gtest ASSERT cannot be used in a
    // function that returns a value.
    auto* combo = dynamic_cast<juce::ComboBox*>(labelledControls(root)[label]);
    if (combo == nullptr)
        throw std::runtime_error(("no combo box " + label).toStdString());
    return *combo;
}

struct Devices
{
    juce::AudioDeviceManager manager;
    juce::Value muteInput{ true }; // the holder mutes a new installation's input
    explicit Devices(bool openDevice = true) { fakeaudio::useFakeDevices(manager, openDevice); }
    ~Devices() { manager.closeAudioDevice(); }

    // The manager cannot be copied, so the target refers to the one in this struct. Passing false
    // for feedbackLoop gives a panel without the mute row.
    SettingsComponent::Target target(bool feedbackLoop = true)
    {
        return { manager, muteInput, feedbackLoop, false, 2, 2 };
    }
};

} // namespace

TEST(SettingsPanel, ShowsTheMuteRowAboveTheDeviceRows)
{
    Devices devices;
    SettingsComponent panel(devices.target());
    panel.setSize(500, 550);
    // The height of 550 is only a start; this call fits the panel to the rows that the selector
    // shows.
    panel.setToRecommendedSize();

    EXPECT_EQ(panel.getMuteButton().getBounds(), juce::Rectangle<int>(175, 12, 300, 24));
    EXPECT_EQ(panel.getMuteButton().getButtonText(), "Mute audio input");
    // The mute row takes 36 pixels, 12 above the switch and 24 for the switch itself. The selector
    // starts below it, and the panel is taller than the selector by the same 36.
    EXPECT_EQ(panel.getDeviceSelector().getBounds().getY(), 36);
    EXPECT_EQ(panel.getDeviceSelector().getWidth(), 500);
    EXPECT_EQ(panel.getHeight(), panel.getDeviceSelector().getHeight() + 36);
    EXPECT_EQ(panel.getMuteLabel().getRight(), 175); // the label sits left of the switch

    const auto rows = labelledControls(panel);
    for (const auto* text : { "Feedback Loop:", "Audio device type:", "Output:", "Input:", "Sample rate:",
                              "Audio buffer size:", "Active MIDI inputs:", "Active output channels:",
                              "Active input channels:" })
        EXPECT_EQ(rows.count(text), 1u) << text;
    EXPECT_EQ(rows.count("MIDI Output:"), 0u); // the processor makes no MIDI
    EXPECT_EQ(rows.count("Show advanced settings..."), 0u);
    EXPECT_EQ(comboNamed(panel, "Sample rate:").getText(), "48000 Hz");
    // The two entries are the fake device's sizes, 128 and 256.
    EXPECT_EQ(comboNamed(panel, "Audio buffer size:").getNumItems(), 2);
    EXPECT_EQ(comboNamed(panel, "Output:").getText(), fakeaudio::deviceName);

    // A processor that cannot feed back gets no mute row.
    SettingsComponent plain(devices.target(false));
    plain.setSize(500, 550);
    plain.setToRecommendedSize();
    EXPECT_FALSE(plain.getMuteButton().isVisible());
    EXPECT_EQ(labelledControls(plain).count("Feedback Loop:"), 0u);
    // Without the mute row the selector moves up to the top and the extra 36 pixels go.
    EXPECT_EQ(plain.getDeviceSelector().getY(), 0);
    EXPECT_EQ(plain.getHeight(), plain.getDeviceSelector().getHeight());
}

TEST(SettingsPanel, TheSwitchShowsAndSetsTheHoldersInputMuting)
{
    Devices devices;
    SettingsComponent panel(devices.target());
    panel.setSize(500, 550);
    panel.setToRecommendedSize();
    // The panel needs a window here, because the clicks below are delivered as real mouse events.
    uitest::OnDesktop shown(panel, { 100, 100, 500, panel.getHeight() });

    // Started muted: the switch is ticked as the dialog opens.
    EXPECT_TRUE(panel.getMuteButton().getToggleState());

    uitest::Mouse mouse(panel);
    mouse.click(panel.getMuteButton().getBounds().getCentre());
    // The value starts as true, so the first click turns muting off and the second turns it on
    // again.
    EXPECT_FALSE((bool) devices.muteInput.getValue());
    mouse.click(panel.getMuteButton().getBounds().getCentre());
    EXPECT_TRUE((bool) devices.muteInput.getValue());

    devices.muteInput = false; // changed elsewhere (the holder's own notice)
    // No message loop runs between the change and this check, so the switch has to follow the
    // value at once.
    EXPECT_FALSE(panel.getMuteButton().getToggleState());
}

TEST(SettingsDialog, FollowsTheSelectorsRowsAndEscapeClosesIt)
{
    Devices devices(false);
    // The SafePointer does not own the dialog. It turns null when the dialog is deleted, which is
    // how the end of the test sees that it has closed.
    juce::Component::SafePointer<juce::DialogWindow> dialog(SettingsComponent::launchDialog(devices.target()));
    ASSERT_NE(dialog, nullptr);
    uitest::pump(50);
    EXPECT_EQ(dialog->getName(), "Audio/MIDI Settings");
    EXPECT_TRUE(dialog->isCurrentlyModal());
    EXPECT_FALSE(dialog->isResizable());
    auto* panel = dynamic_cast<SettingsComponent*>(dialog->getContentComponent());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(dialog->findColour(juce::ResizableWindow::backgroundColourId), juce::Colour(0xffebebeb));

    // No device: no rate or buffer rows. Choosing the type that has one adds them.
    EXPECT_EQ(labelledControls(*panel).count("Sample rate:"), 0u);
    const int shortHeight = panel->getHeight();
    const int shortWindow = dialog->getHeight();
    // The same box is used for both changes of type, so this reference relies on the box surviving
    // the change of the rows below it.
    auto& type = comboNamed(*panel, "Audio device type:");
    type.setText(fakeaudio::deviceTypeWithDevice, juce::sendNotificationSync);
    // The manager announces changes through the message loop, so the new rows and heights can be
    // checked only after a pump.
    uitest::pump(50);
    EXPECT_EQ(devices.manager.getCurrentAudioDeviceType(), fakeaudio::deviceTypeWithDevice);
    EXPECT_EQ(labelledControls(*panel).count("Sample rate:"), 1u);
    EXPECT_GT(panel->getHeight(), shortHeight);
    EXPECT_EQ(panel->getHeight(), panel->getDeviceSelector().getHeight() + 36);
    EXPECT_EQ(panel->getWidth(), 500);
    // The window has to grow by exactly as much as its content, or rows would be cut off or leave
    // a gap.
    EXPECT_EQ(dialog->getHeight() - shortWindow, panel->getHeight() - shortHeight);

    // And back again.
    type.setText(fakeaudio::deviceTypeWithoutDevice, juce::sendNotificationSync);
    uitest::pump(50);
    EXPECT_EQ(panel->getHeight(), shortHeight);

    // The key has to be reported as handled. The deletion is looked for only after the loop has
    // run.
    EXPECT_TRUE(uitest::pressKey(*dialog, juce::KeyPress(juce::KeyPress::escapeKey)));
    uitest::pump(50);
    EXPECT_EQ(dialog, nullptr);
}

TEST(SettingsDialog, ListsAndMenusDrawDeviceNamesOfAnyScriptOnTheLightGreyLook)
{
    Devices devices;
    SettingsComponent panel(devices.target());
    panel.setSize(500, 550);
    panel.setToRecommendedSize();
    auto& output = comboNamed(panel, "Output:");
    auto& look = output.getLookAndFeel();
    ASSERT_NE(dynamic_cast<juce_plugin_template::LookAndFeel_SettingsComponent*>(&look), nullptr);

    // The closed box and its popup list take their fonts from separate methods, so both are
    // checked.
    for (auto font : { look.getComboBoxFont(output), look.getPopupMenuFont() })
    {
        EXPECT_FLOAT_EQ(font.getHeight(), 16.0f);
        // The name of the normal style differs between typefaces, so either spelling passes.
        EXPECT_TRUE(font.getTypefaceStyle() == "Regular" || font.getTypefaceStyle() == "Plain")
            << font.getTypefaceStyle();
        EXPECT_TRUE(plumo::ui::typefaceCoversText(*font.getTypefacePtr(), fakeaudio::deviceName))
            << font.getTypefaceName();
    }
    EXPECT_EQ(look.findColour(juce::PopupMenu::backgroundColourId), juce::Colour(0xffd8d8d8));
    EXPECT_EQ(look.findColour(juce::PopupMenu::textColourId), juce::Colour(0xff777e7f));

    // As drawn: the window grey behind, the combo boxes light grey.
    const auto image = uitest::snap(panel);
    EXPECT_EQ(uitest::pixel(image, 5, 5), juce::Colour(0xffebebeb));
    // The box is nested inside the selector, so a point just within its top left corner is
    // converted to panel coordinates before the picture is read.
    const auto inCombo = panel.getLocalPoint(&output, juce::Point<int>(4, 3));
    EXPECT_EQ(uitest::pixel(image, inCombo.x, inCombo.y), juce::Colour(0xffd8d8d8));
}

TEST(SettingsDialog, OpensFromTheMenuHookAndCtrlCommaAndGoesWithTheEditor)
{
    uitest::UiFixture f;
    Devices devices;
    juce::Component window;
    // This plain component plays the part of the host window; the shortcut is sent to it and not
    // to the editor.
    window.setWantsKeyboardFocus(true);
    window.setSize(1024, 578);
    // commandModifier is Ctrl on Windows and Linux and the Command key on macOS.
    const juce::KeyPress ctrlComma(',', juce::ModifierKeys::commandModifier, 0);

    {
        // Outside the standalone window there are no devices to edit.
        PluginEditor editor(*f.processor, true);
        window.addAndMakeVisible(editor);
        uitest::OnDesktop shown(window, { 0, 0, 1024, 578 });
        uitest::pump(20);
        // No finder is set yet, so the shortcut has no target to open a dialog for.
        uitest::pressKey(window, ctrlComma);
        EXPECT_EQ(editor.getAudioSettingsDialog(), nullptr);
    }

    PluginEditor::setAudioSettingsFinder(
        [&](juce::AudioProcessor& p) -> std::optional<SettingsComponent::Target> {
            // The finder has to be asked about the processor of the editor in which the shortcut
            // was pressed.
            EXPECT_EQ(&p, f.processor.get());
            return devices.target();
        });
    auto editor = std::make_unique<PluginEditor>(*f.processor, true);
    window.addAndMakeVisible(*editor);
    uitest::OnDesktop shown(window, { 0, 0, 1024, 578 });
    uitest::pump(20);

    EXPECT_TRUE(uitest::pressKey(window, ctrlComma));
    juce::Component::SafePointer<juce::DialogWindow> dialog(editor->getAudioSettingsDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getContentComponent()->getWidth(), 500);
    EXPECT_TRUE(uitest::pressKey(*dialog, juce::KeyPress(juce::KeyPress::escapeKey)));
    uitest::pump(50);
    EXPECT_EQ(dialog, nullptr);

    // The main menu's entry reaches the same dialog through the main editor.
    auto& main = dynamic_cast<quillon_plugin::ui::MainEditor&>(*editor->getMainComponent());
    // Calling an empty std::function would throw, so the test stops here if the hook is not
    // connected.
    ASSERT_TRUE(main.getHeader()->onAudioSettingsSelected);
    main.getHeader()->onAudioSettingsSelected();
    // The first dialog is gone, so the pointer is set again to follow the new one.
    dialog = editor->getAudioSettingsDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isCurrentlyModal());

    // Closing the editor closes the dialog at once: it must not outlive the
    // devices it edits.
    editor = nullptr;
    // There is no pump before this check, so the editor's destructor itself has to delete the
    // dialog.
    EXPECT_EQ(dialog, nullptr);
    // The finder is static and its lambda refers to locals of this test, so it must be cleared
    // before they go out of scope.
    PluginEditor::setAudioSettingsFinder(nullptr);
}
