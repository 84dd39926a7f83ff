/*
 * Tests the header's program strip against a small library written to temporary folders. SetUp
 * fills the factory folder, reloads the library and only then builds the strip. The tests load
 * programs through the operator, click the strip's buttons, and compare the current index, the
 * favourites table and the shown name. The fixture is itself a listener of the operator, so it can
 * count the notices meant for the browser. Hovering needs real mouse events, so that test alone
 * puts the strip in a window.
 */
#include "kit/UiKit.h"
#include "presets/ProgramFile.h"
#include "processor/PropertyIdentifier.h"
#include "ui/header/ProgramOperatorEditor.h"

#include <gtest/gtest.h>

using namespace plumo;
using juce_plugin_template::ProgramOperator;
using juce_plugin_template::SoundDatasource;
using quillon_plugin::ui::ProgramOperatorEditor;
namespace Ids = juce_plugin_template::PropertyIdentifier;

namespace {

// A processor whose library holds P0..P7 in one bank; P2 and P7 are "Drive",
// the others "Clean". Library numbers follow the names.
struct StripFixture : ::testing::Test, ProgramOperator::Listener
{
    uitest::UiFixture fixture;
    ProgramOperator* op = nullptr;
    std::unique_ptr<ProgramOperatorEditor> strip;
    int changedNotices = 0;

    void SetUp() override
    {
        auto& processor = *fixture.processor;
        op = processor.getProgramOperator();
        const auto bank = processor.getPaths().factoryPresets.getChildFile("Bank");
        bank.createDirectory();
        for (int i = 0; i < 8; ++i)
        {
            juce_plugin_template::ProgramFile program;
            // Each program starts from the processor's present state, so the files differ by
            // category and file name rather than by sound.
            processor.getProgram(program);
            program.category = (i == 2 || i == 7) ? "Drive" : "Clean";
            ASSERT_TRUE(program.writeToFile(bank.getChildFile("P" + juce::String(i) + ".xml")));
        }
        op->getBrowserDatasource().reload();
        // The tests address programs by number, so another count would make their expectations
        // meaningless. A fatal failure in SetUp keeps the test body from running.
        ASSERT_EQ(op->getDatasource().getNumSounds(), 8);
        // Registered after the reload, so notices sent during it do not enter the count.
        op->addListener(this);
        strip = std::make_unique<ProgramOperatorEditor>(processor);
        strip->setBounds(0, 0, 297, 32);
    }

    void TearDown() override
    {
        // The strip goes while the processor it was built on still exists, and the fixture is
        // unregistered before it is destroyed itself.
        strip.reset();
        op->removeListener(this);
    }

    void onBrowserDataSourceChanged() override { ++changedNotices; }

    int categoryIndex(const std::string& name)
    {
        auto& library = op->getDatasource();
        for (int i = 0; i < library.getNumCategories(); ++i)
            if (library.getCategoryName(i) == name)
                return i;
        // -1 is no category index, so a test must check for it before using the result as a
        // filter.
        return -1;
    }

    void click(juce::Button& button)
    {
        button.triggerClick();
        uitest::pump(20);
    }

    bool isFavourite(int number)
    {
        return op->getDatasource().getSoundReferenceTable(SoundDatasource::tableFavorites).contains(number);
    }
};

} // namespace

TEST_F(StripFixture, ChildrenSitAtTheirPlacesAndShowTheCurrentName)
{
    struct Case
    {
        juce::Component& child;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { strip->getProgramNameButton(), { 16, 9, 177, 14 } }, { strip->getProgramNameLabel(), { 16, 9, 177, 14 } },
        { strip->getSaveButton(), { 262, 7, 16, 16 } },        { strip->getFavouriteButton(), { 236, 7, 16, 16 } },
        { strip->getPreviousButton(), { 200, 7, 16, 16 } },    { strip->getNextButton(), { 216, 7, 16, 16 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.child.getBounds(), c.bounds) << c.child.getName();
    EXPECT_FALSE(strip->getPreviousButton().isVisible());
    EXPECT_FALSE(strip->getNextButton().isVisible());

    op->loadToCurrentProgram(3);
    EXPECT_EQ(strip->getProgramNameLabel().getText(), "P3");
}

TEST_F(StripFixture, ArrowsWalkTheChosenCategoryAndWrap)
{
    const int all = SoundDatasource::allCategories;
    const int drive = categoryIndex("Drive");
    // This index is one past the last named category, and the arrows must treat it as a list
    // without entries.
    const int empty = op->getDatasource().getNumCategories(); // every program has a category
    ASSERT_GE(drive, 0);
    struct Case
    {
        // The Drive list is 2 and 7. From 7, next wraps to 2. Program 5 is not in the list, so
        // either arrow lands on its first entry, 2. From the initial program, index -1, either
        // arrow goes to 0 when all programs are listed.
        int filter, current;
        bool next;
        int expected; // -1: the initial program stays
    } cases[] = {
        { all, 4, true, 5 },    { all, 7, true, 0 },    { all, 0, false, 7 },   { all, 3, false, 2 },
        { drive, 5, true, 2 },  { drive, 5, false, 2 }, { drive, 2, true, 7 },  { drive, 7, true, 2 },
        { drive, 2, false, 7 }, { empty, 3, true, 3 },  { empty, 3, false, 3 }, { empty, -1, true, -1 },
        { all, -1, true, 0 },   { all, -1, false, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.filter) + " from " + juce::String(c.current) + (c.next ? " next" : " previous"));
        // The filter of the previous case is removed before loading, and the case's own filter is
        // set last, so each case starts from the same state.
        op->setFilterState(all);
        if (c.current >= 0)
            op->loadToCurrentProgram(c.current);
        else
            op->loadToCurrentProgram(op->getInitProgram());
        op->setFilterState(c.filter);
        click(c.next ? strip->getNextButton() : strip->getPreviousButton());
        EXPECT_EQ(op->getCurrentSoundIndex(), c.expected);
        EXPECT_EQ(strip->getProgramNameLabel().getText(),
                  c.expected >= 0 ? "P" + juce::String(c.expected) : juce::String(op->getInitProgram().soundInfo.name));
    }

    // An empty category keeps the current program's unsaved edits.
    op->setFilterState(all);
    op->loadToCurrentProgram(3);
    auto& gate = *fixture.processor->apvtsManager->getProgramParameterByIndex(466);
    const float edited = gate.getValue() < 0.5f ? 0.9f : 0.1f;
    gate.setValueNotifyingHost(edited);
    // Loading program 3 again would leave the index at 3 but put the gate back, so the edited
    // value is what shows that no load took place.
    op->setFilterState(empty);
    click(strip->getNextButton());
    EXPECT_FLOAT_EQ(gate.getValue(), edited);
}

TEST_F(StripFixture, HeartTogglesTheFavouriteAndTellsTheBrowser)
{
    op->loadToCurrentProgram(3);
    auto& heart = strip->getFavouriteButton();
    EXPECT_TRUE(heart.isEnabled());
    EXPECT_FALSE(heart.getToggleState());

    click(heart);
    EXPECT_TRUE(isFavourite(3));
    EXPECT_TRUE(heart.getToggleState());
    // Each click gives one notice, whether it adds the favourite or removes it.
    EXPECT_EQ(changedNotices, 1);
    click(heart);
    EXPECT_FALSE(isFavourite(3));
    EXPECT_FALSE(heart.getToggleState());
    EXPECT_EQ(changedNotices, 2);

    // The heart follows the program shown.
    click(heart);
    // Program 3 is a favourite again at this point and 4 is not, so the heart has to be refreshed
    // on each load.
    op->loadToCurrentProgram(4);
    EXPECT_FALSE(heart.getToggleState());
    op->loadToCurrentProgram(3);
    EXPECT_TRUE(heart.getToggleState());

    // The built-in initial program has no number to keep: the heart is off and inert.
    op->loadToCurrentProgram(op->getInitProgram());
    EXPECT_FALSE(heart.isEnabled());
    EXPECT_FALSE(heart.getToggleState());
    click(heart);
    // A disabled button ignores triggerClick, so the index -1 must not end up in the table.
    EXPECT_FALSE(isFavourite(-1));
}

TEST_F(StripFixture, SaveWritesTheChosenFileAndShowsItsName)
{
    op->loadToCurrentProgram(1);
    const auto target = fixture.processor->getPaths().userPresets.getChildFile("User/Night Set.xml");
    // The "User" folder has to exist because the chooser below answers with a file inside it.
    target.getParentDirectory().createDirectory();
    juce::File proposed;
    // Stands in for the file dialog: it records the suggested file and answers at once with the
    // target.
    op->setSaveFileChooser([&](const juce::File& start, std::function<void(const juce::File&)> done) {
        proposed = start;
        done(target);
    });
    click(strip->getSaveButton());
    EXPECT_EQ(proposed.getFileNameWithoutExtension(), "P1");
    EXPECT_TRUE(target.existsAsFile());
    EXPECT_EQ(strip->getProgramNameLabel().getText(), "Night Set");

    // Cancelled: nothing changes.
    op->setSaveFileChooser([](const juce::File&, std::function<void(const juce::File&)> done) { done({}); });
    // An empty File is the chooser's answer for a cancelled dialog.
    click(strip->getSaveButton());
    EXPECT_EQ(strip->getProgramNameLabel().getText(), "Night Set");
}

TEST_F(StripFixture, NameOpensAndClosesTheBrowserAndArrowsShowWhileHovered)
{
    juce::Component window;
    window.addAndMakeVisible(*strip);
    // The strip covers x 20 to 317 and y 20 to 52, which leaves a margin in the window where the
    // pointer can be off the strip, as at (5, 70).
    strip->setTopLeftPosition(20, 20);
    uitest::OnDesktop shown(window, { 0, 0, 340, 80 });
    uitest::Mouse mouse(window);
    auto& state = fixture.processor->temporaryState;
    // Converts through the window because the strip is offset in it: the name's centre (88, 7)
    // becomes (104, 16) in the strip and (124, 36) in the window.
    const auto at = [&](juce::Component& c) { return window.getLocalPoint(&c, c.getLocalBounds().getCentre()); };
    mouse.move({ 5, 70 });

    // The name fires on the press.
    mouse.press(at(strip->getProgramNameButton()));
    // Checked before the release, so a button that acts only on release would fail. The full click
    // that follows toggles the state back.
    EXPECT_TRUE(static_cast<bool>(state[Ids::PresentBrowser]));
    mouse.release(at(strip->getProgramNameButton()));
    mouse.click(at(strip->getProgramNameButton()));
    EXPECT_FALSE(static_cast<bool>(state[Ids::PresentBrowser]));

    // Over the name, then onto the heart: the arrows stay; off the strip: gone.
    mouse.move({ 5, 70 });
    EXPECT_FALSE(strip->getNextButton().isVisible());
    mouse.move(at(strip->getProgramNameButton()));
    EXPECT_TRUE(strip->getPreviousButton().isVisible());
    EXPECT_TRUE(strip->getNextButton().isVisible());
    // Hovering changes only the alpha of the white text, from 0xcc (80 %) to 0xf2 (about 95 %).
    EXPECT_EQ(strip->getProgramNameLabel().findColour(juce::Label::textColourId), juce::Colour(0xf2ffffff));
    mouse.move(at(strip->getFavouriteButton()));
    EXPECT_TRUE(strip->getNextButton().isVisible());
    mouse.move({ 5, 70 });
    EXPECT_FALSE(strip->getPreviousButton().isVisible());
    EXPECT_FALSE(strip->getNextButton().isVisible());
    EXPECT_EQ(strip->getProgramNameLabel().findColour(juce::Label::textColourId), juce::Colour(0xccffffff));
}
