/*
 * Exercises the three amplifier faceplates and the control panel that shows one of them at a time.
 * Tests act on knobs, buttons or parameters, pump the message loop, then compare the parameter,
 * the DSP value, the undo history and the visible panel. The knob table serves both the placement
 * test and the MIDI learn test, and shownAmp() tells which faceplate is visible. Undo counts
 * depend on the history being cleared after the setup writes, and the hover and fade tests put the
 * panel on the desktop first.
 */
#include "amp/AmpTestSupport.h"
#include "processor/MidiCCProcessor.h"
#include "processor/PropertyIdentifier.h"
#include "ui/amp/AmpControlPanel.h"
#include "ui/amp/AmpPanel.h"

#include <gtest/gtest.h>

using namespace plumo::uitest;
using plumo::quillon_plugin::ui::AmpControlPanel;
using plumo::quillon_plugin::ui::amp::AmpPanel;
namespace id = plumo::juce_plugin_template::PropertyIdentifier;

namespace {

struct Panels : AmpFixture
{
    AmpControlPanel panel{ *processor };
    Panels() { panel.setBounds(0, 0, 640, 188); }

    // Gives the index of the visible faceplate, -1 if none is visible and -2 if several are.
    // Comparing the result with an amplifier index therefore also checks that the others are
    // hidden.
    int shownAmp()
    {
        int shown = -1;
        for (int t = 0; t <= 2; ++t)
            if (panel.getPanel(t).isVisible())
                shown = shown == -1 ? t : -2;
        // With panels 0 and 1 both visible, shown goes from -1 to 0 and then to -2, and a third
        // one leaves it at -2.
        return shown;
    }
};

// The control of a faceplate that shows a parameter, found by its label.
struct KnobCase
{
    // Labels such as "Gain" occur on all three faceplates, so a control is identified by amplifier
    // and label together.
    int amp;
    const char* label;
    unsigned parameter;
    // In the coordinates of the faceplate, not of the control panel.
    juce::Rectangle<int> bounds;
};
// Position does not follow parameter order: on amplifier 0, "Mid Level" (18) sits left of "Mid
// Freq" (17).
const KnobCase knobCases[] = {
    { 1, "Gain", 5, { 42, 79, 80, 85 } },       { 1, "Treble", 7, { 148, 79, 80, 85 } },
    { 1, "High Mid", 8, { 236, 79, 80, 85 } },  { 1, "Low Mid", 9, { 324, 79, 80, 85 } },
    { 1, "Bass", 10, { 412, 79, 80, 85 } },     { 1, "Volume", 6, { 518, 79, 80, 85 } },
    { 2, "Gain", 22, { 36, 79, 80, 85 } },      { 2, "Treble", 24, { 189, 79, 80, 85 } },
    { 2, "Mid", 25, { 277, 79, 80, 85 } },      { 2, "Bass", 26, { 365, 79, 80, 85 } },
    { 2, "Volume", 23, { 518, 79, 80, 85 } },   { 0, "Gain", 12, { 28, 78, 80, 85 } },
    { 0, "Drive", 13, { 120, 78, 80, 85 } },    { 0, "Treble", 15, { 200, 78, 80, 85 } },
    { 0, "Mid Level", 18, { 280, 78, 80, 85 } }, { 0, "Mid Freq", 17, { 360, 78, 80, 85 } },
    { 0, "Bass", 16, { 440, 78, 80, 85 } },     { 0, "Volume", 14, { 532, 78, 80, 85 } },
};

// Searches all desktop windows, since a popup menu is a window of its own, for a component whose
// accessibility title equals the text, and presses it. Returns false when no such component is
// found or none accepts the press.
bool menuHoldsAndPresses(const juce::String& text)
{
    // A std::function, because a lambda held in auto could not call itself by name.
    std::function<bool(juce::Component&)> press = [&](juce::Component& c) {
        if (auto* handler = c.getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
            return handler->getActions().invoke(juce::AccessibilityActionType::press);
        // The search ends with the first successful press; the press may close the menu, so its
        // component tree must not be walked any further.
        for (auto* child : c.getChildren())
            if (press(*child))
                return true;
        return false;
    };
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (press(*juce::Desktop::getInstance().getComponent(i)))
            return true;
    return false;
}

} // namespace

TEST(AmpPanels, EveryKnobSitsInItsPlaceAndMovesItsOwnParameterInTheDsp)
{
    Panels f;
    for (const auto& c : knobCases)
    {
        SCOPED_TRACE(juce::String(c.amp) + " " + c.label);
        auto& face = f.panel.getPanel(c.amp);
        plumo::quillon_plugin::ui::Knob* knob = nullptr;
        int count = 0;
        // Counts the matches instead of stopping at the first, so a label used twice on one
        // faceplate fails the test.
        for (int k = 0; k < face.getNumKnobs(); ++k)
            if (face.getKnob(k).getLabel() == c.label)
            {
                knob = &face.getKnob(k);
                ++count;
            }
        // An ASSERT, because with no match knob is still null and the next line dereferences it.
        ASSERT_EQ(count, 1);
        EXPECT_EQ(knob->getBounds(), c.bounds);
        // Compares addresses: the knob must hold the very parameter object of that index, not one
        // with an equal value.
        EXPECT_EQ(&knob->getParameter(), &f.parameter(c.parameter));
        // A point 30% up the knob's range; a range of 0 to 10 would give 3.
        const double target = knob->getMinimum() + (knob->getMaximum() - knob->getMinimum()) * 0.3;
        // Synchronous notification runs the listeners before setValue() returns, so the results
        // can be read without a pump.
        knob->setValue(target, juce::sendNotificationSync);
        EXPECT_NEAR(f.processor->dspProcessor->getProgramParameter(c.parameter), f.value(c.parameter), 1e-4);
        // The parameter may land within 2% of the range from the target, while the DSP has to
        // match the parameter itself to 1e-4.
        EXPECT_NEAR(f.value(c.parameter), target, (knob->getMaximum() - knob->getMinimum()) * 0.02);
    }
    // Indexed by amplifier. The sum of 18 equals the rows of the table, so together with the
    // single match per row no knob goes untested.
    const int knobsPerAmp[] = { 7, 6, 5 };
    for (int t = 0; t <= 2; ++t)
        EXPECT_EQ(f.panel.getPanel(t).getNumKnobs(), knobsPerAmp[t]);
}

TEST(AmpPanels, SwitchesToggleTheirParameters)
{
    Panels f;
    const struct
    {
        int amp;
        const char* label;
        unsigned parameter;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { 1, "-10 dB", 2, { 392, 26, 64, 20 } }, { 1, "Bright", 3, { 468, 26, 64, 20 } },
        { 1, "Deep", 4, { 544, 26, 64, 20 } },   { 2, "-6 dB", 19, { 392, 26, 64, 20 } },
        { 2, "Bright", 20, { 468, 26, 64, 20 } }, { 2, "Deep", 21, { 544, 26, 64, 20 } },
        { 0, "-10 dB", 11, { 544, 26, 64, 20 } },
    };
    for (auto c : cases)
    {
        SCOPED_TRACE(juce::String(c.amp) + " " + c.label);
        auto& face = f.panel.getPanel(c.amp);
        for (int s = 0; s < face.getNumFunctionButtons(); ++s)
        {
            auto& button = face.getFunctionButton(s);
            if (button.label != c.label)
                continue;
            EXPECT_EQ(button.getBounds(), c.bounds);
            // Read from the parameter at run time, so the test holds whether the switch starts on
            // or off.
            const bool before = f.value(c.parameter) >= 0.5f;
            button.triggerClick();
            // triggerClick() only posts a message; the click happens while the loop is pumped.
            pump(20);
            EXPECT_EQ(f.value(c.parameter) >= 0.5f, !before);
            EXPECT_EQ(button.getToggleState(), !before);
        }
    }
    EXPECT_EQ(f.panel.getPanel(0).getNumFunctionButtons(), 1);
}

TEST(AmpPanels, PowerOffDimsTheLogoAndDisablesKnobsAndSwitchesOfEveryPanel)
{
    Panels f;
    for (float on : { 0.0f, 1.0f, 0.0f, 1.0f })
    {
        f.set(1, on);
        // Power is shared by the amplifiers, so faceplates that are hidden at the moment must
        // follow it too.
        for (int t = 0; t <= 2; ++t)
        {
            auto& face = f.panel.getPanel(t);
            SCOPED_TRACE(juce::String(t) + " on " + juce::String(on));
            EXPECT_FLOAT_EQ(face.getLogo()->getAlpha(), on > 0 ? 1.0f : 0.4f);
            for (int k = 0; k < face.getNumKnobs(); ++k)
                EXPECT_EQ(face.getKnob(k).isEnabled(), on > 0);
            for (int s = 0; s < face.getNumFunctionButtons(); ++s)
                EXPECT_EQ(face.getFunctionButton(s).isEnabled(), on > 0);
            // The power button has to stay enabled while the amplifier is off, or it could not be
            // used to switch it on again.
            EXPECT_TRUE(face.getPowerButton().isEnabled());
            EXPECT_EQ(face.getPowerButton().getToggleState(), on > 0);
            EXPECT_TRUE(face.getBrowseButton().isEnabled());
        }
    }
    // The switch itself turns the amplifier back on, as one undo step.
    f.set(1, 0.0f);
    // Drops the steps made by the set() calls above, so what is counted later comes from the click
    // alone.
    f.processor->undoManager->clearUndoHistory();
    f.panel.getPanel(2).getPowerButton().triggerClick();
    pump(30);
    EXPECT_EQ(f.value(1), 1.0f);
    // undoSteps() counts by undoing everything, which is why the value is checked for 1 before
    // this line and for 0 after it.
    EXPECT_EQ(f.undoSteps(), 1);
    EXPECT_EQ(f.value(1), 0.0f);
}

TEST(AmpPanels, HeaderIconsShowWhileThePointerIsWellInside)
{
    Panels f;
    auto& face = f.panel.getPanel(1);
    // The hover area is the faceplate less 16 pixels on each side. At 640 by 188 that is x from 16
    // to 623 and y from 16 to 171, so 624 and 172 are already outside.
    const std::pair<juce::Point<int>, bool> cases[] = {
        { { 15, 100 }, false }, { { 100, 15 }, false }, { { 16, 16 }, true },   { { 623, 171 }, true },
        { { 624, 100 }, false }, { { 100, 172 }, false }, { { -5, -5 }, false },
    };
    for (auto [p, inside] : cases)
        EXPECT_EQ(face.isInHoverArea(p), inside) << p.toString();

    // Two margins of 16 use up a width of 32 completely, which leaves no column to hover over; the
    // same goes for a height of 32 below.
    face.setSize(32, 188);
    EXPECT_FALSE(face.isInHoverArea({ 16, 100 }));
    face.setSize(640, 32);
    EXPECT_FALSE(face.isInHoverArea({ 100, 16 }));
    // The points used below assume the full size again.
    face.setSize(640, 188);

    // The poll follows the live pointer.
    f.set(0, 1.0f);
    f.panel.updateView();
    OnDesktop shown(f.panel, { 100, 100, 640, 188 });
    for (auto [p, inside] : { std::pair<juce::Point<int>, bool>{ { 300, 100 }, true },
                              { { 10, 100 }, false },
                              { { 16, 16 }, true },
                              { { 700, 100 }, false } })
    {
        juce::Desktop::setMousePosition(face.localPointToGlobal(p));
        // Two poll periods, so that at least one poll comes after the pointer has moved.
        pump(2 * plumo::ui::HoverPoll::kPollMs);
        EXPECT_EQ(face.getBrowseButton().isVisible(), inside) << p.toString();
        EXPECT_EQ(face.getPreviousButton().isVisible(), inside) << p.toString();
        EXPECT_EQ(face.getNextButton().isVisible(), inside) << p.toString();
        EXPECT_TRUE(face.getPowerButton().isVisible());
    }
}

TEST(AmpPanels, RavelinBrowseIconStaysClickableUnderItsLogo)
{
    Panels f;
    f.set(0, 0.0f);
    f.panel.updateView();
    OnDesktop shown(f.panel, { 100, 100, 640, 188 });
    auto& face = f.panel.getPanel(0);
    // The point must lie under the logo; otherwise the click would say nothing about the overlap.
    ASSERT_TRUE(face.getLogo()->getBounds().contains(175, 36));
    juce::Desktop::setMousePosition(face.localPointToGlobal(juce::Point<int>(175, 36)));
    // The browse icon is visible only while the pointer hovers, so a poll has to notice the
    // pointer before the click.
    pump(2 * plumo::ui::HoverPoll::kPollMs);
    ASSERT_TRUE(face.getBrowseButton().isVisible());
    Mouse mouse(f.panel);
    mouse.click({ 175, 36 });
    pump(30);
    EXPECT_TRUE((bool) f.processor->temporaryState[id::AmpPage_PresentAmpBrowser]);
    // Presenting a browser is temporary state and leaves nothing to undo.
    EXPECT_FALSE(f.processor->undoManager->canUndo());
}

TEST(AmpPanels, RightClickOnEveryKnobLearnsItsParameter)
{
    Panels f;
    OnDesktop shown(f.panel, { 100, 100, 640, 188 });
    auto& midi = *f.processor->midiCCProcessor;
    for (const auto& c : knobCases)
    {
        SCOPED_TRACE(juce::String(c.amp) + " " + c.label);
        auto& face = f.panel.getPanel(c.amp);
        for (int k = 0; k < face.getNumKnobs(); ++k)
        {
            auto& knob = face.getKnob(k);
            if (knob.getLabel() != c.label)
                continue;
            // Calling an empty std::function would throw, so the menu function is checked first.
            ASSERT_TRUE(knob.contextMenuFunction != nullptr);
            juce::Desktop::setMousePosition(knob.localPointToGlobal(juce::Point<int>(40, 30)));
            // Called directly, which also reaches the knobs of faceplates that are not showing.
            knob.contextMenuFunction();
            // The menu opens through the message loop; its window must exist before it can be
            // searched.
            pump(60);
            EXPECT_TRUE(menuHoldsAndPresses("Enable MIDI Learn"));
            pump(60);
            EXPECT_TRUE(midi.isLearning());
            EXPECT_EQ(midi.getLearningIndex(), (int) c.parameter);
            // Learning and the menu are both ended before the next knob. A leftover menu could be
            // the first match for the same text and learn the wrong parameter.
            midi.stopLearning();
            juce::PopupMenu::dismissAllActiveMenus();
            pump(20);
        }
    }
}

TEST(AmpControlPanel, NextAndPreviousWrapThroughTheModelsOneUndoStepEach)
{
    Panels f;
    f.set(0, 0.0f);
    f.processor->undoManager->clearUndoHistory();
    const struct
    {
        bool next;
        int expected;
    } steps[] = { { true, 1 }, { true, 2 }, { true, 0 }, { false, 2 }, { false, 1 }, { false, 0 } };
    // The starting model followed by each result: 0, 1, 2, 0, 2, 1, 0. The undo loop below walks
    // it backwards.
    std::vector<int> seen{ 0 };
    for (auto s : steps)
    {
        const int from = f.shownAmp();
        // The buttons belong to the faceplate, so the one now visible is looked up again at every
        // step.
        auto& face = f.panel.getPanel(from);
        (s.next ? face.getNextButton() : face.getPreviousButton()).triggerClick();
        pump(30);
        EXPECT_EQ(juce::roundToInt(f.value(0)), s.expected) << from << (s.next ? " next" : " previous");
        EXPECT_EQ(f.shownAmp(), s.expected);
        seen.push_back(s.expected);
    }
    // Stops at 1 because seen[i - 1] is the value before the step. Six clicks need exactly six
    // undos, which the last check confirms.
    for (size_t i = seen.size() - 1; i > 0; --i)
    {
        ASSERT_TRUE(f.processor->undoManager->undo());
        EXPECT_EQ(juce::roundToInt(f.value(0)), seen[i - 1]);
    }
    EXPECT_FALSE(f.processor->undoManager->canUndo());
}

TEST(AmpControlPanel, ShowsTheRoundedClampedSelection)
{
    Panels f;
    // The parameter can hold fractions: 1.4 rounds to 1 and 1.6 to 2.
    const std::pair<float, int> cases[] = { { 1.4f, 1 }, { 1.6f, 2 }, { 0.0f, 0 } };
    for (auto [v, shown] : cases)
    {
        f.set(0, v);
        EXPECT_EQ(f.shownAmp(), shown) << v;
    }
    for (auto [selection, shown] : { std::pair<int, int>{ -3, 0 }, { 7, 2 } })
    {
        // Writes the selection itself, without the parameter, to reach values outside 0 to 2: -3
        // is taken as 0 and 7 as 2.
        f.processor->temporaryState.setProperty(id::AmpPage_AmpSelection, selection, nullptr);
        pump(20);
        EXPECT_EQ(f.shownAmp(), shown) << selection;
    }
}

TEST(AmpControlPanel, OldPanelFadesOutAndASecondChangeDuringTheFadeStartsNone)
{
    Panels f;
    f.set(0, 0.0f);
    // Set after the first choice, so the changes that follow are the ones that fade for 400 ms.
    f.processor->temporaryState.setProperty(id::AmpPage_FadeAnimationDurationMsec, 400, nullptr);
    OnDesktop shown(f.panel, { 100, 100, 640, 188 });
    pump(30);
    auto& animator = f.panel.getAnimator();

    f.set(0, 1.0f); // Ravelin to QV
    EXPECT_TRUE(animator.isAnimating(&f.panel.getPanel(0)));
    // The outgoing faceplate is still animating, yet it no longer counts as visible.
    EXPECT_EQ(f.shownAmp(), 1);
    EXPECT_FLOAT_EQ(f.panel.getPanel(1).getAlpha(), 1.0f);

    f.set(0, 2.0f); // while fading
    EXPECT_TRUE(animator.isAnimating(&f.panel.getPanel(0)));
    // Faceplate 1 is replaced at once with no fade of its own, while the fade of 0 runs on.
    EXPECT_FALSE(animator.isAnimating(&f.panel.getPanel(1)));
    EXPECT_EQ(f.shownAmp(), 2);

    // One pixel taller, since an unchanged size would not trigger resized().
    f.panel.setSize(640, 189);
    EXPECT_FALSE(animator.isAnimating());
    EXPECT_EQ(f.shownAmp(), 2);

    // With no duration the switch is immediate.
    f.processor->temporaryState.removeProperty(id::AmpPage_FadeAnimationDurationMsec, nullptr);
    f.set(0, 1.0f);
    EXPECT_FALSE(animator.isAnimating());
    EXPECT_EQ(f.shownAmp(), 1);
}
