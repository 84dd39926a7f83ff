/*
 * Tests the update check from the bottom up: the order of version strings, the choice made from a
 * feed's JSON, and the thread that fetches the feed and reports through onCheckFinished. The JSON
 * is nested by hand: download objects go into product, products into feed. In the thread tests a
 * lambda takes the place of the network and counts, records or holds up the request. Answers come
 * through the message loop, which the tests have to run themselves; until they do, an answer stays
 * in the queue.
 */
#include "app/VersionChecker.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

using namespace plumo::juce_plugin_template;
using versioncheck::compareVersionStrings;
using versioncheck::evaluateFeed;

namespace
{

// Reduces a comparison result to -1, 0 or 1, so the cases fix its direction and not its size: 7
// gives 1 - 0 = 1, -3 gives 0 - 1 = -1.
int sign(int v) { return (v > 0) - (v < 0); }

TEST(VersionCompare, OrdersVersionsByTheirNumbers)
{
    struct Case
    {
        const char* lhs;
        const char* rhs;
        int expected; // sign of lhs compared with rhs
    };
    // Parts compare as numbers, so 1.10 is above 1.9 although it sorts lower as text. A missing or
    // empty part counts as zero, which makes 1.3 equal to 1.3.0 and 1..3 equal to 1.0.3. A leading
    // v of either case, outer spaces and a suffix such as -beta make no difference.
    const Case cases[] = {
        { "1.3", "1.3.0", 0 },       { "1.10", "1.9", 1 },          { "v1.4", "1.3.2", 1 },
        { "2.0", "1.99.99", 1 },     { "1.3.2-beta", "1.3.2", 0 },  { "", "0", 0 },
        { " V1.3.2 ", "1.3.2", 0 },  { "1..3", "1.0.3", 0 },       { "1.3.1", "1.3.2", -1 },
        { "99999999999.0", "1", 1 }, // an overlong number must not wrap round to a small one
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(sign(compareVersionStrings(c.lhs, c.rhs)), c.expected) << c.lhs << " vs " << c.rhs;
        // The swapped call must give the opposite sign, so that no pair of versions counts as
        // newer in both directions.
        EXPECT_EQ(sign(compareVersionStrings(c.rhs, c.lhs)), -c.expected) << c.rhs << " vs " << c.lhs;
    }
}

// Nothing is escaped here, so the arguments must not contain quotes or backslashes.
juce::String download(const char* os, const char* version, const char* url)
{
    return juce::String("{\"os\":\"") + os + "\",\"version\":\"" + version + "\",\"url\":\"" + url + "\"}";
}

juce::String product(const char* name, const juce::StringArray& downloads)
{
    // The downloads are finished JSON objects and go in unquoted; an empty list gives a valid
    // empty array.
    return juce::String("{\"name\":\"") + name + "\",\"downloads\":[" + downloads.joinIntoString(",") + "]}";
}

juce::String feed(const juce::StringArray& products)
{
    return "{\"feed\":[" + products.joinIntoString(",") + "]}";
}

TEST(VersionFeed, ChoosesTheNewestDownloadForThisSystemOfTheFirstProductEntry)
{
    const char* ours = "Quillon Plugin Suite";
    struct Case
    {
        const char* what;
        juce::String json;
        // Independent of url: a download no newer than the current version is still returned, with
        // update false, as u132 shows.
        bool update;
        const char* url;
    };
    // The expected values hold for a Linux build. In the first case 1.4.0 replaces 1.3.2 and the
    // later 1.3.9 does not replace 1.4.0, so u140 wins whatever its place. Where the product
    // appears twice, the 1.3.0 of its first entry decides, and the 2.0 of the second is not looked
    // at.
    const Case cases[] = {
        { "newest of three", feed({ product(ours, { download("Linux", "1.3.2", "u132"), download("Linux", "1.4.0", "u140"),
                                                    download("Linux", "1.3.9", "u139") }) }),
          true, "u140" },
        { "only the current version", feed({ product(ours, { download("Linux", "1.3.2", "u132") }) }), false, "u132" },
        { "no download for this system",
          feed({ product(ours, { download("Mac", "9.0", "mac"), download("Windows", "9.0", "win") }) }), false, "" },
        { "other systems are never chosen, even when newer",
          feed({ product(ours, { download("Linux", "1.4", "lin"), download("Mac", "2.0", "mac") }) }), true, "lin" },
        { "only the first product entry counts",
          feed({ product("Other", { download("Linux", "5.0", "other") }), product(ours, { download("Linux", "1.3.0", "first") }),
                 product(ours, { download("Linux", "2.0", "second") }) }),
          false, "first" },
        { "equal versions keep the first",
          feed({ product(ours, { download("Linux", "1.5", "a"), download("Linux", "1.5.0", "b") }) }), true, "a" },
        { "name compared exactly", feed({ product("quillon plugin suite", { download("Linux", "9", "x") }) }), false, "" },
        { "not JSON", "<html>", false, "" },
        { "feed not a list", "{\"feed\":{}}", false, "" },
        { "downloads not a list", "{\"feed\":[{\"name\":\"Quillon Plugin Suite\",\"downloads\":3}]}", false, "" },
    };
    for (const auto& c : cases)
    {
        const auto result = evaluateFeed(c.json, "1.3.2");
        EXPECT_EQ(result.updateAvailable, c.update) << c.what;
        EXPECT_EQ(result.url, juce::String(c.url)) << c.what;
    }
}

// Complete settings in the order host, path, key. The refused cases below replace one field of
// them, so that field alone can be the reason for the refusal.
const FeedSettings usable { "feed.example.org", "/feeds/q", "abcDEF123456abcDEF123456" };

// Must be called on the message thread, since it runs that thread's loop.
void pumpMessagesFor(int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil(ms); }

// Runs the message loop in slices of 10 ms until the condition holds or the time is up. The
// condition is tested first, so one that already holds costs no wait.
template <typename Condition>
bool pumpUntil(Condition done, int timeoutMs = 5000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        pumpMessagesFor(10);
    // Asked once more, so that a condition met during the last slice still counts.
    return done();
}

TEST(VersionCheckerRun, MakesNoRequestWithoutCompleteSafeSettings)
{
    // The build's own settings are one of the cases and have to be incomplete for it; with a key
    // they could lead to a real request.
    if (FeedSettings::fromBuild().key.isNotEmpty())
        GTEST_SKIP() << "this build has a feed key";

    struct Case
    {
        const char* what;
        FeedSettings settings;
    };
    const Case cases[] = {
        { "the default build", FeedSettings::fromBuild() },
        { "empty key", { usable.host, usable.path, "" } },
        { "empty host", { "", usable.path, usable.key } },
        { "host with a user part", { "evil.example@feed.example.org", usable.path, usable.key } },
        { "host with a path", { "evil.example/x", usable.path, usable.key } },
        { "key that would add a header", { usable.host, usable.path, "abc\r\nX-Other: 1" } },
        { "relative path", { usable.host, "feeds", usable.key } },
    };
    for (const auto& c : cases)
    {
        // Atomic because the fetch function runs on the checker's thread, while the test reads the
        // count from its own.
        std::atomic<int> requests { 0 };
        bool called = false;
        {
            VersionChecker checker(c.settings, [&](const FeedRequest&, FetchCancel&) -> std::optional<juce::String> {
                ++requests;
                return juce::String();
            }, "1.3.2");
            checker.onCheckFinished = [&](bool, const juce::String&) { called = true; };
            checker.startThread();
            // The thread has to end before the loop is run: whatever it might have posted is then
            // already queued and would be delivered in the 20 ms that follow.
            EXPECT_TRUE(checker.waitForThreadToExit(2000));
            pumpMessagesFor(20);
        }
        EXPECT_EQ(requests.load(), 0) << c.what;
        // Refused settings give no callback at all, unlike a failed request, which is reported as
        // no update.
        EXPECT_FALSE(called) << c.what;
    }
}

TEST(VersionCheckerRun, DeliversTheAnswerOnceOnTheMessageThread)
{
    // Written on the checker's thread and read only after the callback has arrived, by which time
    // the fetch is over.
    FeedRequest seen;
    VersionChecker checker(usable, [&](const FeedRequest& request, FetchCancel&) -> std::optional<juce::String> {
        seen = request;
        return feed({ product("Quillon Plugin Suite", { download("Linux", "1.4.0", "https://feed.example.org/q140") }) });
    }, "1.3.2");

    int calls = 0;
    bool onMessageThread = false, update = false;
    juce::String url;
    checker.onCheckFinished = [&](bool u, const juce::String& address) {
        ++calls;
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        update = u;
        url = address;
    };
    checker.startThread();
    ASSERT_TRUE(pumpUntil([&] { return calls > 0; }));
    // Leaves time for a second delivery, which the count below would show.
    pumpMessagesFor(50);

    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(onMessageThread);
    EXPECT_TRUE(update);
    EXPECT_EQ(url, "https://feed.example.org/q140");
    EXPECT_EQ(seen.address, "https://feed.example.org/feeds/q");
    EXPECT_EQ(seen.key, usable.key);
    EXPECT_GT(seen.timeoutMs, 0);

    // A failed request reports no update.
    VersionChecker failing(usable, [](const FeedRequest&, FetchCancel&) { return std::optional<juce::String>(); }, "1.3.2");
    // Empty until the callback runs, which keeps "not called yet" apart from "called with false".
    std::optional<std::pair<bool, juce::String>> failed;
    failing.onCheckFinished = [&](bool u, const juce::String& a) { failed.emplace(u, a); };
    failing.startThread();
    ASSERT_TRUE(pumpUntil([&] { return failed.has_value(); }));
    EXPECT_FALSE(failed->first);
    EXPECT_TRUE(failed->second.isEmpty());
}

// The receiver dies with the checker: an answer queued but not yet delivered,
// and a request still under way, must both come to nothing.
TEST(VersionCheckerRun, DestroyedCheckerDropsItsAnswerAndCancelsItsRequest)
{
    const auto answer = feed({ product("Quillon Plugin Suite", { download("Linux", "2.0", "u") }) });
    // Shared with the callback by value, so the count outlives the checker and can be read after
    // it is gone.
    auto receiverCalls = std::make_shared<int>(0);

    {
        // Declared before the checker and so destroyed after it, because the fetch function refers
        // to it from the other thread.
        juce::WaitableEvent fetched;
        auto checker = std::make_unique<VersionChecker>(usable, [&](const FeedRequest&, FetchCancel&) {
            fetched.signal();
            return std::optional<juce::String>(answer);
        }, "1.3.2");
        checker->onCheckFinished = [receiverCalls](bool, const juce::String&) { ++*receiverCalls; };
        checker->startThread();
        // The event fires before the fetch returns, so the thread's exit has to be waited for as
        // well.
        ASSERT_TRUE(fetched.wait(2000));
        ASSERT_TRUE(checker->waitForThreadToExit(2000)); // the answer is posted, not delivered
        checker.reset();
        pumpMessagesFor(100);
        EXPECT_EQ(*receiverCalls, 0) << "queued answer delivered after the checker was gone";
    }
    {
        juce::WaitableEvent started, cancelled;
        auto checker = std::make_unique<VersionChecker>(usable, [&](const FeedRequest&, FetchCancel& cancel) {
            // The action is what a cancel runs; here it ends the wait below, as closing a
            // connection would end a real request.
            cancel.setAction([&] { cancelled.signal(); });
            started.signal();
            cancelled.wait(10000); // a request that hangs until it is cancelled
            // Takes the action back before the fetch returns, since it refers to an event of this
            // scope.
            cancel.setAction(nullptr);
            return std::optional<juce::String>(answer);
        }, "1.3.2");
        // The fetch returns a full answer even after the cancel, so the silence has to come from
        // the checker.
        checker->onCheckFinished = [receiverCalls](bool, const juce::String&) { ++*receiverCalls; };
        checker->startThread();
        ASSERT_TRUE(started.wait(2000));
        const auto before = juce::Time::getMillisecondCounter();
        checker.reset();
        // The fetch alone would hang for 10 s, so a destructor that merely waited for it would
        // miss this limit by far.
        EXPECT_LT(juce::Time::getMillisecondCounter() - before, 900u) << "shutdown did not cancel the request";
        pumpMessagesFor(100);
        EXPECT_EQ(*receiverCalls, 0) << "cancelled request still reported";
    }
}

} // namespace
