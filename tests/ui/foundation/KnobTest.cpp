#include "foundation/KnobTestSupport.h"

#include <gtest/gtest.h>

using plumo::quillon_plugin::ui::UnmanagedKnob;
using namespace plumo::uitest;

namespace {

const juce::Point<int> kBody{ 40, 30 };  // on the cap of an 80 x 85 knob
const juce::Point<int> kField{ 40, 55 }; // its value field

// A knob of the amplifier page on the processor's gate parameter, past the
// history clear that follows the processor's start.
struct KnobOnProcessor : ::testing::Test
{
    static constexpr unsigned kGate = 466;
    UiFixture fixture;
    juce::RangedAudioParameter& parameter = *fixture.processor->apvtsManager->getProgramParameterByIndex(kGate);
    juce::UndoManager& undo = *fixture.processor->undoManager;

    void SetUp() override
    {
        pump(700);
        undo.clearUndoHistory();
    }

    int undoSteps()
    {
        int n = 0;
        while (undo.canUndo())
        {
            undo.undo();
            ++n;
        }
        return n;
    }
};

// Points of the knob in the stage's window.
juce::Point<int> at(ShownKnob& k, juce::Point<int> p) { return k.stage.getLocalPoint(&k.knob, p); }

void drag(Mouse& mouse, juce::Point<int> from, int dy)
{
    mouse.press(from);
    for (int i = 1; i <= 4; ++i)
        mouse.drag(from.translated(0, dy * i / 4));
    mouse.release(from.translated(0, dy));
}

} // namespace

TEST_F(KnobOnProcessor, EachDragIsOneUndoStepAndReachesTheDsp)
{
    for (int gapMs : { 0, 30 })
    {
        SCOPED_TRACE("gap " + juce::String(gapMs));
        // A gesture writes the start value into the tree at once, so no late
        // flush adds a step after the history is cleared.
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost(0.5f);
        parameter.endChangeGesture();
        undo.clearUndoHistory();
        ShownKnob k(UnmanagedKnob::ampSlate, parameter, undo);
        Mouse mouse(k.stage);

        drag(mouse, at(k, kBody), -40);
        const float afterFirst = parameter.getValue();
        EXPECT_GT(afterFirst, 0.55f);
        EXPECT_FLOAT_EQ(fixture.processor->dspProcessor->getProgramParameter(kGate),
                        parameter.convertFrom0to1(afterFirst));
        pump(gapMs);
        drag(mouse, at(k, kBody), -40);
        EXPECT_GT(parameter.getValue(), afterFirst);
        pump(600); // the trees' own flush must add nothing

        ASSERT_TRUE(undo.undo());
        EXPECT_FLOAT_EQ(parameter.getValue(), afterFirst);
        ASSERT_TRUE(undo.undo());
        EXPECT_FLOAT_EQ(parameter.getValue(), 0.5f);
        EXPECT_FALSE(undo.canUndo());
    }
}

TEST_F(KnobOnProcessor, ValueEditorAppliesOnReturnAndFocusLossAndDropsOnEscape)
{
    ShownKnob k(UnmanagedKnob::ampSlate, parameter, undo);
    Mouse mouse(k.stage);
    const float original = parameter.getValue();
    auto open = [&] {
        mouse.click(at(k, kField));
        pump(20);
        auto* editor = k.knob.getEditor();
        EXPECT_NE(editor, nullptr);
        if (editor != nullptr)
            EXPECT_EQ(editor->getText(), k.knob.getStringValueForEdit());
        return editor;
    };
    const auto other = parameter.getText(original < 0.5f ? 0.75f : 0.25f, 0);
    const float otherValue = parameter.getValueForText(other);

    // Unchanged text: nothing to undo.
    ASSERT_NE(open(), nullptr);
    pressKey(k.stage, juce::KeyPress(juce::KeyPress::returnKey));
    pump(50);
    EXPECT_EQ(k.knob.getEditor(), nullptr);
    EXPECT_FALSE(undo.canUndo());

    // Escape drops the typed text.
    open()->setText(other);
    pressKey(k.stage, juce::KeyPress(juce::KeyPress::escapeKey));
    pump(50);
    EXPECT_EQ(k.knob.getEditor(), nullptr);
    EXPECT_FLOAT_EQ(parameter.getValue(), original);

    // A later press on the knob cancels an open edit the same way.
    open()->setText(other);
    mouse.click(at(k, kBody));
    pump(50);
    EXPECT_EQ(k.knob.getEditor(), nullptr);
    EXPECT_FLOAT_EQ(parameter.getValue(), original);
    EXPECT_FALSE(undo.canUndo());

    // Return applies, as one undo step.
    open()->setText(other);
    pressKey(k.stage, juce::KeyPress(juce::KeyPress::returnKey));
    pump(50);
    EXPECT_EQ(k.knob.getEditor(), nullptr);
    EXPECT_FLOAT_EQ(parameter.getValue(), otherValue);
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_FLOAT_EQ(parameter.getValue(), original);

    // Losing the focus applies too.
    open()->setText(other);
    k.other.grabKeyboardFocus();
    pump(50);
    EXPECT_EQ(k.knob.getEditor(), nullptr);
    EXPECT_FLOAT_EQ(parameter.getValue(), otherValue);
    EXPECT_EQ(undoSteps(), 1);

    // A disabled knob opens no editor.
    k.knob.setEnabled(false);
    mouse.click(at(k, kField));
    pump(20);
    EXPECT_EQ(k.knob.getEditor(), nullptr);
}

TEST_F(KnobOnProcessor, DoubleClickResetsAsAnUndoStepOfItsOwn)
{
    ShownKnob k(UnmanagedKnob::ampSlate, parameter, undo);
    Mouse mouse(k.stage);
    const float defaultValue = parameter.getDefaultValue();
    const float moved = defaultValue < 0.5f ? 0.8f : 0.2f;

    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost(moved);
    parameter.endChangeGesture();
    mouse.doubleClick(at(k, kBody));
    pump(20);
    EXPECT_FLOAT_EQ(parameter.getValue(), defaultValue);
    ASSERT_TRUE(undo.undo());
    EXPECT_FLOAT_EQ(parameter.getValue(), moved);
    undo.redo();

    // Disabled: nothing.
    parameter.setValueNotifyingHost(moved);
    k.knob.setEnabled(false);
    mouse.doubleClick(at(k, kBody));
    pump(20);
    EXPECT_FLOAT_EQ(parameter.getValue(), moved);
}

TEST_F(KnobOnProcessor, RightPressOpensTheLearnMenuOnEnabledKnobsOnly)
{
    ShownKnob k(UnmanagedKnob::ampSlate, parameter, undo);
    Mouse mouse(k.stage);
    auto& midi = *fixture.processor->midiCCProcessor;
    int calls = 0;
    auto learn = plumo::juce_plugin_template::PluginProcessor::makeMidiLearnFunction(midi, static_cast<int>(kGate),
                                                                                    &k.knob);
    k.knob.contextMenuFunction = [&] {
        ++calls;
        learn();
    };
    const auto right = juce::ModifierKeys::rightButtonModifier;

    // Menu items are the menu window's children; their titles are their texts.
    auto menuShows = [](const juce::String& text) {
        std::function<bool(juce::Component&)> holds = [&](juce::Component& c) {
            if (auto* handler = c.getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
                return true;
            for (auto* child : c.getChildren())
                if (holds(*child))
                    return true;
            return false;
        };
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (holds(*juce::Desktop::getInstance().getComponent(i)))
                return true;
        return false;
    };

    juce::Desktop::setMousePosition(k.knob.localPointToGlobal(kBody));
    mouse.click(at(k, kBody), right);
    pump(100);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(menuShows("Enable MIDI Learn"));
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    pump(100);

    midi.startLearning(static_cast<int>(kGate));
    mouse.click(at(k, kBody), right);
    pump(100);
    EXPECT_TRUE(menuShows("Disable MIDI Learn"));
    EXPECT_TRUE(juce::PopupMenu::dismissAllActiveMenus());
    pump(100);
    midi.stopLearning();

    // Disabled, or with no function installed: no menu and no value change.
    const float before = parameter.getValue();
    k.knob.setEnabled(false);
    mouse.click(at(k, kBody), right);
    pump(50);
    EXPECT_EQ(calls, 2);
    k.knob.setEnabled(true);
    k.knob.contextMenuFunction = nullptr;
    mouse.click(at(k, kBody), right);
    pump(50);
    EXPECT_FALSE(juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_FLOAT_EQ(parameter.getValue(), before);
}

TEST_F(KnobOnProcessor, HoverShowsTheValueAndHoldsItForASecond)
{
    // The pointer away from where the window opens, or its entry holds the value.
    juce::Desktop::setMousePosition({ 5, 5 });
    pump(50);
    ShownKnob k(UnmanagedKnob::ampSlate, parameter, undo, "GATE");
    Mouse mouse(k.stage);
    mouse.move({ 195, 125 }); // off the knob
    pump(20);
    const auto valueText = k.knob.getCurrentValueLabel(true);
    ASSERT_NE(valueText, "GATE");
    EXPECT_EQ(k.knob.getShownText(), "GATE");

    mouse.move(at(k, kBody));
    pump(20);
    EXPECT_EQ(k.knob.getShownText(), valueText);
    mouse.move({ 195, 125 }); // off the knob
    pump(800);
    EXPECT_EQ(k.knob.getShownText(), valueText);
    // Back within the second: no gap, and the next exit holds again.
    mouse.move(at(k, kBody));
    pump(300);
    mouse.move({ 195, 125 });
    pump(800);
    EXPECT_EQ(k.knob.getShownText(), valueText);
    pump(600);
    EXPECT_EQ(k.knob.getShownText(), "GATE");
}

TEST(KnobArrowKeys, StepByTheDigitAtTheCaret)
{
    ParameterHost host;
    auto& p = host.add("level", { 0.0f, 100.0f, 0.01f }, 12.34f,
                       [](float v, int) { return juce::String(v, 2); });
    ShownKnob k(UnmanagedKnob::ampSlate, p, host.undoManager);
    Mouse mouse(k.stage);

    struct Case
    {
        int caret;
        juce::KeyPress key;
        float expected;
    };
    const auto up = juce::KeyPress(juce::KeyPress::upKey);
    const auto down = juce::KeyPress(juce::KeyPress::downKey);
    const auto shiftUp = juce::KeyPress(juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0);
    const Case cases[] = {
        { 5, up, 12.35f },   { 4, up, 12.35f },  { 3, up, 12.44f },      { 2, up, 12.44f },
        { 1, up, 13.34f },   { 0, up, 22.34f },  { 5, down, 12.33f },    { 0, down, 2.34f },
        { 1, shiftUp, 13.34f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("caret " + juce::String(c.caret) + " " + c.key.getTextDescription());
        p = 12.34f;
        mouse.click(at(k, kField));
        pump(20);
        auto* editor = k.knob.getEditor();
        ASSERT_NE(editor, nullptr);
        ASSERT_EQ(editor->getText(), "12.34");
        editor->setCaretPosition(c.caret);
        pressKey(k.stage, c.key);
        EXPECT_NEAR(p.get(), c.expected, 1e-4f);
        EXPECT_EQ(k.knob.getEditor(), editor); // stays open, showing the new value
        EXPECT_EQ(editor->getText(), juce::String(c.expected, 2));
        pressKey(k.stage, juce::KeyPress(juce::KeyPress::escapeKey));
        pump(20);
    }

    // The range's ends hold.
    p = 95.0f;
    mouse.click(at(k, kField));
    pump(20);
    ASSERT_NE(k.knob.getEditor(), nullptr);
    k.knob.getEditor()->setCaretPosition(0);
    pressKey(k.stage, up);
    EXPECT_FLOAT_EQ(p.get(), 100.0f);
}

TEST(KnobValueText, EditTextOfScaledAndSignedValues)
{
    struct Case
    {
        juce::String shown, edited;
    } cases[] = { { "2.5k", "2500" }, { "150m", "0.15" }, { "12.34", "12.34" }, { "1.5 dB", "1.5 dB" }, { "k", "0" } };
    for (const auto& c : cases)
        EXPECT_EQ(UnmanagedKnob::editTextFor(c.shown), c.edited) << c.shown;

    // A value shown as "-0.00" is shown and edited as "0.00".
    ParameterHost host;
    auto& p = host.add("trim", { -1.0f, 1.0f }, -0.001f, [](float v, int) { return juce::String(v, 2); });
    ASSERT_EQ(p.getCurrentValueAsText(), "-0.00");
    plumo::quillon_plugin::ui::Knob knob(UnmanagedKnob::ampSlate, p, "TRIM", host.undoManager);
    EXPECT_EQ(knob.getCurrentValueLabel(true), "0.00");
    EXPECT_EQ(knob.getStringValueForEdit(), "0.00");
}

TEST(KnobSizeMode, ChangingItRepaintsAndMovesHitAreaAndValueField)
{
    // Counts the knob's paints.
    struct CountingKnob : plumo::quillon_plugin::ui::Knob
    {
        using Knob::Knob;
        int paints = 0;
        void paint(juce::Graphics& g) override
        {
            ++paints;
            Knob::paint(g);
        }
    };
    ParameterHost host;
    auto& p = host.add("level", { 0.0f, 10.0f, 0.01f }, 5.0f, [](float v, int) { return juce::String(v, 2); });
    plumo::ui::PlumoLookAndFeel look;
    CountingKnob knob(UnmanagedKnob::ampDarkDotted, p, "LEVEL", host.undoManager);
    knob.setLookAndFeel(&look);
    OnDesktop shown(knob, { 100, 100, 80, 85 });
    Mouse mouse(knob);
    pump(50);

    // A press at the foot of the knob opens the editor of the cabinet layout.
    const juce::Point<int> foot{ 40, 60 };
    mouse.click(foot);
    pump(20);
    ASSERT_NE(knob.getEditor(), nullptr);
    EXPECT_EQ(knob.getEditor()->getBounds(), juce::Rectangle<int>(5, 47, 70, 17));

    // Restyled: the open edit is dropped, the knob repaints, and the press
    // follows the new layout (the small pedal knob ends at y 35).
    EXPECT_TRUE(knob.hitTest(40, 40));
    const int before = knob.paints;
    knob.setSizeMode(UnmanagedKnob::pedalSmall);
    EXPECT_EQ(knob.getEditor(), nullptr);
    pump(50);
    EXPECT_GT(knob.paints, before);
    EXPECT_FALSE(knob.hitTest(40, 40));
    EXPECT_TRUE(knob.hitTest(40, 20));
    EXPECT_FALSE(knob.hitTest(foot.x, foot.y));

    // The grey pedal layout has its field below the cap.
    knob.setSizeMode(UnmanagedKnob::pedalGrey);
    mouse.click(foot);
    pump(20);
    ASSERT_NE(knob.getEditor(), nullptr);
    EXPECT_EQ(knob.getEditor()->getBounds(), juce::Rectangle<int>(0, 53, 80, 16));
    knob.setLookAndFeel(nullptr);
}
