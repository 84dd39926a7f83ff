/*
 * Builds pedal panels against a real processor and checks that their geometry, knobs, switches,
 * lamps and meters agree with the DSP's parameters. Board sets routing, type and power first, then
 * creates the panel and shows it on the desktop, because the panel takes its model and first lamp
 * state from those parameters. Tests then act through the mouse, undo or MIDI and read the outcome
 * both from the DSP and from the panel. Lamp, switch and meter checks come after a pump, while
 * knob drags are checked at once. Tests that undo an edit call settle before making it.
 */
#include "kit/UiKit.h"
#include "processor/PropertyIdentifier.h"
#include "ui/foundation/PlumoLookAndFeel.h"
#include "ui/pedals/panels/PedalPanels.h"

#include <gtest/gtest.h>

#include <cmath>

using plumo::juce_plugin_template::PluginProcessor;
using plumo::quillon_plugin::DspProcessor;
using plumo::quillon_plugin::ui::createPedalPanel;
using plumo::quillon_plugin::ui::Knob;
using plumo::quillon_plugin::ui::PedalComponentBase;
using plumo::quillon_plugin::ui::UnmanagedKnob;
using plumo::quillon_plugin::ui::stomp::StompPanel;
using plumo::uitest::Mouse;
using plumo::uitest::pump;

namespace {

// One pedal on the board at chain position 0, which the routing puts into
// slot 2, so a panel that bound to the slot number instead of the position
// would drive the wrong parameters.
struct Board
{
    static constexpr int kSlot = 2;
    plumo::uitest::UiFixture fixture;
    // Refers into fixture, so fixture must stay declared above it.
    PluginProcessor& p = *fixture.processor;
    plumo::ui::PlumoLookAndFeel look;
    juce::Component stage;
    std::unique_ptr<PedalComponentBase> panel;
    std::unique_ptr<plumo::uitest::OnDesktop> shown;

    // For a type without a panel the constructor stops early and leaves panel and shown null.
    // Tests check panel before they call stomp, which dereferences it.
    Board(int type, bool on)
    {
        p.skinManager->changeSkinPackage("Default");
        std::vector<int> order{ 1, 2, 0, 3, 4, 5, 6, 7 };
        set(DspProcessor::kPedalRouting, (float) DspProcessor::encodePedalRoutingValue(order));
        set(DspProcessor::kNumberOfPedals, 1.0f);
        set(DspProcessor::kAllPedalsOn, 1.0f);
        set(index(0), (float) type);
        set(index(1), on ? 1.0f : 0.0f);
        // Must come after the parameters are set: this overload finds the model from the pedal at
        // chain position 0. In the routing above, an entry's index is the slot and its value the
        // position, so the 0 at index 2 puts this pedal into slot 2.
        panel = createPedalPanel(p, 0);
        if (panel == nullptr)
            return;
        stage.setLookAndFeel(&look);
        stage.addAndMakeVisible(*panel);
        // Types 10 and 11 are the wide ones. At the origin of stage, panel coordinates and stage
        // coordinates are the same, which the tests use when they click.
        panel->setBounds(0, 0, type >= 10 ? 498 : 323, 498);
        shown = std::make_unique<plumo::uitest::OnDesktop>(stage, juce::Rectangle<int>(20, 20, 500, 500));
        pump(30);
    }
    // The window goes first, while the stage it shows is still whole, then the panel. The
    // look-and-feel is detached last because JUCE requires that no component still uses one when
    // it is destroyed.
    ~Board()
    {
        shown.reset();
        panel.reset();
        stage.setLookAndFeel(nullptr);
    }
    // Each slot owns 54 consecutive parameters; offset 0 is the type and offset 1 the power
    // switch. Offset 29 in slot 2 becomes kFirstPedal + 108 + 29 = kFirstPedal + 137.
    static int index(int p) { return DspProcessor::kFirstPedal + 54 * kSlot + p; }
    // Takes the value in the parameter's own units and converts it to the 0 to 1 range that hosts
    // use. A failed ASSERT_NE returns only from set, so the constructor carries on with the next
    // parameter.
    void set(int i, float plain)
    {
        auto* parameter = p.apvtsManager->getProgramParameterByIndex((unsigned) i);
        ASSERT_NE(parameter, nullptr) << i;
        parameter->setValueNotifyingHost(parameter->convertTo0to1(plain));
    }
    // Reads the value the DSP holds, not the one in the parameter tree, so a check covers the
    // whole way from control to sound engine.
    float dsp(int blockParameter) const { return p.dspProcessor->getProgramParameter((unsigned) index(blockParameter)); }
    // The cast to a reference throws std::bad_cast when the panel is of another class, so a wrong
    // class ends the test at once.
    StompPanel& stomp() { return dynamic_cast<StompPanel&>(*panel); }
    // Tells the target state, not the brightness: during a fade-out the glow is already invisible
    // while the animator still runs, and during a fade-in it is visible with an alpha below 1.
    bool lit() { return stomp().getPowerLed().getGlow().isVisible(); }
    // The undo history is cleared shortly after the processor's start-up
    // synchronisation; edits to undo must come after that.
    void settle() { pump(650); }
    // Searches the panel's direct children for one of type T at exactly this position, and returns
    // null when there is none. Checking the type as well keeps another kind of control at the same
    // point from matching.
    template <typename T> T* childAt(juce::Point<int> topLeft)
    {
        for (auto* c : panel->getChildren())
            if (auto* t = dynamic_cast<T*>(c); t != nullptr && c->getPosition() == topLeft)
                return t;
        return nullptr;
    }
};

// Menu items are the menu window's children; their titles are their texts.
juce::AccessibilityHandler* menuItem(const juce::String& text)
{
    // A std::function, because the lambda has to call itself. It searches depth first and returns
    // the first handler whose title matches exactly.
    std::function<juce::AccessibilityHandler*(juce::Component&)> find = [&](juce::Component& c) {
        if (auto* h = c.getAccessibilityHandler(); h != nullptr && h->getTitle() == text)
            return h;
        for (auto* child : c.getChildren())
            if (auto* h = find(*child))
                return h;
        // The cast gives both kinds of return the same type, which a lambda without a declared
        // return type needs.
        return (juce::AccessibilityHandler*) nullptr;
    };
    // Popup menus open as desktop windows of their own, so the search covers every top-level
    // component and not just the board's stage.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* h = find(*juce::Desktop::getInstance().getComponent(i)))
            return h;
    return nullptr;
}

// p is the parameter's offset in its slot, and x and y are the knob's top left corner in the
// panel.
struct KnobRow
{
    int p;
    const char* label;
    int x, y;
    UnmanagedKnob::SizeMode mode = UnmanagedKnob::pedalBlack;
};
struct ModelKnobs
{
    int type;
    std::vector<KnobRow> knobs;
    juce::String labelColour; // none: the knob's own default
};

const std::vector<ModelKnobs>& knobTable()
{
    using K = UnmanagedKnob;
    // Built once and shared by reference. Knobs are found by position, so the order of rows
    // doesn't matter, and labels can't identify them: type 4 has two called VELOCITY. The offsets
    // 17, 29, 39, 42 and 43 are absent because they belong to switches, which have their own test.
    static const std::vector<ModelKnobs> table{
        { 1, { { 2, "LEVEL", 88, 74 }, { 3, "SATURATION", 164, 74 }, { 4, "PRESENCE", 88, 138 }, { 5, "CONTOUR", 164, 138 } }, "ffbdc0c2" },
        { 2, { { 6, "RATIO", 87, 74 }, { 7, "WIDTH", 164, 74 }, { 8, "SPEED", 87, 138 }, { 9, "INTENSITY", 164, 138 } }, "" },
        { 3, { { 10, "COMP", 103, 70 }, { 11, "GAIN", 160, 111 }, { 12, "BLEND", 103, 147 } }, "ff000000" },
        { 4, { { 13, "BLEND", 91, 75 }, { 14, "THRESHOLD", 162, 75 }, { 15, "VELOCITY", 91, 143 }, { 16, "VELOCITY", 162, 143 } }, "ffaadcd0" },
        { 5, { { 18, "BLEND", 93, 70 }, { 19, "LEVEL", 161, 70 }, { 20, "TONE", 93, 134 }, { 21, "FUZZ", 161, 134 } }, "ffd58166" },
        { 6, { { 22, "RATE", 88, 119 }, { 23, "COLOR", 163, 119 } }, "ffad6a92" },
        { 7, { { 24, "LEVEL", 92, 71, K::pedalBlackGlow }, { 26, "FILTER", 92, 135 }, { 25, "LEVEL", 161, 71, K::pedalBlackGlow }, { 27, "TONE", 161, 135 } }, "ff373737" },
        { 8, { { 28, "GAIN", 100, 65 }, { 31, "MASTER", 157, 116 }, { 30, "SHAPE", 100, 162 } }, "" },
        { 9, { { 32, "LEVEL", 82, 72 }, { 33, "THRESHOLD", 170, 72 }, { 34, "ATTACK", 82, 136 }, { 35, "SLOPE", 170, 136 }, { 36, "BLEND", 134, 114, K::pedalSmall } }, "ff9cbbf2" },
        { 10, { { 41, "FILTER", 104, 216, K::pedalGrey }, { 40, "LEVEL", 175, 216, K::pedalGrey }, { 38, "FILTER", 175, 145, K::pedalGrey },
                { 37, "LEVEL", 246, 145, K::pedalGrey }, { 45, "FILTER", 246, 216, K::pedalGrey }, { 44, "LEVEL", 317, 216, K::pedalGrey } }, "ffffffff" },
        { 11, { { 46, "THRESHOLD", 108, 147, K::pedalGrey }, { 47, "ATTACK", 108, 220, K::pedalGrey }, { 48, "RATIO", 179, 147, K::pedalGrey },
                { 49, "RELEASE", 250, 147, K::pedalGrey }, { 50, "BLEND", 321, 147, K::pedalGrey }, { 51, "BASS", 179, 220, K::pedalGrey },
                { 52, "TREBLE", 250, 220, K::pedalGrey }, { 53, "OUTPUT", 321, 220, K::pedalGrey } }, "ffffffff" },
    };
    return table;
}

} // namespace

TEST(PedalComponentBase, ClickableAreaIsTheFractionRectangleInEitherCornerOrder)
{
    PedalComponentBase base;
    base.setSize(323, 498);
    // Until a hitRectangle is set, the whole component takes clicks, from its first pixel to its
    // last.
    EXPECT_TRUE(base.hitTest(0, 0));
    EXPECT_TRUE(base.hitTest(322, 497));
    int clicks = 0;
    base.onClick = [&] { ++clicks; };
    for (auto corners : { PedalComponentBase::HitRectangle{ 0.24f, 0.10f, 0.75f, 0.85f },
                          PedalComponentBase::HitRectangle{ 0.75f, 0.85f, 0.24f, 0.10f } })
    {
        base.hitRectangle = corners;
        // The edges are cut to whole pixels and the size follows from them: 323 * 0.24 = 77.52
        // gives 77 and 323 * 0.75 = 242.25 gives 242, so the width is 165. Likewise 49.8 and 423.3
        // give 49 and 423, so the height is 374. Right and bottom edges are exclusive, which makes
        // (241, 422) the last pixel hit.
        EXPECT_EQ(base.clickableArea(), juce::Rectangle<int>(77, 49, 165, 374));
        EXPECT_TRUE(base.hitTest(77, 49));
        EXPECT_TRUE(base.hitTest(241, 422));
        EXPECT_FALSE(base.hitTest(242, 200));
        EXPECT_FALSE(base.hitTest(200, 423));
        EXPECT_FALSE(base.hitTest(76, 200));
    }
    EXPECT_EQ(base.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::DraggingHandCursor));
}

// Every model: the factory makes it from the type text of the pedal at the
// position, its lamp and footswitch sit where its class puts them, it takes
// clicks only inside the area of its class (not even a child is hit outside),
// and a press on the body that ends after a drag calls onClick once.
TEST(PedalPanels, EveryModelStandsInItsClassAreaWithLampAndFootswitch)
{
    // Both points are top left corners; the sizes are the same for every model and are written
    // into the checks.
    struct Row
    {
        int type;
        juce::Point<int> led, footswitch;
    };
    const Row rows[] = { { 1, { 138, 63 }, { 135, 301 } },  { 2, { 138, 63 }, { 135, 301 } },
                         { 3, { 181, 61 }, { 139, 296 } },  { 4, { 140, 64 }, { 136, 309 } },
                         { 5, { 138, 63 }, { 136, 302 } },  { 6, { 139, 63 }, { 136, 300 } },
                         { 7, { 139, 63 }, { 136, 303 } },  { 8, { 181, 61 }, { 139, 302 } },
                         { 9, { 139, 63 }, { 137, 300 } },  { 10, { 226, 317 }, { 223, 352 } },
                         { 11, { 110, 331 }, { 108, 370 } } };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.type);
        Board board(row.type, true);
        ASSERT_NE(board.panel, nullptr);
        auto& panel = board.stomp();
        const bool deluxe = row.type >= 10;
        // Made by the overload that takes a type number and never resized here, so this checks the
        // size a panel gives itself. The board's own panel can't show that, as Board sets its
        // bounds.
        EXPECT_EQ(createPedalPanel(row.type, board.p, 0)->getBounds(), juce::Rectangle<int>(deluxe ? 498 : 323, 498));
        EXPECT_EQ(panel.clickableArea(),
                  deluxe ? juce::Rectangle<int>(91, 119, 316, 379) : juce::Rectangle<int>(77, 49, 165, 374));
        EXPECT_EQ(panel.getPowerLed().getBounds(), juce::Rectangle<int>(row.led.x, row.led.y, 43, 43));
        EXPECT_EQ(panel.getBypassButton().getBounds(),
                  juce::Rectangle<int>(row.footswitch.x, row.footswitch.y, 59, 40));
        EXPECT_EQ(panel.onIcon.getBounds(), juce::Rectangle<int>(0, 0, 288, 312));
        EXPECT_EQ(panel.offIcon.getBounds(), juce::Rectangle<int>(0, 0, 288, 312));

        int clicks = 0;
        panel.onClick = [&] { ++clicks; };
        Mouse mouse(board.stage);
        // (20, 20) is inside the panel's bounds but outside either clickable area, so the stage
        // gets the click. The final count of 1 also proves that it did not reach onClick.
        mouse.click({ 20, 20 });
        EXPECT_EQ(board.stage.getComponentAt(20, 20), &board.stage);
        // Points near the lower left of each area where no child lies; the check that the panel
        // itself is hit there depends on that.
        const juce::Point<int> body = deluxe ? juce::Point<int>(95, 480) : juce::Point<int>(80, 415);
        EXPECT_EQ(board.stage.getComponentAt(body), &panel);
        mouse.press(body);
        mouse.drag(body + juce::Point<int>(30, -40));
        // Released far outside the area: for a narrow pedal (80, 415) becomes (380, 375), past the
        // right edge at 242. The press decides the click, so it still counts.
        mouse.release(body + juce::Point<int>(300, -40));
        EXPECT_EQ(clicks, 1);
        // The callback holds a reference to clicks, which is destroyed before the board, so it is
        // removed while both still exist.
        panel.onClick = nullptr;
    }
}

TEST(PedalPanels, BlankAndReservedTypesHaveNoPanel)
{
    plumo::uitest::UiFixture fixture;
    auto& p = *fixture.processor;
    // The factory can be asked by type number, by type text or by chain position alone. A null
    // result means there is nothing to show, and callers have to handle it.
    EXPECT_EQ(createPedalPanel(0, p, 0), nullptr);
    EXPECT_EQ(createPedalPanel(12, p, 0), nullptr);
    EXPECT_EQ(createPedalPanel(juce::String("Reserved1"), p, 0), nullptr);
    EXPECT_EQ(createPedalPanel(p, 0), nullptr); // slots start out blank
    EXPECT_NE(createPedalPanel(juce::String("HVN Compressor DLX"), p, 0), nullptr);
}

// Every knob of every model: at its place with its label and layout, a drag
// moves its own parameter in the DSP (and no other of the slot), and a right
// click offers the learn menu, whose item makes the next controller learn it.
TEST(PedalPanels, EveryKnobEditsAndLearnsItsOwnParameter)
{
    for (const auto& model : knobTable())
    {
        Board board(model.type, true);
        ASSERT_NE(board.panel, nullptr);
        // The loop below looks up only the knobs in the table, so without this count an extra knob
        // on the panel would go unnoticed.
        ASSERT_EQ(board.stomp().getKnobs().size(), model.knobs.size()) << model.type;
        Mouse mouse(board.stage);
        auto& midi = *board.p.midiCCProcessor;
        for (const auto& row : model.knobs)
        {
            SCOPED_TRACE(juce::String(model.type) + " p" + juce::String(row.p));
            auto* knob = board.childAt<Knob>({ row.x, row.y });
            ASSERT_NE(knob, nullptr);
            EXPECT_EQ(knob->getLabel(), row.label);
            EXPECT_EQ(knob->getSizeMode(), row.mode);
            EXPECT_EQ(knob->getProperties()[plumo::quillon_plugin::ui::Knobs::kIdentifierPedalModeLabelColour].toString(),
                      model.labelColour);

            // All 54 values of the slot are kept, so a knob bound to a neighbour's parameter fails
            // twice: its own stays put and another one moves.
            std::vector<float> before;
            for (int p = 0; p < 54; ++p)
                before.push_back(board.dsp(p));
            // hitArea is in the knob's coordinates and depends on its layout; adding the knob's
            // position turns its centre into a stage point.
            const auto centre = knob->getPosition() + UnmanagedKnob::hitArea(row.mode, knob->getWidth(), knob->getHeight()).getCentre();
            // The drag heads away from the nearer end of the range so that the value has room to
            // change. With y growing downwards, a value of 0.8 is dragged down by 60 and one of
            // 0.3 up by 60.
            const int dy = knob->getParameter().getValue() > 0.5f ? 60 : -60;
            mouse.press(centre);
            mouse.drag(centre + juce::Point<int>(0, dy / 2));
            mouse.drag(centre + juce::Point<int>(0, dy));
            mouse.release(centre + juce::Point<int>(0, dy));
            for (int p = 0; p < 54; ++p)
                if (p == row.p)
                    EXPECT_NE(board.dsp(p), before[(size_t) p]);
                else
                    EXPECT_EQ(board.dsp(p), before[(size_t) p]) << "p" << p;

            // Puts the desktop's pointer where the simulated click happens. The knob's position is
            // subtracted first because localPointToGlobal expects a point in the knob's own
            // coordinates.
            juce::Desktop::setMousePosition(knob->localPointToGlobal(centre - knob->getPosition()));
            mouse.click(centre, juce::ModifierKeys::rightButtonModifier);
            pump(60);
            auto* item = menuItem("Enable MIDI Learn");
            ASSERT_NE(item, nullptr);
            // Pressed through its accessibility action, so the test doesn't depend on where the
            // menu opens or how its rows are laid out.
            item->getActions().invoke(juce::AccessibilityActionType::press);
            pump(60);
            EXPECT_TRUE(midi.isLearning());
            // The learning index counts over all program parameters, not within the slot: offset
            // 13 is expected as kFirstPedal + 121.
            EXPECT_EQ(midi.getLearningIndex(), Board::index(row.p));
            // The next knob uses the same board, so a pending learn or an open menu must not carry
            // over to it.
            midi.stopLearning();
            juce::PopupMenu::dismissAllActiveMenus();
        }
    }
}

// The lamp shows the pedal's state at once when the panel is made, and fades
// when the footswitch, undo or a MIDI controller switches the pedal; the fade
// time follows the editor state.
TEST(PedalPanels, LampLightsAtOnceThenFadesWithFootswitchUndoAndMidi)
{
    Board board(5, true);
    auto& panel = board.stomp();
    auto& led = panel.getPowerLed();
    // Board has pumped only 30 since it made the panel, short against a fade of 150. A fade
    // started at creation would still show here as a running animation.
    EXPECT_TRUE(board.lit());
    EXPECT_FLOAT_EQ(led.getGlow().getAlpha(), 1.0f);
    EXPECT_FALSE(led.getAnimator().isAnimating());
    EXPECT_EQ(led.fadeDurationMsec, 150);
    board.settle();

    Mouse mouse(board.stage);
    const auto footswitch = panel.getBypassButton().getBounds().getTopLeft() + juce::Point<int>(24, 12);
    mouse.click(footswitch);
    pump(30);
    EXPECT_EQ(board.dsp(1), 0.0f);
    EXPECT_FALSE(board.lit());
    EXPECT_TRUE(led.getAnimator().isAnimating()); // the glow's picture fades out

    // Longer than the fade, so that the previous animation is over and the next isAnimating check
    // can only see a new one.
    pump(250);
    ASSERT_TRUE(board.p.undoManager->undo());
    pump(30);
    EXPECT_EQ(board.dsp(1), 1.0f);
    // Undo has to reach the button as well as the DSP; otherwise the next click would toggle from
    // a stale state.
    EXPECT_TRUE(panel.getBypassButton().getToggleState());
    EXPECT_TRUE(board.lit());
    EXPECT_TRUE(led.getAnimator().isAnimating());
    // The fade-in is still under way: the glow counts as lit but hasn't reached full strength.
    EXPECT_LT(led.getGlow().getAlpha(), 1.0f);

    // A controller assigned to the switch turns the pedal off.
    pump(250);
    auto& midi = *board.p.midiCCProcessor;
    midi.assignController(20, Board::index(1));
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer messages;
    // Channel 1, controller 20, value 0, at the first sample of the block. The low end of the
    // controller's range stands for off on a switch.
    messages.addEvent(juce::MidiMessage::controllerEvent(1, 20, 0), 0);
    // JUCE requires prepareToPlay before the first processBlock; releaseResources below ends that
    // state.
    board.p.prepareToPlay(48000.0, 64);
    board.p.processBlock(buffer, messages);
    // The change starts in audio processing and reaches the button only while messages are pumped,
    // after a delay that isn't fixed. Short steps with a limit of 2000 end the wait soon after the
    // switch, early enough to catch the fade still running below.
    for (int waited = 0; waited < 2000 && panel.getBypassButton().getToggleState(); waited += 10)
        pump(10);
    EXPECT_FALSE(panel.getBypassButton().getToggleState());
    EXPECT_FALSE(board.lit());
    EXPECT_TRUE(led.getAnimator().isAnimating());
    board.p.releaseResources();

    // No fade time: the lamp switches at once from now on.
    pump(250);
    board.p.temporaryState.setProperty(plumo::juce_plugin_template::PropertyIdentifier::PedalPage_Stomp_FadeAnimationDurationMsec, 0, nullptr);
    // Checked without a pump: the lamp takes over a new fade time as soon as the property changes.
    EXPECT_EQ(led.fadeDurationMsec, 0);
    mouse.click(footswitch);
    pump(30);
    EXPECT_TRUE(board.lit());
    EXPECT_FLOAT_EQ(led.getGlow().getAlpha(), 1.0f);
    EXPECT_FALSE(led.getAnimator().isAnimating());
}

TEST(PedalPanels, PanelMadeWhileThePedalIsOffShowsADarkLamp)
{
    Board board(1, false);
    EXPECT_FALSE(board.lit());
    EXPECT_FALSE(board.stomp().getPowerLed().getAnimator().isAnimating());
    // With the property missing, a panel made afterwards gets a fade time of 0, not the earlier
    // 150. The new panel is type 2 although the board's pedal is type 1, because this overload
    // goes by the number it is given.
    board.p.temporaryState.removeProperty(plumo::juce_plugin_template::PropertyIdentifier::PedalPage_Stomp_FadeAnimationDurationMsec, nullptr);
    auto other = createPedalPanel(2, board.p, 0);
    EXPECT_EQ(dynamic_cast<StompPanel&>(*other).getPowerLed().fadeDurationMsec, 0);
}

// The model switches drive their own parameters, never light the lamp, and
// one undo turns each back together with its parameter.
TEST(PedalPanels, ModelSwitchesToggleTheirParametersWithUndoAndLeaveTheLamp)
{
    struct Row
    {
        int type, p;
        juce::Point<int> press;  // inside the switch's clickable part, panel coordinates
    };
    const Row rows[] = { { 4, 17, { 136 + 24, 117 + 12 } },  // twin
                         { 8, 29, { 107 + 30, 127 + 15 } },  // kick
                         { 10, 39, { 128 + 12, 352 + 12 } }, // minus
                         { 10, 43, { 344 + 12, 352 + 12 } }, // plus
                         { 10, 42, { 117 + 20, 326 + 10 } } };  // mode
    for (const auto& row : rows)
    {
        SCOPED_TRACE(juce::String(row.type) + " p" + juce::String(row.p));
        // The pedal is off, so a lamp that lights during this test could only have been lit by the
        // model switch.
        Board board(row.type, false);
        board.settle();
        // The button is found by asking what lies under the point, which also proves that no other
        // component covers it. Anything but a button gives null here.
        auto* button = dynamic_cast<juce::Button*>(board.stage.getComponentAt(row.press));
        ASSERT_NE(button, nullptr);
        const float before = board.dsp(row.p);
        const bool wasOn = button->getToggleState();
        Mouse mouse(board.stage);
        mouse.click(row.press);
        pump(30);
        // The button and the parameter must both change, and a single undo must bring both back.
        // If the click recorded two separate steps, one of the checks after the undo would fail.
        EXPECT_NE(button->getToggleState(), wasOn);
        EXPECT_NE(board.dsp(row.p), before);
        EXPECT_EQ(board.dsp(1), 0.0f);
        EXPECT_FALSE(board.lit());

        pump(100);
        ASSERT_TRUE(board.p.undoManager->undo());
        pump(30);
        EXPECT_EQ(button->getToggleState(), wasOn);
        EXPECT_EQ(board.dsp(row.p), before);
    }
}

namespace {

// Sends a 110 Hz sine through the left channel with the right one silent. At 48000 Hz a block of
// 480 samples lasts 10 ms. The phase runs on from block to block within one call, since the sample
// index is b * 480 + i, and starts again at 0 in the next call. The processor must already be
// prepared for this rate and block size.
void play(PluginProcessor& p, float amplitude, int blocks)
{
    juce::AudioBuffer<float> buffer(2, 480);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < 480; ++i)
            buffer.setSample(0, i, amplitude * (float) std::sin(2.0 * M_PI * 110.0 * (b * 480 + i) / 48000.0));
        // processBlock writes its output into the same buffer, so both channels are set again
        // before every block.
        buffer.clear(1, 0, 480);
        p.processBlock(buffer, midi);
    }
}

} // namespace

// The compressors' meters: still while the pedal is off, moving with a
// compressor driven hard while on, cleared and still again once switched off.
TEST(PedalPanels, CompressorMetersPollOnlyWhileOnAndClearOnSwitchOff)
{
    for (int type : { 3, 9, 11 })
    {
        SCOPED_TRACE(type);
        Board board(type, false);
        auto& panel = board.stomp();
        auto* meter = panel.getMeterAttachment();
        ASSERT_NE(meter, nullptr);
        board.p.prepareToPlay(48000.0, 480);
        // Loud audio runs while the pedal is off, so a meter that polled regardless would have a
        // signal to pick up.
        play(board.p, 0.9f, 10);
        pump(100);
        EXPECT_FALSE(meter->isPolling());
        EXPECT_LE(meter->getLevel(), 0.0f);
        // The meter takes no clicks: they go to the panel (or the footswitch above it).
        const juce::Point<int> onMeter = type == 3 ? juce::Point<int>(164, 100)
                                                   : type == 9 ? juce::Point<int>(227, 100) : juce::Point<int>(300, 385);
        EXPECT_EQ(board.stage.getComponentAt(onMeter), &panel);
        // (143, 380) lies within the footswitch at (108, 370), which is 59 by 40, so the button
        // must win there.
        if (type == 11)
            EXPECT_EQ(board.stage.getComponentAt(140 + 3, 370 + 10), &panel.getBypassButton());

        Mouse mouse(board.stage);
        const auto footswitch = panel.getBypassButton().getBounds().getTopLeft() + juce::Point<int>(24, 12);
        mouse.click(footswitch);
        pump(30);
        EXPECT_TRUE(meter->isPolling());
        float highest = 0.0f;
        // Audio and message handling alternate because the meter reads its level only while
        // messages are pumped. Each round plays 20 ms of sound, and the highest reading is kept so
        // that one low poll doesn't decide the result.
        for (int tick = 0; tick < 10; ++tick)
        {
            play(board.p, 0.9f, 2);
            pump(20);
            highest = std::max(highest, meter->getLevel());
        }
        EXPECT_GT(highest, 3.0f);

        mouse.click(footswitch);
        pump(30);
        EXPECT_FALSE(meter->isPolling());
        // Exactly 0: switching off resets the level, where merely stopping the polling would leave
        // the last reading on display.
        EXPECT_EQ(meter->getLevel(), 0.0f);
        board.p.releaseResources();
    }
}

// All pedals off: the board disables the panels; boxes draw at half strength
// and the controls ignore the mouse.
TEST(PedalPanels, DisabledPanelDrawsFaintAndIgnoresItsControls)
{
    Board board(1, true);
    auto& panel = board.stomp();
    const juce::Point<int> onBox(100, 250);
    // The stage is pictured before and after with nothing else changed, so the drop in alpha comes
    // from disabling the panel.
    const auto enabledPixel = plumo::uitest::pixel(plumo::uitest::snap(board.stage), onBox.x, onBox.y);
    // In JUCE a component counts as disabled when its parent is, so this one call covers the knobs
    // and the footswitch too.
    panel.setEnabled(false);
    const auto disabledPixel = plumo::uitest::pixel(plumo::uitest::snap(board.stage), onBox.x, onBox.y);
    EXPECT_NE(enabledPixel, disabledPixel);
    EXPECT_LT(disabledPixel.getAlpha(), enabledPixel.getAlpha());

    Mouse mouse(board.stage);
    const auto footswitch = panel.getBypassButton().getBounds().getTopLeft() + juce::Point<int>(24, 12);
    mouse.click(footswitch);
    auto* knob = panel.getKnobs().front();
    const float value = knob->getParameter().getValue();
    const auto centre = knob->getBounds().getCentre().withY(knob->getY() + 37);
    mouse.press(centre);
    mouse.drag(centre + juce::Point<int>(0, -60));
    mouse.release(centre + juce::Point<int>(0, -60));
    // Gives a late change time to arrive, so the checks below can't pass merely because they ran
    // too early.
    pump(30);
    EXPECT_EQ(board.dsp(1), 1.0f);
    EXPECT_EQ(knob->getParameter().getValue(), value);
}

// The deluxe octave pedal paints its section names above its controls.
TEST(PedalPanels, DeluxeOctaveNamesItsSectionsAboveTheControls)
{
    Board board(10, true);
    const auto image = plumo::uitest::snap(board.stage);
    // White text in the middle of each label box, where no knob label reaches.
    const juce::Rectangle<int> boxes[] = { { 208, 147, 71, 12 }, { 137, 218, 71, 12 }, { 279, 218, 71, 12 },
                                           { 104, 380, 71, 12 }, { 321, 380, 71, 12 } };
    for (auto labelBox : boxes)
    {
        // Keeps only the middle 10 pixels of each box: (208, 147, 71, 12) becomes (238, 147, 10,
        // 12).
        const auto box = labelBox.withSizeKeepingCentre(10, 12);
        int white = 0;
        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                if (plumo::uitest::pixel(image, x, y).getPerceivedBrightness() > 0.9f)
                    ++white;
        // A few of the 120 pixels are enough, since letter strokes fill only part of the area and
        // their exact shape depends on the font.
        EXPECT_GT(white, 5) << box.toString();
    }
    // This factor is one static setting for the whole process, so changing it would affect text
    // drawn anywhere with the default scale.
    EXPECT_EQ(juce::Font::getDefaultMinimumHorizontalScaleFactor(), 1.0f);
}
