/*
 * Checks a web address and hands it to the desktop's browser. open() refuses what isOpenable()
 * rejects, then prefers a launcher set for tests, and otherwise calls launch().
 */
#include "ui/editor/WebPageOpener.h"

#if JUCE_LINUX || JUCE_BSD
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <juce_events/juce_events.h>

#include <string>

namespace plumo::juce_plugin_template::WebPageOpener {

namespace {

std::function<bool(const juce::String&)>& testLauncher()
{
    // Built on first use, so it does not depend on the order in which other statics are
    // initialised.
    static std::function<bool(const juce::String&)> launcher;
    return launcher;
}

bool launch(const juce::String& url)
{
#if JUCE_LINUX || JUCE_BSD
    // Everything the child needs is prepared before the fork: after it only
    // async-signal-safe calls are made. The middle child leaves at once, so
    // the opener is adopted by init and never becomes a zombie of ours.
    const std::string program = "xdg-open";
    // This copy must outlive the fork, since argv only points into it.
    const std::string address = url.toStdString();
    char* const argv[] = { const_cast<char*>(program.c_str()), const_cast<char*>(address.c_str()), nullptr };

    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
    {
        // A new session detaches the opener from this process's terminal and process group.
        setsid();
        const pid_t opener = fork();
        if (opener == 0)
        {
            execvp(argv[0], argv);
            // _exit skips the exit handlers and buffered output inherited from the parent.
            _exit(127);
        }
        _exit(opener < 0 ? 1 : 0);
    }
    int status = 0;
    // A signal can interrupt the wait, which would leave status unset, so it is tried again.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#else
    return juce::URL(url).launchInDefaultBrowser();
#endif
}

} // namespace

bool isOpenable(const juce::String& url)
{
    // The prefix test is case-sensitive; 2048 characters still pass, 2049 do not.
    if (!url.startsWith("https://") || url.length() > 2048)
        return false;
    for (auto p = url.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c <= 0x20 || c == 0x7f || c == '"' || c == '\\' || c == '`')
            return false;
    }
    const juce::URL parsed(url);
    return parsed.getDomain().isNotEmpty() && !parsed.getDomain().startsWith("-");
}

bool open(const juce::String& url)
{
    if (!isOpenable(url))
        return false;
    if (auto& launcher = testLauncher())
        return launcher(url);
    return launch(url);
}

void setLauncherForTests(std::function<bool(const juce::String&)> launcher) { testLauncher() = std::move(launcher); }

} // namespace plumo::juce_plugin_template::WebPageOpener
