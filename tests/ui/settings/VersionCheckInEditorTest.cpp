/*
 * Runs the real version checker inside a plugin editor and reads the outcome from the header's
 * mark and the update page. Each test installs a starter whose fetcher is a lambda in place of the
 * network, builds an editor and pumps so that an answer can arrive. The starter is held by
 * PluginEditor as shared state, so it must be installed before the editor is built and removed
 * before the next test.
 */
#include "app/VersionChecker.h"
#include "kit/UiKit.h"
#include "ui/editor/MainEditor.h"
#include "ui/editor/PluginEditor.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace plumo;
using juce_plugin_template::FeedFetcher;
using juce_plugin_template::FeedRequest;
using juce_plugin_template::FeedSettings;
using juce_plugin_template::FetchCancel;
using juce_plugin_template::PluginEditor;
using quillon_plugin::ui::MainEditor;

namespace {

MainEditor& mainOf(PluginEditor& editor) { return dynamic_cast<MainEditor&>(*editor.getMainComponent()); }

// The header's update mark.
bool updateMarked(PluginEditor& editor) { return mainOf(editor).getHeader()->isUpdateAvailable(); }

const FeedSettings usableFeed{ "feed.quillon.example", "/api/v2/feeds/quillon", "abcDEF123456abcDEF123456" };

// The older download comes first, so a checker that simply took the first entry would give q132
// and not the expected q140.
const juce::String newerFeed = R"({"feed":[{"name":"Quillon Plugin Suite","downloads":[
    {"os":"Linux","version":"1.3.2","url":"https://feed.quillon.example/q132"},
    {"os":"Linux","version":"1.4.0","url":"https://feed.quillon.example/q140"}]}]})";

// The editor runs the real checker, as the application installs it, on the
// given feed and fetcher.
struct CheckerInstalled
{
    CheckerInstalled(FeedSettings settings, FeedFetcher fetcher)
    {
        // Settings and fetcher are captured by copy because the constructor's parameters are gone
        // when an editor calls the starter. What the fetcher itself captured by reference must
        // still outlive the check.
        PluginEditor::setVersionCheckStarter([=](PluginEditor::VersionCheckResult done) -> std::unique_ptr<juce::Thread> {
            return juce_plugin_template::makeVersionCheck(std::move(done), settings, fetcher);
        });
    }
    // Without this a later test's editor could call a fetcher that refers to locals of a finished
    // test.
    ~CheckerInstalled() { PluginEditor::setVersionCheckStarter(nullptr); }
};

} // namespace

TEST(VersionCheckInEditor, TheDefaultBuildAsksNothingAndShowsNoUpdate)
{
    if (FeedSettings::fromBuild().key.isNotEmpty())
        GTEST_SKIP() << "this build has a feed key";
    // Atomic because the check runs as a thread while the test reads the count.
    std::atomic<int> requests{ 0 };
    CheckerInstalled installed(FeedSettings::fromBuild(), [&](const FeedRequest&, FetchCancel&) {
        ++requests;
        return std::optional<juce::String>(newerFeed);
    });
    uitest::UiFixture f;
    PluginEditor editor(*f.processor, true);
    uitest::pump(200);
    EXPECT_EQ(requests.load(), 0);
    EXPECT_FALSE(updateMarked(editor));
    EXPECT_TRUE(mainOf(editor).getUpdatePage().isEmpty());
}

TEST(VersionCheckInEditor, ANewerVersionMarksTheHeaderWithItsPage)
{
    CheckerInstalled installed(usableFeed, [](const FeedRequest& request, FetchCancel&) {
        EXPECT_EQ(request.address, "https://feed.quillon.example/api/v2/feeds/quillon");
        return std::optional<juce::String>(newerFeed);
    });
    uitest::UiFixture f;
    PluginEditor editor(*f.processor, true);
    // Up to 100 pumps of 10, ending as soon as the mark appears, so a quick answer costs no full
    // wait.
    for (int i = 0; i < 100 && !updateMarked(editor); ++i)
        uitest::pump(10);
    EXPECT_TRUE(updateMarked(editor));
    EXPECT_EQ(mainOf(editor).getUpdatePage().toString(true), "https://feed.quillon.example/q140");
}

// Closing the window while the feed has not answered: the request is cut
// short (the editor does not wait out a slow network) and its answer reaches
// nothing.
TEST(VersionCheckInEditor, ClosingTheEditorCancelsTheRequestAndDropsTheAnswer)
{
    // Declared before the guard and the editor, so the events outlive the fetcher that signals and
    // waits on them.
    juce::WaitableEvent asked, cancelled;
    CheckerInstalled installed(usableFeed, [&](const FeedRequest&, FetchCancel& cancel) {
        cancel.setAction([&] { cancelled.signal(); });
        asked.signal();
        // Only the cancel action ends this wait early. If closing did not cancel, the wait could
        // last ten seconds and break the 500 ms limit below.
        cancelled.wait(10000);
        cancel.setAction(nullptr);
        return std::optional<juce::String>(newerFeed);
    });
    uitest::UiFixture f;
    auto editor = std::make_unique<PluginEditor>(*f.processor, true);
    // The request must be under way before the editor closes, or there would be nothing to cancel.
    ASSERT_TRUE(asked.wait(2000));
    const auto before = juce::Time::getMillisecondCounter();
    editor = nullptr;
    EXPECT_LT(juce::Time::getMillisecondCounter() - before, 500u);

    // The next editor starts no check of its own, so a mark on it could only come from the dropped
    // answer.
    PluginEditor::setVersionCheckStarter(nullptr);
    PluginEditor next(*f.processor, true);
    uitest::pump(100);
    EXPECT_FALSE(updateMarked(next));
    EXPECT_TRUE(mainOf(next).getUpdatePage().isEmpty());
}
