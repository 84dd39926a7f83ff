#include "presets/browser/WildcardMatcher.h"

#include <vector>

namespace plumo::juce_plugin_template {

namespace {
std::vector<juce::juce_wchar> toChars(const juce::String& s, bool lower)
{
    std::vector<juce::juce_wchar> out;
    for (auto p = s.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        out.push_back(lower ? juce::CharacterFunctions::toLowerCase(c) : c);
    }
    return out;
}
} // namespace

bool matchesWildcard(const juce::String& text, const juce::String& pattern, bool ignoreCase)
{
    const auto t = toChars(text, ignoreCase);
    auto p = toChars(pattern, ignoreCase);

    // The framework lets a star that is not the last character of the pattern
    // match only where at least one character of the text is left after it, so a
    // run of two or more stars at the end needs one more character: it behaves as
    // "?*". Everywhere else the constraint holds anyway, since a character of the
    // pattern follows the run.
    size_t trailingStars = 0;
    while (trailingStars < p.size() && p[p.size() - 1 - trailingStars] == '*')
        ++trailingStars;
    if (trailingStars >= 2)
    {
        p.resize(p.size() - trailingStars);
        p.push_back('?');
        p.push_back('*');
    }

    // Greedy matching with one remembered star: on a mismatch, go back to the
    // last star and let it take one more character. Each star only ever moves
    // the text position forward, so no earlier star needs revisiting.
    size_t ti = 0, pi = 0;
    size_t starPattern = std::string::npos, starText = 0;
    while (ti < t.size())
    {
        if (pi < p.size() && p[pi] == '*')
        {
            starPattern = pi++;
            starText = ti;
        }
        else if (pi < p.size() && (p[pi] == '?' || p[pi] == t[ti]))
        {
            ++pi;
            ++ti;
        }
        else if (starPattern != std::string::npos)
        {
            pi = starPattern + 1;
            ti = ++starText;
        }
        else
        {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

} // namespace plumo::juce_plugin_template
