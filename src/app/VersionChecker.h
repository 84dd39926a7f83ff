#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace plumo::juce_plugin_template
{

// Where the version feed lives. All three are settings of the build and empty
// by default; a check is made only when every one of them is usable.
struct FeedSettings
{
    juce::String host; // a bare host name: letters, digits, dots and dashes
    juce::String path; // starts with "/"
    juce::String key;  // letters and digits only

    static FeedSettings fromBuild();

    bool isUsable() const;
    juce::String address() const; // "https://" + host + path
};

// Lets a fetch that is under way be abandoned from another thread.
class FetchCancel
{
public:
    bool isCancelled() const { return cancelled.load(); }

    // The action runs at most once: at once when already cancelled, else on
    // cancel(). Setting an empty action withdraws the previous one.
    void setAction(std::function<void()> action);
    void cancel();

private:
    std::atomic<bool> cancelled { false };
    std::mutex lock;
    std::function<void()> onCancel;
};

struct FeedRequest
{
    juce::String address; // https only
    juce::String key;
    int timeoutMs = 10000;
    int maxBytes = 1 << 20;
};

// The one way the checker reaches the network: returns the body of the answer,
// or nothing when the request failed. Tests replace it.
using FeedFetcher = std::function<std::optional<juce::String>(const FeedRequest&, FetchCancel&)>;

FeedFetcher networkFeedFetcher();

namespace versioncheck
{
std::vector<int> parseVersion(const juce::String& text);
int compareVersionStrings(const juce::String& lhs, const juce::String& rhs);

struct Result
{
    bool updateAvailable = false;
    juce::String url;
};

// Reads the feed's JSON text: the first entry of this product, then among its
// downloads for this system the newest one.
Result evaluateFeed(const juce::String& jsonText, const juce::String& currentVersion);

inline constexpr const char* productName = "Quillon Plugin Suite";
inline constexpr const char* systemName = "Linux";
} // namespace versioncheck

// Asks the version feed once, on a thread of its own, and hands the answer to
// onCheckFinished on the message thread. Destroying the checker cancels the
// request and drops an answer that has not been delivered yet.
class VersionChecker : public juce::Thread
{
public:
    VersionChecker();
    VersionChecker(FeedSettings settings, FeedFetcher fetcher, juce::String currentVersion);
    ~VersionChecker() override;

    std::function<void(bool updateAvailable, const juce::String& url)> onCheckFinished;

    void run() override;

private:
    FeedSettings settings;
    FeedFetcher fetcher;
    juce::String currentVersion;
    FetchCancel fetchCancel;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true); // read and cleared on the message thread only

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(VersionChecker)
};

// The check the editor starts: a checker on the given feed whose answer goes
// to `done`, not yet running.
std::unique_ptr<VersionChecker> makeVersionCheck(std::function<void(bool updateAvailable, const juce::String& url)> done,
                                                 FeedSettings settings = FeedSettings::fromBuild(),
                                                 FeedFetcher fetcher = networkFeedFetcher());

} // namespace plumo::juce_plugin_template
