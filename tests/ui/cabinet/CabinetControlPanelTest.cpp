/*
 * Drives one cabinet panel against a live processor and checks both what it shows and what it
 * writes. The fixture builds the panel only after the processor has settled and its undo history
 * is empty, so a count of steps sees just the test's own clicks. State goes in through program
 * parameters or the temporary tree and is read back from the panel's child components. Effects
 * arrive through the message loop, so it is pumped between a change and the check of it.
 */
#include "cabinet/CabinetTestSupport.h"
#include "ui/cabinet/CabinetControlPanel.h"

using plumo::quillon_plugin::ui::CabinetControlPanel;
using plumo::quillon_plugin::ui::UnmanagedKnob;
using namespace plumo::uitest;
namespace id = plumo::juce_plugin_template::PropertyIdentifier;

namespace {

constexpr unsigned kCabinetOn = 27;
constexpr unsigned kCabinetType = 28;

struct CabinetPanel : CabinetFixture
{
    std::unique_ptr<CabinetControlPanel> panel;

    void SetUp() override
    {
        CabinetFixture::SetUp();
        // The base set-up has already chosen the skin package and cleared the history, so nothing
        // of the processor's start is mixed with the panel.
        panel = std::make_unique<CabinetControlPanel>(processor);
        panel->setBounds(0, 0, 324, 188);
    }
    void TearDown() override
    {
        panel.reset();
        CabinetFixture::TearDown();
    }
};

} // namespace

TEST_F(CabinetPanel, PreviousAndNextStepThroughAllTwentyAsOneUndoStepEach)
{
    struct Case
    {
        int from;
        bool next;
        int to;
    };
    // The types 0 to 19 form a ring: next from 19 gives 0, previous from 0 gives 19. The other two
    // cases reach 13, the user file, from either side, so stepping must not skip it.
    for (const auto c : { Case{ 19, true, 0 }, Case{ 0, false, 19 }, Case{ 12, true, 13 }, Case{ 14, false, 13 } })
    {
        SCOPED_TRACE(juce::String(c.from) + (c.next ? " next" : " previous"));
        set(kCabinetType, (float) c.from);
        // Header button 1 steps back and 2 steps forward; 0 is the browse icon.
        panel->getHeaderButton(c.next ? 2 : 1).triggerClick();
        pump(30);
        EXPECT_EQ((int) value(kCabinetType), c.to);
        pump(30);
        // undoSteps() undoes whatever it counts, so the next line already reads the type from
        // before the click.
        EXPECT_EQ(undoSteps(), 1);
        EXPECT_EQ((int) value(kCabinetType), c.from);
    }
}

TEST_F(CabinetPanel, RestylesByAmplifier)
{
    struct Case
    {
        int amp;
        juce::uint32 plate, headerButtons, powerGroup;
        UnmanagedKnob::SizeMode knob;
        juce::uint32 text;
    };
    for (const auto c : { Case{ 0, 0, 1, 0, UnmanagedKnob::ampLightDottedPlain, 0xff3c4045 },
                          Case{ 1, 1, 0, 1, UnmanagedKnob::ampSlatePlain, 0xffd6e4ff },
                          Case{ 2, 2, 1, 0, UnmanagedKnob::ampSilverPlain, 0xff3c4045 } })
    {
        SCOPED_TRACE(c.amp);
        setTemporary(id::AmpPage_AmpSelection, c.amp);
        EXPECT_EQ(panel->getPlate().getSkinResourceIndex(), c.plate);
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(panel->getHeaderButton(b).getSkinResourceIndex(), c.headerButtons);
        // The power button's type gives no skin index, hence the cast; a reference cast throws if
        // the button is no SkinElement. Its index is the group times 4, so group 1 expects 4.
        EXPECT_EQ(dynamic_cast<plumo::juce_plugin_template::SkinElement&>(panel->getPowerButton())
                      .getSkinResourceIndex(),
                  c.powerGroup * 4);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(panel->getKnob(k).getSizeMode(), c.knob);
        EXPECT_EQ(panel->getNameLabel().findColour(juce::Label::textColourId).getARGB(), c.text);
        EXPECT_EQ(panel->getTitleLabel().findColour(juce::Label::textColourId).getARGB(), c.text);
    }
}

TEST_F(CabinetPanel, NamesTheCabinetOrTheUserFileAndFitsTheLabel)
{
    EXPECT_EQ(panel->getKnob(0).getLabel(), "DI");
    EXPECT_EQ(panel->getKnob(3).getLabel(), "Time");

    set(kCabinetType, 12);
    setTemporary(id::AmpPage_CabinetSelection, 12);
    EXPECT_EQ(panel->getTitleLabel().getText(), "Cabinet");
    EXPECT_EQ(panel->getNameLabel().getText(), "JM 410x");
    EXPECT_EQ(panel->getBrowseArea().getX(), 100);
    EXPECT_EQ(panel->getHeaderButton(0).getX(), panel->getNameLabel().getRight() + 10);

    // A ValueTree is a handle on shared data, so writes to entry change the program's stored path
    // itself.
    auto entry = processor.apvtsManager->getPrivateTree().state.getChildWithProperty("id", "User_IR_Param");
    entry.setProperty("path", "Music/IR/My Cab.wav", nullptr);
    // The parameter still says 12 here: title and name follow the temporary selection.
    setTemporary(id::AmpPage_CabinetSelection, 13);
    EXPECT_EQ(panel->getTitleLabel().getText(), "User IR");
    EXPECT_EQ(panel->getNameLabel().getText(), "My Cab.wav");

    struct Case
    {
        const char* path;
        int width;
    };
    for (const auto c : { Case{ "a.wav", 30 }, Case{ "A very long impulse response file name.wav", 110 } })
    {
        entry.setProperty("path", c.path, nullptr);
        // Going to 0 and back makes the second write a real change. Setting a property to the
        // value it already has notifies no listener.
        setTemporary(id::AmpPage_CabinetSelection, 0);
        setTemporary(id::AmpPage_CabinetSelection, 13);
        EXPECT_EQ(panel->getNameLabel().getWidth(), c.width) << c.path;
    }
    // A selection outside 0 to 19 leaves the name empty.
    setTemporary(id::AmpPage_CabinetSelection, 22);
    EXPECT_EQ(panel->getNameLabel().getText(), "");
}

TEST_F(CabinetPanel, CabinetOffDisablesOnlyKnobsAndLabels)
{
    set(kCabinetOn, 0.0f);
    for (int k = 0; k < 4; ++k)
        EXPECT_FALSE(panel->getKnob(k).isEnabled());
    EXPECT_FALSE(panel->getNameLabel().isEnabled());
    EXPECT_FALSE(panel->getTitleLabel().isEnabled());
    // The power button has to stay usable, or the cabinet could not be switched on again from the
    // panel.
    EXPECT_TRUE(panel->getPowerButton().isEnabled());
    EXPECT_TRUE(panel->getHeaderButton(1).isEnabled());
    set(kCabinetOn, 1.0f);
    EXPECT_TRUE(panel->getKnob(2).isEnabled());
}

TEST_F(CabinetPanel, PowerClickIsOneUndoStepAndNameOpensTheBrowser)
{
    juce::Component stage;
    stage.setSize(324, 188);
    // The stage only borrows the panel; the fixture still owns and deletes it.
    stage.addAndMakeVisible(*panel);
    OnDesktop shown(stage, { 100, 100, 324, 188 });
    Mouse mouse(stage);
    set(kCabinetOn, 1.0f);

    // This point lies on the power button.
    mouse.click({ 69, 57 });
    pump(30);
    EXPECT_EQ(value(kCabinetOn), 0.0f);
    EXPECT_EQ(undoSteps(), 1);
    EXPECT_EQ(value(kCabinetOn), 1.0f);

    // The header buttons show only well inside the panel.
    juce::Desktop::setMousePosition(stage.localPointToGlobal(juce::Point<int>(5, 5)));
    // Two poll periods, so that at least one poll falls after the mouse has moved.
    pump(2 * plumo::ui::HoverPoll::kPollMs);
    EXPECT_FALSE(panel->getHeaderButton(2).isVisible());
    juce::Desktop::setMousePosition(stage.localPointToGlobal(juce::Point<int>(120, 50)));
    pump(2 * plumo::ui::HoverPoll::kPollMs);
    EXPECT_TRUE(panel->getHeaderButton(2).isVisible());
    // The desktop position serves the hover poll; events sent through Mouse bring the hover and
    // the press.
    mouse.move({ 120, 50 });
    pump(20);
    // Hovering the name lights the browse icon; a press opens the browser.
    EXPECT_EQ(panel->getHeaderButton(0).getState(), juce::Button::buttonOver);
    mouse.press({ 120, 50 });
    mouse.release({ 120, 50 });
    pump(30);
    EXPECT_TRUE((bool) processor.temporaryState.getProperty(id::AmpPage_PresentCabinetBrowser));
    // Opening the browser writes a temporary property only, which is no undo step.
    EXPECT_FALSE(undo.canUndo());
}
