/*
 * Checks web addresses and hands the accepted ones to a program launcher. openFeedUrl adds the
 * feed's host as a condition and goes through openUrl, which runs isOpenableUrl before anything is
 * started. The launcher is a replaceable function shared by the process and guarded by
 * launcherLock; when it is empty, launchDetached does the work with a double fork and reports
 * through a pipe whether exec failed.
 */
#include "ui/foundation/UrlOpener.h"

#include "app/VersionChecker.h"

#include <cerrno>
#include <mutex>
#include <utility>

#include <fcntl.h>

#include <sys/wait.h>
#include <unistd.h>

namespace plumo::juce_plugin_template
{

namespace
{
std::mutex launcherLock;
// Callers hold launcherLock for as long as they use the returned reference.
UrlLauncher& currentLauncher()
{
    static UrlLauncher launcher;
    return launcher;
}

bool isAllowedCharacter(juce::juce_wchar c)
{
    // Printable ASCII without blanks and without the characters that may not
    // appear in an address at all.
    return c > 0x20 && c < 0x7f && juce::String("\"<>\\^`{|}").indexOfChar(c) < 0;
}
} // namespace

bool isOpenableUrl(const juce::String& url, const juce::String& requiredHost)
{
    // The scheme is compared with case, so it has to be written in lower case.
    if (url.length() > 2048 || ! url.startsWith("https://"))
        return false;
    for (auto p = url.getCharPointer(); ! p.isEmpty(); ++p)
        if (! isAllowedCharacter(*p))
            return false;

    // Skips the 8 characters of the scheme; the authority then ends at the first slash, question
    // mark or hash. From "a.b:443/x" come host "a.b" and port "443".
    const auto rest = url.substring(8);
    const auto authorityEnd = rest.indexOfAnyOf("/?#");
    const auto authority = authorityEnd < 0 ? rest : rest.substring(0, authorityEnd);
    auto host = authority;
    if (const auto colon = authority.indexOfChar(':'); colon >= 0)
    {
        const auto port = authority.substring(colon + 1);
        if (port.isEmpty() || port.length() > 5 || ! port.containsOnly("0123456789"))
            return false;
        host = authority.substring(0, colon);
    }
    // The at sign is not in this set, so an address with a user part fails here, or in the port
    // test if a colon comes first.
    if (host.isEmpty() || host.startsWithChar('.') || host.startsWithChar('-')
        || ! host.containsOnly("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-"))
        return false;

    return requiredHost.isEmpty() || host.equalsIgnoreCase(requiredHost);
}

bool openUrl(const juce::String& url, const juce::String& requiredHost)
{
    if (! isOpenableUrl(url, requiredHost))
        return false;

    // The launcher is copied under the lock and called after its release, so a slow start blocks
    // nobody and a launcher may itself call setUrlLauncher.
    UrlLauncher launcher;
    {
        std::lock_guard<std::mutex> guard(launcherLock);
        launcher = currentLauncher();
    }
    // The address is one argument of its own, so no shell splits or expands it.
    const std::vector<std::string> argv { "xdg-open", url.toStdString() };
    return launcher ? launcher(argv) : launchDetached(argv);
}

bool openFeedUrl(const juce::String& url)
{
    const auto host = FeedSettings::fromBuild().host;
    // An empty host must be refused here, since openUrl would take it to mean that any host will
    // do.
    return host.isNotEmpty() && openUrl(url, host);
}

UrlLauncher setUrlLauncher(UrlLauncher launcher)
{
    std::lock_guard<std::mutex> guard(launcherLock);
    return std::exchange(currentLauncher(), std::move(launcher));
}

bool launchDetached(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return false;

    // Everything the child uses is made before fork.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // execvp finds the end of the arguments by this null pointer.
    args.push_back(nullptr);

    int startedPipe[2];
    if (::pipe2(startedPipe, O_CLOEXEC) != 0)
        return false;

    const pid_t child = ::fork();
    if (child < 0)
    {
        ::close(startedPipe[0]);
        ::close(startedPipe[1]);
        return false;
    }
    if (child == 0)
    {
        // The middle process ends at once, so the browser is nobody's child
        // here and leaves no zombie behind.
        ::setsid();
        if (::fork() == 0)
        {
            ::execvp(args[0], args.data());
            const char failed = 1; // exec failed: tell the parent
            [[maybe_unused]] auto w = ::write(startedPipe[1], &failed, 1);
            ::_exit(127);
        }
        ::_exit(0);
    }

    ::close(startedPipe[1]);
    int status = 0;
    // Collects the middle process, trying again when a signal interrupts the wait.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}

    // The pipe closes on a successful exec (close-on-exec) and carries a byte
    // when exec failed.
    char failed = 0;
    ssize_t got;
    // Blocks until a byte arrives or the last write end closes. The parent's own write end had to
    // be closed above, or the end of the pipe would never be seen.
    while ((got = ::read(startedPipe[0], &failed, 1)) < 0 && errno == EINTR) {}
    ::close(startedPipe[0]);
    return got == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace plumo::juce_plugin_template
