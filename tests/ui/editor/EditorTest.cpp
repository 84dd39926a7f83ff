/*
 * Runs the plugin window as a whole on a real processor: sizes, pages, tuner, dialogs, notices,
 * the version check and the undo keys. A test changes a property or parameter, or sends a click,
 * and then reads the components; where it reads without pumping the message loop first, the effect
 * has to come at once. The state trees carry control both ways, so tests write them as an outside
 * party would and also read what the window wrote. Hooks set through static functions serve the
 * whole process and are taken back within the test.
 */
#include "kit/UiKit.h"
#include "processor/PropertyIdentifier.h"
#include "ui/editor/Dialogs.h"
#include "ui/editor/MainEditor.h"
#include "ui/editor/PluginEditor.h"
#include "ui/foundation/UrlOpener.h"
#include "ui/foundation/TunerComponent.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace plumo;
using juce_plugin_template::PluginEditor;
namespace Ids = juce_plugin_template::PropertyIdentifier;
namespace CommandIDs = juce_plugin_template::CommandIDs;
using quillon_plugin::ui::MainEditor;

namespace {

// Needs an editor whose main component is a MainEditor, since the result of the cast is not
// checked.
MainEditor& mainOf(PluginEditor& editor) { return *dynamic_cast<MainEditor*>(editor.getMainComponent()); }

juce::RangedAudioParameter& tunerParameter(juce_plugin_template::PluginProcessor& p)
{
    return *p.apvtsManager->getGlobalTree().getParameter("Tuner_On");
}

// The processor clears the undo history 500 ms after it synchronised its
// parameters (as it does once after construction): start after that.
void settle() { uitest::pump(700); }

// Counts how often a component changes size.
struct ResizeCounter : juce::ComponentListener
{
    int count = 0;
    // Plain moves are left out, so a window that is only repositioned adds nothing.
    void componentMovedOrResized(juce::Component&, bool, bool wasResized) override { count += wasResized ? 1 : 0; }
};

} // namespace

TEST(PluginEditor, TheProcessorsEditorIsTheProductWindowAtItsDesignSize)
{
    uitest::UiFixture f;
    // Made through the processor's factory function, as a host does it, and owned by the caller;
    // the other tests construct PluginEditor directly.
    std::unique_ptr<juce::AudioProcessorEditor> editor(f.processor->createEditor());
    auto* product = dynamic_cast<PluginEditor*>(editor.get());
    ASSERT_NE(product, nullptr);
    EXPECT_EQ(editor->getWidth(), 1024);
    EXPECT_EQ(editor->getHeight(), 578);
    EXPECT_FALSE(editor->isResizable());
    EXPECT_EQ(product->getMainComponent()->getName(), "PluginMainComponent");
    EXPECT_EQ(product->getMainComponent()->getBounds(), juce::Rectangle<int>(0, 0, 1024, 578));
}

TEST(PluginEditor, EveryViewSizeResizesTheWindowAndScalesTheContent)
{
    uitest::UiFixture f;
    PluginEditor editor(*f.processor, false);
    // The sizes are 1024 by 578 times the percentage, cut to whole pixels: 60 gives 614.4 and
    // 346.8, so 614 by 346. A percentage that is not offered, such as 75, 0 or 1000, gives the
    // design size.
    struct Case
    {
        int scaling, width, height;
    } cases[] = { { 60, 614, 346 },   { 70, 716, 404 },   { 80, 819, 462 },    { 90, 921, 520 },
                  { 100, 1024, 578 }, { 120, 1228, 693 }, { 140, 1433, 809 },  { 160, 1638, 924 },
                  { 75, 1024, 578 },  { 0, 1024, 578 },   { 1000, 1024, 578 } };
    for (const auto& c : cases)
    {
        f.processor->editorState.setProperty(Ids::ViewScaling, c.scaling, nullptr);
        uitest::pump(20);
        EXPECT_EQ(editor.getWidth(), c.width) << c.scaling;
        EXPECT_EQ(editor.getHeight(), c.height) << c.scaling;
        // The main component keeps its design size; the glue scales it from the top-left corner.
        const auto transform = editor.getGlue().getTransform();
        // Cutting to whole pixels makes the two ratios differ slightly, and the smaller one keeps
        // the content inside the window. At 160 the height decides: 924 / 578 is 1.598616, while
        // 1638 / 1024 is 1.599609.
        const float expected = std::min(c.height / 578.0f, c.width / 1024.0f);
        EXPECT_FLOAT_EQ(transform.mat00, expected) << c.scaling;
        EXPECT_FLOAT_EQ(transform.mat11, expected) << c.scaling;
        EXPECT_EQ(editor.getGlue().getPosition(), juce::Point<int>()) << c.scaling;
        EXPECT_EQ(editor.getMainComponent()->getBounds(), juce::Rectangle<int>(0, 0, 1024, 578));
    }
    f.processor->editorState.setProperty(Ids::ViewScaling, 160, nullptr);
    uitest::pump(20);
    // Written out as a number, so this check does not lean on the formula used in the loop.
    EXPECT_NEAR(editor.getGlue().getTransform().mat00, 1.598616f, 1e-6f);

    // Several writes in one turn of the message loop resize once, to the last.
    ResizeCounter counter;
    editor.addComponentListener(&counter);
    for (int s : { 80, 60, 140 })
        f.processor->editorState.setProperty(Ids::ViewScaling, s, nullptr);
    uitest::pump(20);
    // The counter is destroyed before the editor, which would otherwise still hold a pointer to
    // it.
    editor.removeComponentListener(&counter);
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(editor.getBounds().getWidth(), 1433);
}

TEST(PluginEditor, ViewSizePageAndTunerOutliveTheEditorAndARestart)
{
    // Carries the state from the first processor, which is gone by the end of the block, to the
    // second.
    juce::MemoryBlock saved;
    {
        uitest::UiFixture f;
        {
            // This editor closes while the processor lives on, so whatever the next one shows can
            // only have come from the processor.
            PluginEditor editor(*f.processor, false);
            f.processor->editorState.setProperty(Ids::ViewScaling, 120, nullptr);
            f.processor->temporaryState.setProperty(Ids::PresentPageIndex, 1, nullptr);
            tunerParameter(*f.processor).setValueNotifyingHost(1.0f);
            uitest::pump(20);
        }
        // Closed and opened again: the same window.
        PluginEditor editor(*f.processor, false);
        // Not pumped first: size, page and tuner must be right as soon as the constructor returns.
        EXPECT_EQ(editor.getWidth(), 1228);
        EXPECT_TRUE(mainOf(editor).getPedalPage()->isVisible());
        EXPECT_FALSE(mainOf(editor).getAmpPage()->isVisible());
        EXPECT_TRUE(mainOf(editor).getTuner()->isVisible());
        f.processor->getStateInformation(saved);
    }
    // A new start restores the saved state before it asks for the editor.
    uitest::UiFixture next;
    next.processor->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    PluginEditor editor(*next.processor, false);
    EXPECT_EQ(editor.getWidth(), 1228);
    EXPECT_EQ(editor.getHeight(), 693);
}

TEST(MainEditor, PagesSwitchByTheHeaderAndALearnDoesNotCrossPages)
{
    uitest::UiFixture f;
    PluginEditor editor(*f.processor, false);
    auto& main = mainOf(editor);
    auto& midi = *f.processor->midiCCProcessor;
    EXPECT_TRUE(main.getAmpPage()->isVisible());
    EXPECT_FALSE(main.getPedalPage()->isVisible());

    // The page already shown: a pending learn stays.
    midi.startLearning(2);
    main.getHeader()->onAmpPageButtonClicked();
    EXPECT_TRUE(midi.isLearning());
    EXPECT_EQ(static_cast<int>(f.processor->temporaryState[Ids::PresentPageIndex]), 0);

    // The other page: shown at once, the learn is cancelled.
    main.getHeader()->onPedalPageButtonClicked();
    EXPECT_TRUE(main.getPedalPage()->isVisible());
    EXPECT_FALSE(main.getAmpPage()->isVisible());
    // A learn that outlived its page could bind a control the user no longer sees.
    EXPECT_FALSE(midi.isLearning());
    EXPECT_EQ(static_cast<int>(f.processor->temporaryState[Ids::PresentPageIndex]), 1);

    // A write from outside is followed after the asynchronous update.
    f.processor->temporaryState.setProperty(Ids::PresentPageIndex, 0, nullptr);
    uitest::pump(20);
    EXPECT_TRUE(main.getAmpPage()->isVisible());
    EXPECT_EQ(main.getMode(), MainEditor::AmpPage);
}

TEST(MainEditor, StartPageFollowsThePageIndex)
{
    uitest::UiFixture f;
    // Written before the editor exists, so no change will be reported to it; it has to read the
    // index while it is built.
    f.processor->temporaryState.setProperty(Ids::PresentPageIndex, 1, nullptr);
    PluginEditor editor(*f.processor, false);
    EXPECT_TRUE(mainOf(editor).getPedalPage()->isVisible());
    EXPECT_FALSE(mainOf(editor).getAmpPage()->isVisible());
}

TEST(MainEditor, TunerFollowsGlobalParameterAndAClickOutsideClosesItAsOneUndoStep)
{
    uitest::UiFixture f;
    PluginEditor editor(*f.processor, false);
    uitest::OnDesktop shown(editor, { 0, 0, 1024, 578 });
    auto& main = mainOf(editor);
    auto& tuner = tunerParameter(*f.processor);
    auto& undo = *f.processor->undoManager;
    EXPECT_FALSE(main.getTuner()->isVisible());
    EXPECT_EQ(main.getTuner()->getBounds(), juce::Rectangle<int>(579, 48, 226, 113));

    // From outside the interface (automation, a preset of global values).
    tuner.setValueNotifyingHost(1.0f);
    uitest::pump(20);
    EXPECT_TRUE(main.getTuner()->isVisible());
    // The mouse wall comes and goes together with the tuner.
    EXPECT_TRUE(main.getMouseWall()->isVisible());
    EXPECT_TRUE(static_cast<bool>(f.processor->temporaryState[Ids::Main_PresentTuner]));
    tuner.setValueNotifyingHost(0.0f);
    uitest::pump(20);
    EXPECT_FALSE(main.getTuner()->isVisible());
    EXPECT_FALSE(main.getMouseWall()->isVisible());

    // Opened by the header, closed by a click beside it: each one undo step,
    // even in quick succession.
    settle();
    // The wait before this lets the processor's own delayed clear pass; arriving later it would
    // wipe the steps counted below.
    undo.clearUndoHistory();
    main.getHeader()->onTunerButtonClicked();
    uitest::pump(20);
    ASSERT_TRUE(main.getTuner()->isVisible());
    uitest::Mouse mouse(editor);
    // The tuner covers x 579 to 805 and y 48 to 161, so this point is well outside it, and (600,
    // 100) further down is inside.
    mouse.click({ 100, 400 });
    uitest::pump(20);
    EXPECT_EQ(tuner.getValue(), 0.0f);
    EXPECT_FALSE(main.getTuner()->isVisible());
    // A click on the tuner itself leaves it open.
    main.getHeader()->onTunerButtonClicked();
    uitest::pump(20);
    mouse.click({ 600, 100 });
    uitest::pump(20);
    EXPECT_EQ(tuner.getValue(), 1.0f);

    // The edits were open, close, open. Undone from the last one back, the parameter reads 0, 1,
    // 0, and then the history is empty.
    ASSERT_TRUE(undo.canUndo());
    undo.undo(); // reopened
    uitest::pump(20);
    EXPECT_EQ(tuner.getValue(), 0.0f);
    undo.undo(); // closed by the click
    uitest::pump(20);
    EXPECT_EQ(tuner.getValue(), 1.0f);
    EXPECT_TRUE(main.getTuner()->isVisible());
    undo.undo(); // opened
    EXPECT_EQ(tuner.getValue(), 0.0f);
    EXPECT_FALSE(undo.canUndo());
}

TEST(MainEditor, AboutPaneOverGlassIsDismissedAfterTheClick)
{
    uitest::UiFixture f;
    PluginEditor editor(*f.processor, false);
    uitest::OnDesktop shown(editor, { 0, 0, 1024, 578 });
    auto& main = mainOf(editor);
    main.presentAboutDialog();
    auto* dialog = main.getAboutDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->getBounds(), main.getLocalBounds());
    // Centred in the window: (1024 - 480) / 2 = 272 and (578 - 190) / 2 = 194.
    EXPECT_EQ(dialog->getContent()->getBounds(), juce::Rectangle<int>(272, 194, 480, 190));
    EXPECT_TRUE(main.getGlassyImage().isValid());
    EXPECT_EQ(main.getGlassyImage().getBounds(), main.getLocalBounds());

    // The pane shows the glass: not the plain tint of a pane without a picture behind it.
    auto& pane = *dialog->getContent();
    const auto withGlass = uitest::snap(pane);
    // Same size and same pixel as the pane in the dialog, so the picture behind it is what makes
    // the difference.
    quillon_plugin::ui::AboutPane bare(*f.processor);
    bare.setSize(480, 190);
    const auto withoutGlass = uitest::snap(bare);
    EXPECT_NE(withGlass.getPixelAt(20, 180), withoutGlass.getPixelAt(20, 180));

    uitest::Mouse mouse(editor);
    mouse.click({ 500, 290 }); // on the pane
    // The dialog is still handling the event at this moment. Deleting it there would return into a
    // destroyed object, so the removal waits for the message loop.
    EXPECT_EQ(main.getAboutDialog(), dialog); // not deleted inside the click
    uitest::pump(20);
    EXPECT_EQ(main.getAboutDialog(), nullptr);

    // Beside the pane: the same.
    main.presentAboutDialog();
    mouse.click({ 30, 560 });
    uitest::pump(20);
    EXPECT_EQ(main.getAboutDialog(), nullptr);
}

TEST(MainEditor, SampleRateAlertShowsOncePerError)
{
    uitest::UiFixture f;
    PluginEditor editor(*f.processor, false);
    uitest::OnDesktop shown(editor, { 0, 0, 1024, 578 });
    auto& main = mainOf(editor);
    auto& state = f.processor->temporaryState;

    state.setProperty(Ids::Main_PresentDialog, true, nullptr);
    // Read without a pump, since the alert is created while the property is being set.
    auto* first = main.getErrorDialog();
    ASSERT_NE(first, nullptr);
    // Writing true over true is no change to the tree, so the alert on screen is neither doubled
    // nor replaced.
    state.setProperty(Ids::Main_PresentDialog, true, nullptr);
    EXPECT_EQ(main.getErrorDialog(), first);
    auto* alert = dynamic_cast<quillon_plugin::ui::CommonAlert*>(first->getContent());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getTitleLabel().getText(), "Error");
    // With no message in the temporary tree the alert falls back to this text.
    EXPECT_EQ(alert->getMessageLabel().getText(), "This file is invalid. Supported sample rate is 48 kHz.");
    EXPECT_EQ(alert->getBounds(), juce::Rectangle<int>(412, 179, 200, 220));
    EXPECT_EQ(alert->getTitleLabel().getBounds(), juce::Rectangle<int>(8, 108, 184, 20));

    uitest::Mouse mouse(editor);
    mouse.click({ 512, 289 });
    // The flag drops inside the click, which lets the next true count as a change again; the alert
    // itself goes only when the loop runs.
    EXPECT_FALSE(static_cast<bool>(state[Ids::Main_PresentDialog]));
    EXPECT_EQ(main.getErrorDialog(), first);
    uitest::pump(20);
    EXPECT_EQ(main.getErrorDialog(), nullptr);

    // The next error brings a new alert.
    state.setProperty(Ids::Main_PresentDialog, true, nullptr);
    EXPECT_NE(main.getErrorDialog(), nullptr);
    state.setProperty(Ids::Main_PresentDialog, false, nullptr);
    EXPECT_NE(main.getErrorDialog(), nullptr); // false presents and removes nothing

    // A page may say why its file cannot be used; dismissing forgets it.
    state.setProperty(Ids::Main_DialogMessage, "This file is invalid. It holds no samples.", nullptr);
    // The message has to be in the tree before the flag turns true, because the alert takes its
    // text at that moment.
    state.setProperty(Ids::Main_PresentDialog, true, nullptr);
    alert = dynamic_cast<quillon_plugin::ui::CommonAlert*>(main.getErrorDialog()->getContent());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getMessageLabel().getText(), "This file is invalid. It holds no samples.");
    alert->onClick();
    EXPECT_FALSE(state.hasProperty(Ids::Main_DialogMessage));
    // An alert raised at once after the dismissal stays.
    state.setProperty(Ids::Main_PresentDialog, true, nullptr);
    // The removal of the dismissed alert is still waiting here. When it runs, a newer alert is up
    // and must not be taken away with it.
    uitest::pump(20);
    EXPECT_NE(main.getErrorDialog(), nullptr);
}

TEST(MainEditor, LibraryNoticesAreShownInOrderWhenTheBrowserOpens)
{
    // A favourite and a program-change slot whose files are gone.
    test::TempFolders temp;
    auto paths = temp.paths();
    paths.skinsFolder = uitest::generatedSkinsFolder();
    paths.userPresets.createDirectory();
    // Neither this file nor the one below is ever written, so both entries point at nothing.
    const auto goneFavourite = paths.userPresets.getChildFile("User/Gone.xml").getFullPathName();
    const auto goneSlot = paths.userPresets.getChildFile("User/Away.xml").getFullPathName();
    const auto settings = paths.userPresets.getSiblingFile("Settings");
    settings.createDirectory();
    // Builds a list of one entry. JSON::toString quotes and escapes the path, so no character in
    // it can break the text around it.
    auto entry = [](int index, const juce::String& path) {
        return "[{\"index\": " + juce::String(index) + ", \"patch\": 0, \"path\": " + juce::JSON::toString(path) + "}]";
    };
    settings.getChildFile("Favorite.json").replaceWithText(entry(0, goneFavourite));
    settings.getChildFile("ProgramChange.json").replaceWithText(entry(3, goneSlot));
    // Built by hand and not by UiFixture, because the settings files have to be in place before
    // the processor starts.
    juce_plugin_template::PluginProcessor processor(paths);

    std::vector<std::pair<juce::String, juce::String>> shown;
    // The presenter holds a reference to the local list, so it has to be taken back before the
    // list goes out of scope.
    MainEditor::setNoticePresenter([&](const juce::String& t, const juce::String& m) { shown.emplace_back(t, m); });
    {
        PluginEditor editor(processor, false);
        uitest::pump(20);
        EXPECT_TRUE(shown.empty()); // they wait while the browser is hidden
        EXPECT_FALSE(mainOf(editor).getBrowser()->isVisible());

        processor.temporaryState.setProperty(Ids::PresentBrowser, true, nullptr);
        uitest::pump(20);
        EXPECT_TRUE(mainOf(editor).getBrowser()->isVisible());
        EXPECT_TRUE(mainOf(editor).getBlurView()->isVisible());
        // Asserted and not just expected, because the following lines index both entries.
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0].first, "Favorite has changed");
        EXPECT_EQ(shown[0].second, "Program file registered in Favorite have been deleted.\n\n" + goneFavourite);
        EXPECT_EQ(shown[1].first, "Program Change has changed");
        EXPECT_EQ(shown[1].second, "Program file registered in Program Change have been deleted.\n\n" + goneSlot);

        // Hidden and shown again: nothing more.
        processor.temporaryState.setProperty(Ids::PresentBrowser, false, nullptr);
        uitest::pump(20);
        EXPECT_FALSE(mainOf(editor).getBlurView()->isVisible());
        processor.temporaryState.setProperty(Ids::PresentBrowser, true, nullptr);
        uitest::pump(20);
        EXPECT_EQ(shown.size(), 2u);
    }
    MainEditor::setNoticePresenter(nullptr);
}

TEST(PluginEditor, AVersionCheckEndingAfterTheEditorIsGoneReachesNothing)
{
    // A check that answers when asked to stop, as a request cut short at
    // window close may still do.
    struct SlowCheck : juce::Thread
    {
        PluginEditor::VersionCheckResult done;
        // Set on the check's thread and read on the test's thread, hence atomic.
        std::atomic<bool>& started;
        SlowCheck(PluginEditor::VersionCheckResult r, std::atomic<bool>& s) : juce::Thread("VersionChecker"), done(std::move(r)), started(s) {}
        // The thread has to be stopped in this destructor: run() uses members that are gone by the
        // time the base class destructor is reached.
        ~SlowCheck() override { stopThread(2000); }
        void run() override
        {
            started = true;
            while (!threadShouldExit())
                wait(5);
            // Posted only after the stop request, so the answer reaches the message loop once the
            // editor that asked is gone. The callback is copied into the message because this
            // object will be gone as well.
            juce::MessageManager::callAsync([d = done] { d(true, "https://www.quillon.example/late"); });
        }
    };
    std::atomic<bool> started{ false };
    PluginEditor::setVersionCheckStarter([&](PluginEditor::VersionCheckResult r) -> std::unique_ptr<juce::Thread> {
        return std::make_unique<SlowCheck>(std::move(r), started);
    });
    uitest::UiFixture f;
    {
        PluginEditor editor(*f.processor, false);
        // Waits up to 100 turns of 5 ms for the thread to run. An editor closed before that might
        // never get the late answer this test is about.
        for (int i = 0; i < 100 && !started; ++i)
            uitest::pump(5);
        ASSERT_TRUE(started);
    }
    // Taken back before the next editor is built, which would otherwise start another slow check.
    PluginEditor::setVersionCheckStarter(nullptr);
    PluginEditor next(*f.processor, false);
    uitest::pump(50);
    // The late answer must not land in a newer editor that happens to be open.
    EXPECT_TRUE(mainOf(next).getUpdatePage().isEmpty());
    EXPECT_FALSE(mainOf(next).getHeader()->isUpdateAvailable());

    // A check that ends while the editor lives marks the header and keeps the page.
    PluginEditor::setVersionCheckStarter([](PluginEditor::VersionCheckResult r) -> std::unique_ptr<juce::Thread> {
        struct Quick : juce::Thread
        {
            PluginEditor::VersionCheckResult done;
            explicit Quick(PluginEditor::VersionCheckResult d) : juce::Thread("VersionChecker"), done(std::move(d)) {}
            ~Quick() override { stopThread(1000); }
            void run() override { juce::MessageManager::callAsync([d = done] { d(true, "https://www.quillon.example/new"); }); }
        };
        return std::make_unique<Quick>(std::move(r));
    });
    PluginEditor live(*f.processor, false);
    // The editor has started its check while it was constructed, so the starter is no longer
    // needed.
    PluginEditor::setVersionCheckStarter(nullptr);
    uitest::pump(100);
    EXPECT_EQ(mainOf(live).getUpdatePage().toString(true), "https://www.quillon.example/new");
    EXPECT_TRUE(mainOf(live).getHeader()->isUpdateAvailable());

    // The menu's latest-version entry clears the dot and opens the page only on
    // the configured feed host (none in this build); the manual and the
    // acknowledgements open, without a shell.
    juce::StringArray opened;
    // Records the address and reports success without starting anything. The address travels as
    // one argument of its own after the program name, so no shell gets to read it.
    auto previous = juce_plugin_template::setUrlLauncher([&](const std::vector<std::string>& argv) {
        EXPECT_EQ(argv.size(), 2u);
        EXPECT_EQ(argv.front(), "xdg-open");
        opened.add(argv.back());
        return true;
    });
    mainOf(live).getHeader()->onLatestVersionSelected();
    mainOf(live).getHeader()->onManualSelected();
    mainOf(live).getHeader()->onAcknowledgementsSelected();
    juce_plugin_template::setUrlLauncher(previous);
    // Three entries were chosen but only two addresses arrive, because the latest-version entry
    // opened none.
    ASSERT_EQ(opened.size(), 2);
    // The manual's language depends on the machine the test runs on, so either ending will do.
    EXPECT_TRUE(opened[0].endsWith("/redirect/quillon_plugin_suite/en/manual") || opened[0].endsWith("/ja/manual"));
    EXPECT_TRUE(opened[1].endsWith("/pages/third-party-software-acknowledgments"));
    EXPECT_FALSE(mainOf(live).getHeader()->isUpdateAvailable());
}

TEST(WebPageOpener, OpensOnlyPlainHttpsAddresses)
{
    const auto isOpenable = [](const juce::String& url) { return juce_plugin_template::isOpenableUrl(url); };
    // An accepted address goes on to another program as an argument. Refused are therefore other
    // schemes, bare paths, a missing host, quotes, blanks, backticks and a host that begins with a
    // hyphen. The scheme must also be in lower case.
    struct Case
    {
        const char* url;
        bool ok;
    } cases[] = {
        { "https://www.quillon.example/pages/a?b=c#d", true },
        { "http://www.quillon.example/", false },
        { "file:///etc/passwd", false },
        { "/usr/bin/xterm", false },
        { "https://", false },
        { "https://x.example/\"$(touch /tmp/pwned)\"", false },
        { "https://x.example/ --help", false },
        { "https://x.example/`id`", false },
        { "https://-x.example/", false },
        { "HTTPS://x.example/", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(isOpenable(c.url), c.ok) << c.url;

    EXPECT_TRUE(MainEditor::manualPageFor("ja").endsWith("/redirect/quillon_plugin_suite/ja/manual"));
    EXPECT_TRUE(MainEditor::manualPageFor("ja-JP").endsWith("/ja/manual"));
    // A language tag that merely begins with "ja" is not enough: "ja-XX" gets the English manual.
    EXPECT_TRUE(MainEditor::manualPageFor("ja-XX").endsWith("/en/manual"));
    EXPECT_TRUE(MainEditor::manualPageFor("en-GB").endsWith("/en/manual"));
}

TEST(PluginEditor, UndoAndRedoByKeysAndDisabledWithAnEmptyHistory)
{
    uitest::UiFixture f;
    // In a window of its own, as the application shows it: the keys reach
    // the editor without a click first.
    juce::Component window;
    window.setWantsKeyboardFocus(true); // as a top-level window does
    window.setSize(1024, 578);
    PluginEditor editor(*f.processor, false);
    window.addAndMakeVisible(editor);
    uitest::OnDesktop shown(window, { 0, 0, 1024, 578 });
    uitest::pump(20);
    // The argument false asks for focus on the editor itself and not on one of its children.
    EXPECT_TRUE(editor.hasKeyboardFocus(false));
    auto& commands = editor.getCommandManager();
    auto& undo = *f.processor->undoManager;

    juce::Array<juce::CommandID> all;
    editor.getAllCommands(all);
    // Compared as numbers and in order, so a renumbered or reordered command fails here.
    EXPECT_EQ(all, juce::Array<juce::CommandID>({ 0x300000, 0x300001, 0x400000, 0x400001 }));

    settle();
    undo.clearUndoHistory();
    auto isActive = [&](juce::CommandID id) {
        juce::ApplicationCommandInfo info(id);
        // Asks the editor afresh on each call, so the answer reflects the history at that moment.
        editor.getCommandInfo(id, info);
        return (info.flags & juce::ApplicationCommandInfo::isDisabled) == 0;
    };
    EXPECT_FALSE(isActive(CommandIDs::Edit_Undo));
    EXPECT_FALSE(isActive(CommandIDs::Edit_Redo));
    const juce::KeyPress ctrlZ('z', juce::ModifierKeys::commandModifier, 0);
    const juce::KeyPress ctrlShiftZ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);
    EXPECT_FALSE(uitest::pressKey(window, ctrlZ)); // nothing to undo: the key does nothing

    // Three quick edits are three steps.
    auto& bright = *f.processor->apvtsManager->getProgramParameter("_QV_Bright");
    // Each write has a change gesture of its own, which keeps the edits apart. The values run 1,
    // 0, 1, so two undos read 0 and then 1, and two redos read 0 and then 1 again.
    for (float v : { 1.0f, 0.0f, 1.0f })
    {
        bright.beginChangeGesture();
        bright.setValueNotifyingHost(v);
        bright.endChangeGesture();
    }
    EXPECT_TRUE(isActive(CommandIDs::Edit_Undo));

    EXPECT_TRUE(uitest::pressKey(window, ctrlZ));
    EXPECT_EQ(bright.getValue(), 0.0f);
    EXPECT_TRUE(isActive(CommandIDs::Edit_Redo));
    EXPECT_TRUE(uitest::pressKey(window, ctrlZ));
    EXPECT_EQ(bright.getValue(), 1.0f);
    EXPECT_TRUE(uitest::pressKey(window, ctrlShiftZ));
    EXPECT_EQ(bright.getValue(), 0.0f);

    // The key press also works when a child had been clicked.
    uitest::Mouse mouse(window);
    mouse.click({ 500, 300 });
    EXPECT_TRUE(uitest::pressKey(window, ctrlShiftZ));
    EXPECT_EQ(bright.getValue(), 1.0f);
    // Both undone steps have been redone, so there is nothing ahead in the history but still
    // something behind, which is what the menu has to show below.
    EXPECT_FALSE(isActive(CommandIDs::Edit_Redo));

    // The menu bar's items follow the same state.
    juce_plugin_template::StandaloneMenuBarModel menuBar(commands);
    EXPECT_EQ(menuBar.getMenuBarNames(), juce::StringArray({ "System", "Edit" }));
    // Index 1 is the Edit menu. It is built at this call, after the keys have been used.
    const auto editMenu = menuBar.getMenuForIndex(1, {});
    juce::PopupMenu::MenuItemIterator items(editMenu);
    ASSERT_TRUE(items.next());
    EXPECT_EQ(items.getItem().text, "Undo");
    EXPECT_TRUE(items.getItem().isEnabled);
    ASSERT_TRUE(items.next());
    EXPECT_EQ(items.getItem().text, "Redo");
    EXPECT_FALSE(items.getItem().isEnabled);
}

TEST(MainEditor, PagesLiftTheirDialogsIntoTheHostOverTheBlurOnlyForTheAmplifierPage)
{
    uitest::UiFixture f;
    PluginEditor editor(*f.processor, false);
    auto& main = mainOf(editor);
    auto& host = main.getDialogHost();
    EXPECT_FALSE(host.isVisible());

    // The amplifier page presents its browser while the temporary tree asks for it.
    auto& ampDialog = main.getAmpPage()->getAmpBrowser();
    f.processor->temporaryState.setProperty("AmpPage::PresentAmpBrowser", true, nullptr);
    uitest::pump(50);
    EXPECT_TRUE(host.isVisible());
    // The browser still belongs to the amplifier page and only changes its parent, which lets it
    // cover the whole window.
    EXPECT_EQ(ampDialog.getParentComponent(), &host);
    EXPECT_EQ(ampDialog.getBounds(), juce::Rectangle<int>(0, 0, 1024, 578));
    EXPECT_TRUE(main.getBlurView()->isVisible());
    EXPECT_TRUE(main.getBlurView()->getEffectedImage().isValid());
    f.processor->temporaryState.setProperty("AmpPage::PresentAmpBrowser", false, nullptr);
    uitest::pump(50);
    // The host is emptied and then hidden. Left visible, it could lie over the page and take its
    // clicks.
    EXPECT_EQ(host.getNumChildComponents(), 0);
    EXPECT_FALSE(host.isVisible());
    EXPECT_FALSE(main.getBlurView()->isVisible());

    // The pedal page offers its browser while the temporary tree asks for it.
    f.processor->temporaryState.setProperty(Ids::PedalPage_PresentPedalBrowser, true, nullptr);
    uitest::pump(30);
    EXPECT_TRUE(host.isVisible());
    EXPECT_EQ(main.getPedalPage()->getBrowser().getParentComponent(), &host);
    // The blur was switched off with the amplifier browser above and must not return for the pedal
    // browser, though both use the same host.
    EXPECT_FALSE(main.getBlurView()->isVisible());
    f.processor->temporaryState.setProperty(Ids::PedalPage_PresentPedalBrowser, false, nullptr);
    uitest::pump(30);
    EXPECT_EQ(host.getNumChildComponents(), 0);
    EXPECT_FALSE(host.isVisible());
}
