#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>
#include <vector>

namespace plumo::juce_plugin_template
{

// Starts a program from an argument vector; true when it could be started.
using UrlLauncher = std::function<bool(const std::vector<std::string>& argv)>;

// True for an https address with a plain host name (no user part), made only
// of characters an address may hold, and, when requiredHost is given, on
// exactly that host.
bool isOpenableUrl(const juce::String& url, const juce::String& requiredHost = {});

// Opens the address in the user's browser: `xdg-open <url>`, started without a
// shell. Refuses (returns false) everything isOpenableUrl refuses.
bool openUrl(const juce::String& url, const juce::String& requiredHost = {});

// The download address named by the version feed: only on the feed's host.
bool openFeedUrl(const juce::String& url);

// Replaces the launcher (tests); an empty one restores the real one. Returns
// the previous launcher.
UrlLauncher setUrlLauncher(UrlLauncher launcher);

// The real launcher: fork and exec, the program looked up in PATH, nothing
// waited for beyond the start.
bool launchDetached(const std::vector<std::string>& argv);

} // namespace plumo::juce_plugin_template
