/*
 * Fetches a JSON feed over HTTPS on a background thread, picks the highest version offered for
 * this product and system, and reports whether it beats the running one. run() checks the
 * settings, calls the fetcher, evaluates the body and posts the result to the message thread. The
 * fetcher and the destructor share a FetchCancel, through which a blocked request is broken off. A
 * failed fetch or an unreadable feed ends as an ordinary "no update" result, so the receiver
 * cannot tell these apart.
 */
#include "app/VersionChecker.h"

#include "io/JsonReader.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <utility>

#ifndef QUILLON_FEED_HOST
#define QUILLON_FEED_HOST ""
#endif
#ifndef QUILLON_FEED_PATH
#define QUILLON_FEED_PATH ""
#endif
#ifndef QUILLON_FEED_KEY
#define QUILLON_FEED_KEY ""
#endif

namespace plumo::juce_plugin_template
{

namespace
{
bool isHostName(const juce::String& host)
{
    // Without '/', ':' or '@' the host cannot bring a port, a user name or a path into the address
    // it is joined into.
    return host.isNotEmpty() && host.length() <= 253
        && host.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-")
        && ! host.startsWithChar('.') && ! host.startsWithChar('-');
}

bool isFeedPath(const juce::String& path)
{
    // '?', '#' and '%' are refused, so the path carries no query, fragment or escapes.
    return path.startsWithChar('/')
        && path.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/-._~");
}

juce::String currentApplicationVersion()
{
#ifdef JucePlugin_VersionString
    return JucePlugin_VersionString;
#else
    return "1.3.2";
#endif
}
} // namespace

FeedSettings FeedSettings::fromBuild()
{
    return { QUILLON_FEED_HOST, QUILLON_FEED_PATH, QUILLON_FEED_KEY };
}

bool FeedSettings::isUsable() const
{
    // The key is pasted into a header line as it stands; letters and digits alone cannot end that
    // line and begin another header.
    return isHostName(host) && isFeedPath(path) && key.isNotEmpty()
        && key.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
}

juce::String FeedSettings::address() const { return "https://" + host + path; }

void FetchCancel::setAction(std::function<void()> action)
{
    // The action runs with the lock held. Withdrawing it therefore waits for a running action to
    // finish, and an action must not call setAction() or cancel() itself, which would deadlock.
    std::lock_guard<std::mutex> guard(lock);
    onCancel = std::move(action);
    if (cancelled.load() && onCancel)
        std::exchange(onCancel, nullptr)();
}

void FetchCancel::cancel()
{
    std::lock_guard<std::mutex> guard(lock);
    // Set under the lock, so a concurrent setAction() either has its action run here or sees the
    // flag and runs it itself.
    cancelled = true;
    if (onCancel)
        std::exchange(onCancel, nullptr)();
}

FeedFetcher networkFeedFetcher()
{
    return [](const FeedRequest& request, FetchCancel& cancel) -> std::optional<juce::String> {
        if (! request.address.startsWith("https://"))
            return std::nullopt;

        // No redirect is followed, so the key never leaves the configured host.
        juce::WebInputStream stream(juce::URL(request.address), false);
        stream.withExtraHeaders("X-API-KEY: " + request.key)
            .withConnectionTimeout(request.timeoutMs)
            .withNumRedirectsToFollow(0);

        cancel.setAction([&stream] { stream.cancel(); });
        // Declared after the stream and so destroyed before it: on every return the action is
        // withdrawn while the stream it refers to still exists.
        struct Withdraw
        {
            FetchCancel& c;
            ~Withdraw() { c.setAction(nullptr); }
        } withdraw { cancel };

        if (cancel.isCancelled() || ! stream.connect(nullptr) || stream.isError())
            return std::nullopt;

        // The body gets its own timeoutMs, counted from the end of connecting and checked between
        // reads.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) request.timeoutMs;
        juce::MemoryOutputStream body;
        char buffer[4096];
        while (! stream.isExhausted())
        {
            if (cancel.isCancelled() || juce::Time::getMillisecondCounter() > deadline)
                return std::nullopt;
            const auto got = stream.read(buffer, (int) sizeof(buffer));
            if (got < 0 || stream.isError())
                return std::nullopt;
            if (got == 0)
                break;
            // Checked before the block is stored, so the body never grows past maxBytes; exactly
            // maxBytes is still accepted.
            if ((int) body.getDataSize() + got > request.maxBytes)
                return std::nullopt;
            body.write(buffer, (size_t) got);
        }
        return body.toUTF8();
    };
}

namespace versioncheck
{

// "v1.10.2" gives {1, 10, 2} and "1.4-beta" gives {1, 4}; a part without digits counts as 0, and
// empty text gives an empty list.
std::vector<int> parseVersion(const juce::String& text)
{
    auto trimmed = text.trim();
    if (trimmed.startsWithChar('v') || trimmed.startsWithChar('V'))
        trimmed = trimmed.substring(1);

    std::vector<int> numbers;
    if (trimmed.isEmpty())
        return numbers;

    juce::StringArray parts;
    parts.addTokens(trimmed, ".", "");
    for (const auto& part : parts)
    {
        // Leading blanks, a sign, then digits up to the first other character;
        // overlong digit runs saturate instead of overflowing.
        auto p = part.getCharPointer();
        while (juce::CharacterFunctions::isWhitespace(*p))
            ++p;
        bool negative = false;
        if (*p == '+' || *p == '-')
            negative = (p.getAndAdvance() == '-');
        long long value = 0;
        while (juce::CharacterFunctions::isDigit(*p))
        {
            // Capping at every digit keeps the next value * 10 far inside long long and the final
            // cast inside int.
            value = std::min<long long>(value * 10 + (p.getAndAdvance() - '0'), 1000000000LL);
        }
        numbers.push_back((int) (negative ? -value : value));
    }
    return numbers;
}

int compareVersionStrings(const juce::String& lhs, const juce::String& rhs)
{
    const auto a = parseVersion(lhs);
    const auto b = parseVersion(rhs);
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i)
    {
        // Missing parts count as 0, so "1.3" equals "1.3.0". Parts compare as numbers, which puts
        // "1.10" above "1.9".
        const long long x = i < a.size() ? a[i] : 0;
        const long long y = i < b.size() ? b[i] : 0;
        if (x != y)
            return x > y ? 1 : -1;
    }
    return 0;
}

Result evaluateFeed(const juce::String& jsonText, const juce::String& currentVersion)
{
    // The feed comes from the network: the bounded reader, never the framework's parser.
    const auto parsed = plumo::juce_plugin_template::JsonReader::parse(jsonText);
    if (!parsed.ok)
        return {};
    const auto& root = parsed.value;

    const auto* feed = root["feed"].getArray();
    if (feed == nullptr || feed->isEmpty())
        return {};

    const juce::var* product = nullptr;
    for (const auto& entry : *feed)
    {
        if (entry["name"].toString() == productName)
        {
            product = &entry;
            break;
        }
    }
    if (product == nullptr)
        return {};

    const auto* downloads = (*product)["downloads"].getArray();
    if (downloads == nullptr)
        return {};

    juce::String newestVersion, newestUrl;
    for (const auto& download : *downloads)
    {
        // Of 1.9.0, 1.10.0 and 1.10.0 again, the second wins: a later entry must be strictly
        // higher to replace the one held.
        const auto version = download["version"].toString();
        if (download["os"].toString() == systemName
            && (newestVersion.isEmpty() || compareVersionStrings(version, newestVersion) > 0))
        {
            newestVersion = version;
            newestUrl = download["url"].toString();
        }
    }

    Result result;
    // The address is filled in even when the newest download is no update; updateAvailable alone
    // decides that.
    result.url = newestUrl;
    result.updateAvailable = newestVersion.isNotEmpty() && compareVersionStrings(newestVersion, currentVersion) > 0;
    return result;
}

} // namespace versioncheck

VersionChecker::VersionChecker()
    : VersionChecker(FeedSettings::fromBuild(), networkFeedFetcher(), currentApplicationVersion())
{
}

VersionChecker::VersionChecker(FeedSettings s, FeedFetcher f, juce::String version)
    : juce::Thread("VersionChecker"), settings(std::move(s)), fetcher(std::move(f)), currentVersion(std::move(version))
{
}

VersionChecker::~VersionChecker()
{
    *alive = false; // an answer still queued for the message thread is dropped
    // The exit flag goes up before the cancel, so when the broken-off fetch returns, run() sees it
    // and posts nothing. The cancel comes before stopThread(), which would otherwise spend its
    // second waiting on a blocked read.
    signalThreadShouldExit();
    fetchCancel.cancel();
    stopThread(1000);
    onCheckFinished = nullptr;
}

void VersionChecker::run()
{
    // Without a complete set of feed settings (the default build has none) no
    // request is made at all.
    if (! settings.isUsable() || fetcher == nullptr)
        return;

    FeedRequest request;
    request.address = settings.address();
    request.key = settings.key;
    // Blocks this thread until the fetcher answers, fails or is cancelled.
    const auto body = fetcher(request, fetchCancel);
    if (threadShouldExit())
        return;

    const auto result = body ? versioncheck::evaluateFeed(*body, currentVersion) : versioncheck::Result {};

    // The posted call holds its own copy of the receiver and never touches the
    // checker; the shared flag tells whether the checker still exists.
    juce::MessageManager::callAsync([token = alive, receiver = onCheckFinished, result] {
        if (*token && receiver)
            receiver(result.updateAvailable, result.url);
    });
}

std::unique_ptr<VersionChecker> makeVersionCheck(std::function<void(bool, const juce::String&)> done,
                                                 FeedSettings settings, FeedFetcher fetcher)
{
    auto checker = std::make_unique<VersionChecker>(std::move(settings), std::move(fetcher), currentApplicationVersion());
    // Set before the caller starts the thread, because run() copies the receiver on its own thread
    // without a lock.
    checker->onCheckFinished = std::move(done);
    return checker;
}

} // namespace plumo::juce_plugin_template
