/*
 * Drives a HeaderView on a real processor and checks its layout, captions, page buttons, history
 * icons, update dot, knobs and menu. Tests act through button clicks, window mouse events or the
 * actions of built menu items, then read the result from hooks, parameters, the undo history or
 * the editor state. The header reports clicks through std::function hooks, so a test sets only the
 * hooks it needs and also checks what happens without them. Button clicks and change messages
 * arrive through the message loop, so a test pumps it before looking. The last test uses the
 * header that a whole editor creates.
 */
#include "kit/UiKit.h"
#include "processor/MidiCCProcessor.h"
#include "processor/PropertyIdentifier.h"
#include "ui/editor/MainEditor.h"
#include "ui/editor/PluginEditor.h"
#include "ui/header/HeaderView.h"

#include <gtest/gtest.h>

using namespace plumo;
using quillon_plugin::ui::HeaderView;
namespace Ids = juce_plugin_template::PropertyIdentifier;

namespace {

// A header as the main editor holds it: full width, 98 high, on the
// processor's view scaling.
struct HeaderFixture : ::testing::Test
{
    // Members are destroyed in reverse order, so the processor outlives the scaling value and the
    // header that refer to it.
    uitest::UiFixture fixture;
    juce::CachedValue<int> viewScaling;
    std::unique_ptr<HeaderView> header;

    void SetUp() override
    {
        // The value must be bound before the header receives it. The null undo manager keeps
        // writes through it out of the history, and 0 is what it reads while the property is
        // absent.
        viewScaling.referTo(fixture.processor->editorState, Ids::ViewScaling, nullptr, 0);
        header = std::make_unique<HeaderView>(*fixture.processor, viewScaling);
        header->setBounds(0, 0, 1024, 98);
    }
    // Resetting an empty pointer does nothing, so a test may destroy the header itself before this
    // runs.
    void TearDown() override { header.reset(); }

    juce::UndoManager& undo() { return *fixture.processor->undoManager; }
};

// Top-level texts of a menu.
juce::StringArray texts(const juce::PopupMenu& menu)
{
    juce::StringArray out;
    // Without a second argument the iterator stays on the top level, so a submenu counts as one
    // entry under its own title.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        out.add(it.getItem().text);
    return out;
}

// A copy of the item with this text, searched through the submenus.
juce::PopupMenu::Item itemOf(const juce::PopupMenu& menu, const juce::String& text)
{
    // The search stops at the first match, so a text used twice in the tree yields only the
    // earlier item.
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (it.getItem().text == text)
            return it.getItem();
    // ADD_FAILURE marks the test as failed but does not stop it, so the caller continues with a
    // blank item that has neither action nor submenu.
    ADD_FAILURE() << "no item " << text;
    return juce::PopupMenu::Item();
}

// The accessibility handler of a shown component (menu windows included)
// whose title is text.
juce::AccessibilityHandler* shownWithTitle(const juce::String& text)
{
    // Held in a std::function so that the lambda can call itself by name for the children. The
    // handler of a component is tried before those of its descendants.
    std::function<juce::AccessibilityHandler*(juce::Component&)> find = [&](juce::Component& c) {
        if (auto* handler = c.getAccessibilityHandler(); handler != nullptr && handler->getTitle() == text)
            return handler;
        for (auto* child : c.getChildren())
            if (auto* found = find(*child))
                return found;
        // The cast gives all returns of the lambda one type; a bare nullptr would make the return
        // type deduction fail.
        return static_cast<juce::AccessibilityHandler*>(nullptr);
    };
    // A popup menu opens as a desktop window of its own, not as a child of the test's window, so
    // the search starts from each desktop component.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* found = find(*juce::Desktop::getInstance().getComponent(i)))
            return found;
    return nullptr;
}

// Counts the property writes of a tree.
struct WriteCounter : juce::ValueTree::Listener
{
    // A ValueTree sends this notice only when the stored value really changes, so setting a
    // property to the value it already has adds nothing here.
    int writes = 0;
    void valueTreePropertyChanged(juce::ValueTree&, const juce::Identifier&) override { ++writes; }
};

} // namespace

TEST_F(HeaderFixture, ChildrenSitAtTheirPlacesAndCaptionsStartHidden)
{
    // Each caption is centred under its button: the amp button's centre is 167 + 13 = 180 and its
    // caption's is 107 + 73 = 180; for the pedal both give 140. The captions overlap from x 107 to
    // 187, so showing both at once would draw one over the other.
    struct Case
    {
        juce::Component* child;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { &header->getMenuButton(), { 990, 19, 16, 16 } },
        { &header->getAmpPageButton(), { 167, 12, 26, 29 } },
        { &header->getAmpPageCaption(), { 107, 57, 146, 38 } },
        { &header->getPedalPageButton(), { 130, 12, 20, 29 } },
        { &header->getPedalPageCaption(), { 93, 57, 94, 38 } },
        { &header->getProgramOperatorEditor(), { 249, 11, 297, 32 } },
        { &header->getUndoButton(), { 597, 19, 16, 18 } },
        { &header->getRedoButton(), { 621, 19, 16, 18 } },
        { &header->getTunerButton(), { 684, 17, 16, 18 } },
        { header->getGateKnob(), { 734, 15, 67, 24 } },
        { header->getInputLevelKnob(), { 809, 15, 67, 24 } },
        { &header->getInputMeter(), { 881, 15, 3, 24 } },
        { header->getOutputLevelKnob(), { 889, 15, 67, 24 } },
        { &header->getOutputMeter(), { 961, 15, 3, 24 } },
    };
    for (const auto& c : cases)
    {
        // The knobs come as pointers, so a null one has to end the test before the next line
        // dereferences it.
        ASSERT_NE(c.child, nullptr);
        EXPECT_EQ(c.child->getBounds(), c.bounds) << c.child->getName();
        EXPECT_EQ(c.child->getParentComponent(), header.get()) << c.child->getName();
    }
    EXPECT_FALSE(header->getAmpPageCaption().isVisible());
    EXPECT_FALSE(header->getPedalPageCaption().isVisible());
    EXPECT_EQ(header->getAmpPageCaption().getText(), "Amp & Cabinet View");
    EXPECT_EQ(header->getPedalPageCaption().getText(), "Pedal View");
    EXPECT_EQ(header->getMenuButton().getTooltip(), "Open Menu");
    EXPECT_FALSE(header->isOpaque());

    // Another size of the header moves nothing.
    header->setBounds(0, 0, 600, 40);
    // At x 990 the button now lies outside the 600 wide header, so a layout derived from the width
    // would fail here.
    EXPECT_EQ(header->getMenuButton().getBounds(), juce::Rectangle<int>(990, 19, 16, 16));
}

TEST_F(HeaderFixture, CaptionsShowOnlyWhileTheirButtonIsHoveredOrPressed)
{
    // The window does not own the header. It leaves scope at the end of the test, before TearDown
    // destroys the header.
    juce::Component window;
    window.addAndMakeVisible(*header);
    // The header sits at the window's origin, so bounds taken from its children serve directly as
    // mouse positions in the window.
    uitest::OnDesktop shown(window, { 0, 0, 1024, 120 });
    uitest::Mouse mouse(window);
    // This resting point is inside the header but over neither page button, so the next move onto
    // a button counts as entering it.
    mouse.move({ 500, 80 });

    for (bool amp : { true, false })
    {
        auto& button = amp ? header->getAmpPageButton() : header->getPedalPageButton();
        auto& caption = amp ? header->getAmpPageCaption() : header->getPedalPageCaption();
        auto& other = amp ? header->getPedalPageCaption() : header->getAmpPageCaption();
        const auto centre = button.getBounds().getCentre();
        mouse.move(centre);
        EXPECT_TRUE(caption.isVisible()) << amp;
        EXPECT_FALSE(other.isVisible()) << amp;
        mouse.move({ 500, 80 });
        EXPECT_FALSE(caption.isVisible()) << amp;
        // Pressed and held.
        mouse.press(centre);
        // Running the loop with the button held gives timers time to fire, so a caption that hid
        // itself during a long press would be caught.
        uitest::pump(300);
        EXPECT_EQ(button.getState(), juce::Button::buttonDown);
        EXPECT_TRUE(caption.isVisible()) << amp;
        mouse.release(centre);
        mouse.move({ 500, 80 });
        EXPECT_FALSE(caption.isVisible()) << amp;
    }
}

TEST_F(HeaderFixture, PageButtonsFollowClicksOnlyWithTheirHooks)
{
    auto& amp = header->getAmpPageButton();
    auto& pedal = header->getPedalPageButton();

    // Without hooks a click changes nothing.
    amp.triggerClick();
    pedal.triggerClick();
    // triggerClick only posts a message; the click itself happens while the loop runs.
    uitest::pump(20);
    EXPECT_FALSE(amp.getToggleState());
    EXPECT_FALSE(pedal.getToggleState());

    juce::StringArray calls;
    header->onAmpPageButtonClicked = [&] { calls.add("amp"); };
    header->onPedalPageButtonClicked = [&] { calls.add("pedal"); };
    // The pedal goes first, so the later amp click must switch its own button on and the pedal
    // off. The hooks only record their calls, so the toggle states do not come from them.
    pedal.triggerClick();
    uitest::pump(20);
    EXPECT_TRUE(pedal.getToggleState());
    EXPECT_FALSE(amp.getToggleState());
    amp.triggerClick();
    uitest::pump(20);
    EXPECT_TRUE(amp.getToggleState());
    EXPECT_FALSE(pedal.getToggleState());
    EXPECT_EQ(calls, juce::StringArray({ "pedal", "amp" }));
}

TEST_F(HeaderFixture, UndoAndRedoIconsFollowTheHistory)
{
    // Past the history clear that follows the processor's start.
    uitest::pump(700);
    undo().clearUndoHistory();
    // The undo manager announces its change asynchronously, so the icons can react only once the
    // loop has run.
    uitest::pump(20);
    auto& undoIcon = header->getUndoButton();
    auto& redoIcon = header->getRedoButton();
    EXPECT_FALSE(undoIcon.isEnabled());
    EXPECT_NEAR(undoIcon.getAlpha(), 0.5f, 0.01f);
    EXPECT_FALSE(redoIcon.isEnabled());
    EXPECT_NEAR(redoIcon.getAlpha(), 0.5f, 0.01f);

    auto& gate = header->getGateKnob()->getParameter();
    // The gesture brackets the edit as one user action, the way a host or a knob would report it.
    gate.beginChangeGesture();
    // The target lies on the other side of the middle, so the value moves by at least 0.4 whatever
    // the start: 0.2 goes to 0.9 and 0.7 to 0.1.
    gate.setValueNotifyingHost(gate.getValue() < 0.5f ? 0.9f : 0.1f);
    gate.endChangeGesture();
    uitest::pump(20);
    EXPECT_TRUE(undoIcon.isEnabled());
    EXPECT_FLOAT_EQ(undoIcon.getAlpha(), 1.0f);
    EXPECT_FALSE(redoIcon.isEnabled());

    // The icons call their hooks; the owner's hook undoes.
    int tunerCalls = 0;
    header->onUndoButtonClicked = [&] { undo().undo(); };
    header->onTunerButtonClicked = [&] { ++tunerCalls; };
    undoIcon.triggerClick();
    header->getTunerButton().triggerClick();
    // One pump delivers both clicks and then the history change that the undo caused.
    uitest::pump(20);
    EXPECT_EQ(tunerCalls, 1);
    EXPECT_FALSE(undoIcon.isEnabled());
    EXPECT_TRUE(redoIcon.isEnabled());
    EXPECT_FLOAT_EQ(redoIcon.getAlpha(), 1.0f);

    // Without a hook the redo icon does nothing.
    redoIcon.triggerClick();
    uitest::pump(20);
    // The single undone edit is still waiting; a redo made by the header itself would have used it
    // up.
    EXPECT_TRUE(undo().canRedo());
}

TEST_F(HeaderFixture, UpdateDotIsDrawnOnlyWhileAnUpdateIsKnown)
{
    const auto dotCentre = HeaderView::updateDotBounds().getCentre();
    // Takes a fresh snapshot on each call and compares the exact colour at the dot's centre, where
    // no smoothed edge can blend it.
    auto isRed = [&] { return uitest::pixel(uitest::snap(*header), dotCentre.x, dotCentre.y) == juce::Colour(0xffff0000); };
    EXPECT_FALSE(isRed());
    header->setUpdateAvailable(true);
    EXPECT_TRUE(header->isUpdateAvailable());
    EXPECT_TRUE(isRed());
    header->setUpdateAvailable(false);
    EXPECT_FALSE(isRed());

    // The logo is drawn in its box.
    const auto picture = uitest::snap(*header);
    // The box holds 53 x 37 = 1961 pixels, so more than 100 with alpha shows a picture without
    // fixing its shape. The header is not opaque, so the corner left of and above the box stays at
    // alpha zero.
    EXPECT_GT(uitest::inkedPixels(picture.getClippedImage({ 18, 9, 53, 37 })), 100);
    EXPECT_EQ(uitest::inkedPixels(picture.getClippedImage({ 0, 0, 17, 8 })), 0);
}

TEST_F(HeaderFixture, KnobsMoveTheirParametersAndOnlyTheGateLearns)
{
    struct Case
    {
        quillon_plugin::ui::Knob* knob;
        const char* label;
        bool learns;
    } cases[] = { { header->getGateKnob(), "Gate", true },
                  { header->getInputLevelKnob(), "In", false },
                  { header->getOutputLevelKnob(), "Out", false } };

    juce::Component window;
    window.addAndMakeVisible(*header);
    uitest::OnDesktop shown(window, { 0, 0, 1024, 120 });
    uitest::Mouse mouse(window);
    for (const auto& c : cases)
    {
        ASSERT_NE(c.knob, nullptr);
        EXPECT_EQ(c.knob->getLabel(), c.label);
        EXPECT_EQ(c.knob->getSizeMode(), quillon_plugin::ui::UnmanagedKnob::header);
        EXPECT_NEAR(c.knob->getAlpha(), 0.85f, 0.01f);
        // contextMenuFunction converts to true only when a function is set, so this tells whether
        // the knob has a context menu without opening it.
        EXPECT_EQ(static_cast<bool>(c.knob->contextMenuFunction), c.learns) << c.label;

        // A drag on the dial (right of the value field) moves the parameter.
        auto& parameter = c.knob->getParameter();
        // Starting from the middle leaves room for the upward drag to raise the value.
        parameter.setValueNotifyingHost(0.5f);
        // For the Gate this is (734 + 52, 15 + 12) = (786, 27), which is half way down the 24 high
        // knob.
        const auto from = c.knob->getBounds().getPosition() + juce::Point<int>(52, 12);
        mouse.press(from);
        // The pointer climbs in steps of 15 to 60 pixels above the start, and the release repeats
        // the last position so that it adds no movement.
        for (int i = 1; i <= 4; ++i)
            mouse.drag(from.translated(0, -15 * i));
        mouse.release(from.translated(0, -60));
        EXPECT_GT(parameter.getValue(), 0.5f) << c.label;
    }
    // Ties the knob to program index 466, the same index the learn below must report.
    EXPECT_EQ(header->getGateKnob()->getParameter().getParameterID(),
              juce::String(fixture.processor->apvtsManager->getProgramParameterIdFromParamIndex(466)));

    // The Gate's right click offers the learn of program index 466.
    auto& midi = *fixture.processor->midiCCProcessor;
    const auto onGate = header->getGateKnob()->getBounds().getPosition() + juce::Point<int>(52, 12);
    // The live pointer is set in screen coordinates, while the Mouse helper takes window
    // coordinates, hence the conversion.
    juce::Desktop::setMousePosition(window.localPointToGlobal(onGate));
    mouse.click(onGate, juce::ModifierKeys::rightButtonModifier);
    uitest::pump(100);
    auto* item = shownWithTitle("Enable MIDI Learn");
    ASSERT_NE(item, nullptr);
    // Pressing through the accessibility handler chooses the item without needing its place on the
    // screen. The choice is handled through the message loop, so the test pumps before asking for
    // the learning state.
    item->getActions().invoke(juce::AccessibilityActionType::press);
    uitest::pump(100);
    EXPECT_TRUE(midi.isLearning());
    EXPECT_EQ(midi.getLearningIndex(), 466);
    // Ends the learn and closes open menus, because a menu window left on the desktop could be
    // found by a later search for titles.
    midi.stopLearning();
    juce::PopupMenu::dismissAllActiveMenus();
}

TEST_F(HeaderFixture, MenuItemsFollowTheHooksAndTheUpdateFlag)
{
    // Without the optional hooks: no audio settings, manual or acknowledgements.
    EXPECT_EQ(texts(header->buildMenu()), juce::StringArray({ "View Size", "Initialize preset", "MIDI CC", "About" }));

    header->onManualSelected = [] {};
    // Manual leads the menu here because there is no audio settings hook yet; once that is set,
    // Manual moves to second place.
    EXPECT_EQ(texts(header->buildMenu())[0], "Manual");

    header->onAudioSettingsSelected = [] {};
    header->onAcknowledgementsSelected = [] {};
    header->setUpdateAvailable(true);
    // The menu is built once and kept while further hooks are assigned below.
    const auto menu = header->buildMenu();
    EXPECT_EQ(texts(menu), juce::StringArray({ "Audio/MIDI Settings", "Manual", "View Size", "Initialize preset",
                                               "MIDI CC", "Acknowledgements", "About",
                                               "The latest version is available" }));
    EXPECT_NE(itemOf(menu, "The latest version is available").image, nullptr);
    const auto midiCC = itemOf(menu, "MIDI CC");
    ASSERT_NE(midiCC.subMenu, nullptr);
    EXPECT_EQ(texts(*midiCC.subMenu), juce::StringArray({ "Load...", "Save...", "Clear" }));

    // Actions reach the hooks set when they run; nothing once the header is gone.
    juce::StringArray calls;
    header->onAboutSelected = [&] { calls.add("about"); };
    header->onClearCCMapSelected = [&] { calls.add("clear"); };
    header->onLatestVersionSelected = [&] { calls.add("latest"); };
    // Four items run but only three calls are recorded, because "Initialize preset" has no hook in
    // this test. "Clear" is found inside the "MIDI CC" submenu.
    for (const auto* text : { "About", "Clear", "The latest version is available", "Initialize preset" })
        itemOf(menu, text).action();
    EXPECT_EQ(calls, juce::StringArray({ "about", "clear", "latest" }));
    const auto about = itemOf(menu, "About").action;
    header.reset();
    // A menu can outlive its header, so an action has to find out that the header is gone before
    // using it. The count stays at 3 because the hook went with the header.
    about();
    EXPECT_EQ(calls.size(), 3);
}

TEST_F(HeaderFixture, ViewSizeTicksTheCurrentSizeAndChoosingItWritesNothing)
{
    // Returns the submenu by value, because the item that owns it is a temporary that dies with
    // this statement.
    auto sizesOf = [&] { return *itemOf(header->buildMenu(), "View Size").subMenu; };
    fixture.processor->editorState.setProperty(Ids::ViewScaling, 100, nullptr);
    EXPECT_EQ(texts(sizesOf()),
              juce::StringArray({ "60 %", "70 %", "80 %", "90 %", "100 %", "120 %", "140 %", "160 %" }));
    auto ticked = [&] {
        juce::StringArray out;
        // The menu needs a name: the iterator walks the menu's own items, which must live as long
        // as the loop.
        const auto sizes = sizesOf();
        for (juce::PopupMenu::MenuItemIterator it(sizes); it.next();)
            if (it.getItem().isTicked)
                out.add(it.getItem().text);
        return out;
    };
    EXPECT_EQ(ticked(), juce::StringArray({ "100 %" }));

    WriteCounter counter;
    fixture.processor->editorState.addListener(&counter);
    itemOf(sizesOf(), "100 %").action();
    EXPECT_EQ(counter.writes, 0);
    // From 100 to 140 there is exactly one property change, so the choice touches nothing else in
    // this tree.
    itemOf(sizesOf(), "140 %").action();
    EXPECT_EQ(counter.writes, 1);
    EXPECT_EQ(static_cast<int>(fixture.processor->editorState[Ids::ViewScaling]), 140);
    // The tree keeps a plain pointer to its listener, so the local counter must be taken off
    // before it goes out of scope.
    fixture.processor->editorState.removeListener(&counter);

    fixture.processor->editorState.setProperty(Ids::ViewScaling, 110, nullptr);
    // 110 is not one of the offered sizes, and the menu ticks no nearest neighbour in its place.
    EXPECT_TRUE(ticked().isEmpty());
}

TEST(HeaderInTheEditor, MenuActsOnTheControllerMapAndInitialisesThePreset)
{
    // Declared before the editor so that the processor is destroyed after it.
    uitest::UiFixture f;
    auto& midi = *f.processor->midiCCProcessor;
    // The map's file dialogs answer with one file.
    struct Dialogs : juce_plugin_template::MidiCCDialogs
    {
        juce::File file;
        // Answers before returning, so the result of a menu action can be checked on the next line
        // without pumping.
        void chooseFile(const juce::String&, bool, std::function<void(const juce::File&)> done) override { done(file); }
        void confirmOverwrite(const juce::File&, std::function<void(bool)> done) override { done(true); }
        void showError(const juce::String&, const juce::String&) override { ADD_FAILURE(); }
    };
    auto dialogs = std::make_unique<Dialogs>();
    dialogs->file = f.temp.base.getChildFile("map.xml");
    // Copied now, because the dialogs object is moved away on the next line.
    const auto mapFile = dialogs->file;
    midi.setDialogs(std::move(dialogs));

    juce_plugin_template::PluginEditor editor(*f.processor, false);
    // The cast to a reference throws if the editor's main component is of another type, which
    // fails the test at once.
    auto& header = *dynamic_cast<quillon_plugin::ui::MainEditor&>(*editor.getMainComponent()).getHeader();
    const auto menu = header.buildMenu();

    // Controller 7 is mapped and saved, then cleared to -1, so getting 466 back after the load can
    // only come from the file.
    midi.assignController(7, 466);
    itemOf(menu, "Save...").action();
    EXPECT_TRUE(mapFile.existsAsFile());
    itemOf(menu, "Clear").action();
    EXPECT_EQ(midi.getAssignment(7), -1);
    itemOf(menu, "Load...").action();
    EXPECT_EQ(midi.getAssignment(7), 466);

    // "Initialize preset" loads the built-in initial program.
    auto& op = *f.processor->getProgramOperator();
    auto& gate = *f.processor->apvtsManager->getProgramParameterByIndex(466);
    // Nothing has been edited yet, so this starting value is what the initial program is expected
    // to restore.
    const float initial = gate.getValue();
    gate.setValueNotifyingHost(initial < 0.5f ? 0.9f : 0.1f);
    uitest::pump(50);
    itemOf(menu, "Initialize preset").action();
    uitest::pump(50);
    // -1 means that the current program is not one from the library.
    EXPECT_EQ(op.getCurrentSoundIndex(), -1);
    EXPECT_EQ(op.getCurrentProgram().soundInfo.name, op.getInitProgram().soundInfo.name);
    EXPECT_FLOAT_EQ(gate.getValue(), initial);
}
