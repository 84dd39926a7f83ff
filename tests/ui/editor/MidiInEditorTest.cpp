#include "kit/UiKit.h"
#include "presets/ProgramFile.h"
#include "presets/ProgramOperator.h"
#include "presets/browser/BrowserListBox.h"
#include "presets/browser/ProgramBrowserEditor.h"
#include "presets/browser/ProgramBrowserEditorModel.h"
#include "processor/MidiCCProcessor.h"
#include "ui/amp/AmpControlPanel.h"
#include "ui/amp/AmpPageView.h"
#include "ui/amp/AmpPanel.h"
#include "ui/editor/MainEditor.h"
#include "ui/editor/PluginEditor.h"
#include "ui/header/HeaderView.h"
#include "ui/header/ProgramOperatorEditor.h"

#include <gtest/gtest.h>

using namespace plumo;
using juce_plugin_template::PluginEditor;
using juce_plugin_template::SoundDatasource;
using quillon_plugin::ui::MainEditor;

namespace {

// Runs the message loop until the condition holds (at most two seconds).
bool waitFor(const std::function<bool()>& condition)
{
    const auto end = juce::Time::getMillisecondCounter() + 2000;
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        uitest::pump(10);
    }
    return true;
}

// The product window on the desktop with a prepared processor: MIDI reaches
// it the way the audio thread delivers it, one block at a time.
struct MidiRig : ::testing::Test
{
    uitest::UiFixture fixture;
    std::unique_ptr<PluginEditor> editor;
    std::unique_ptr<uitest::OnDesktop> shown;

    void SetUp() override
    {
        fixture.processor->prepareToPlay(48000.0, 480);
    }
    void openWindow()
    {
        editor = std::make_unique<PluginEditor>(*fixture.processor, false);
        shown = std::make_unique<uitest::OnDesktop>(*editor, juce::Rectangle<int>(0, 0, 1024, 578));
        uitest::pump(50);
    }
    void TearDown() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        shown.reset();
        editor.reset();
        fixture.processor->releaseResources();
    }

    MainEditor& main() { return *dynamic_cast<MainEditor*>(editor->getMainComponent()); }

    void send(const juce::MidiMessage& message)
    {
        juce::AudioBuffer<float> audio(2, 480);
        audio.clear();
        juce::MidiBuffer midi;
        midi.addEvent(message, 10);
        fixture.processor->processBlock(audio, midi);
    }
};

// The shown menu item whose text starts with this, searched through every
// window (menus and submenus are windows of their own).
juce::Component* shownItem(const juce::String& text)
{
    std::function<juce::Component*(juce::Component&)> find = [&](juce::Component& c) -> juce::Component* {
        if (auto* handler = c.getAccessibilityHandler();
            handler != nullptr && handler->getTitle().startsWith(text) && c.isShowing())
            return &c;
        for (auto* child : c.getChildren())
            if (auto* found = find(*child))
                return found;
        return nullptr;
    };
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* found = find(*juce::Desktop::getInstance().getComponent(i)))
            return found;
    return nullptr;
}

// Puts the pointer on a shown menu item, as a user's hand would (a menu
// follows the live pointer and opens a submenu under it).
juce::Component* hoverItem(const juce::String& text)
{
    juce::Component* item = nullptr;
    if (!waitFor([&] { return (item = shownItem(text)) != nullptr; }))
        return nullptr;
    auto& menuWindow = *item->getTopLevelComponent();
    const auto onItem = menuWindow.getLocalPoint(item, item->getLocalBounds().getCentre());
    juce::Desktop::setMousePosition(menuWindow.localPointToGlobal(onItem));
    uitest::Mouse(menuWindow).move(onItem);
    return item;
}

// Clicks a shown menu item.
bool chooseItem(const juce::String& text)
{
    auto* item = hoverItem(text);
    if (item == nullptr)
        return false;
    auto& menuWindow = *item->getTopLevelComponent();
    const auto onItem = menuWindow.getLocalPoint(item, item->getLocalBounds().getCentre());
    // A menu ignores a release in its first quarter second (the release of
    // the click that opened it).
    const auto hovered = juce::Time::getMillisecondCounter();
    waitFor([&] { return juce::Time::getMillisecondCounter() > hovered + 400; });
    // A menu reads the held buttons from the platform's modifier state,
    // which the window system keeps and events sent through the peer do not.
    uitest::Mouse mouse(menuWindow);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::leftButtonModifier;
    mouse.press(onItem);
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
    mouse.release(onItem);
    return true;
}

} // namespace

TEST_F(MidiRig, ALearnedControllerMovesTheAmplifierKnobOnScreen)
{
    openWindow();
    ASSERT_TRUE(main().getAmpPage()->isVisible());
    const int ampType = juce::roundToInt(
        fixture.processor->apvtsManager->getProgramParameterByIndex(0)->convertFrom0to1(
            fixture.processor->apvtsManager->getProgramParameterByIndex(0)->getValue()));
    auto& face = main().getAmpPage()->getAmpControlPanel().getPanel(ampType);
    ASSERT_TRUE(face.isShowing());
    ASSERT_GT(face.getNumKnobs(), 0);
    auto& knob = face.getKnob(0);
    auto& parameter = knob.getParameter();

    // Right click on the dial, then a click on the menu's learn item, both
    // where the pointer is.
    const auto onDial = editor->getLocalPoint(&knob, knob.getLocalBounds().getCentre());
    juce::Desktop::setMousePosition(editor->localPointToGlobal(onDial));
    uitest::Mouse mouse(*editor);
    mouse.click(onDial, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE(chooseItem("Enable MIDI Learn"));
    auto& midi = *fixture.processor->midiCCProcessor;
    ASSERT_TRUE(waitFor([&] { return midi.isLearning(); }));
    const int learnedIndex = midi.getLearningIndex();

    // The first controller message takes the knob; this one and every later
    // value set the parameter over its range, and the dial follows.
    for (const int value : { 127, 0, 64 })
    {
        SCOPED_TRACE(value);
        send(juce::MidiMessage::controllerEvent(1, 21, value));
        const float expected = juce_plugin_template::MidiCCProcessor::controllerToNormalised(parameter, value);
        EXPECT_TRUE(waitFor([&] { return parameter.getValue() == expected; })) << parameter.getValue();
        EXPECT_TRUE(waitFor([&] {
            return std::abs(knob.getValue() - parameter.convertFrom0to1(expected)) < 1e-4;
        })) << knob.getValue();
    }
    EXPECT_FALSE(midi.isLearning());
    EXPECT_EQ(midi.getAssignment(21), learnedIndex);
    EXPECT_EQ(parameter.getParameterID(),
              juce::String(fixture.processor->apvtsManager->getProgramParameterIdFromParamIndex(static_cast<unsigned>(learnedIndex))));

    // The dial is drawn at the new angle: the extremes look different.
    auto drawnAt = [&](int value) {
        send(juce::MidiMessage::controllerEvent(1, 21, value));
        const double target = parameter.convertFrom0to1(value == 0 ? 0.0f : 1.0f);
        EXPECT_TRUE(waitFor([&] { return std::abs(knob.getValue() - target) < 1e-4; })) << value;
        return uitest::snap(knob);
    };
    const auto atZero = drawnAt(0);
    const auto atTop = drawnAt(127);
    int differing = 0;
    for (int y = 0; y < atZero.getHeight(); ++y)
        for (int x = 0; x < atZero.getWidth(); ++x)
            differing += atZero.getPixelAt(x, y) != atTop.getPixelAt(x, y) ? 1 : 0;
    EXPECT_GT(differing, 20);

    // Another controller leaves it alone.
    send(juce::MidiMessage::controllerEvent(1, 22, 0));
    uitest::pump(50);
    EXPECT_EQ(parameter.getValue(), 1.0f);
}

TEST_F(MidiRig, AProgramChangeAssignedInTheBrowserSwitchesToItsPreset)
{
    // Two presets in the library, no program-change slot filled.
    auto& processor = *fixture.processor;
    const auto bank = processor.getPaths().factoryPresets.getChildFile("Bank");
    ASSERT_TRUE(bank.createDirectory());
    for (const auto* name : { "Day Set", "Night Set" })
    {
        juce_plugin_template::ProgramFile program;
        processor.getProgram(program);
        program.category = "Clean";
        ASSERT_TRUE(program.writeToFile(bank.getChildFile(juce::String(name) + ".xml")));
    }
    auto& op = *processor.getProgramOperator();
    op.getBrowserDatasource().reload();
    auto& slots = op.getDatasource().getSoundReferenceTable(SoundDatasource::tableProgramChange);
    for (int j = 0; j < slots.size(); ++j)
        slots.set(j, -1);

    openWindow();
    auto& strip = main().getHeader()->getProgramOperatorEditor();
    auto& name = strip.getProgramNameLabel();
    ASSERT_NE(name.getText(), "Night Set");

    // The name in the header opens the browser; a right click on the preset's
    // row, then "Add to Program Change" > slot 006.
    uitest::Mouse mouse(*editor);
    auto& nameButton = strip.getProgramNameButton();
    mouse.click(editor->getLocalPoint(&nameButton, nameButton.getLocalBounds().getCentre()));
    auto* browser = dynamic_cast<juce_plugin_template::ProgramBrowserEditor*>(main().getBrowser());
    ASSERT_NE(browser, nullptr);
    auto rowOf = [&] {
        const auto& rows = browser->getModel().displayedProgramTable;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name == "Night Set")
                return static_cast<int>(i);
        return -1;
    };
    juce::Component* row = nullptr;
    ASSERT_TRUE(waitFor([&] {
        const int r = rowOf();
        row = r < 0 ? nullptr : browser->getProgramListBox().getViewport().getComponentForRow(r);
        return row != nullptr && row->isShowing() && browser->getAlpha() == 1.0f;
    }));
    const auto onRow = editor->getLocalPoint(row, row->getLocalBounds().getCentre());
    juce::Desktop::setMousePosition(editor->localPointToGlobal(onRow));
    mouse.click(onRow, juce::ModifierKeys::rightButtonModifier);
    ASSERT_NE(hoverItem("Add to Program Change"), nullptr);
    ASSERT_TRUE(chooseItem("006"));
    int night = -1;
    for (int i = 0; i < op.getDatasource().getNumSounds(); ++i)
    {
        juce_plugin_template::SoundInfo info;
        if (op.getDatasource().getSoundInfo(i, info) && info.name == "Night Set")
            night = i;
    }
    ASSERT_GE(night, 0);
    EXPECT_TRUE(waitFor([&] { return slots.get(5) == night; }));

    // An empty slot changes nothing; slot 5 (program change 5 counting from
    // 0) loads its preset.
    send(juce::MidiMessage::programChange(1, 6));
    uitest::pump(100);
    EXPECT_NE(name.getText(), "Night Set");
    send(juce::MidiMessage::programChange(1, 5));
    EXPECT_TRUE(waitFor([&] { return name.getText() == "Night Set"; })) << name.getText();
    EXPECT_EQ(op.getCurrentProgram().soundInfo.name, "Night Set");
    EXPECT_EQ(op.getCurrentSoundIndex(), night);
}
