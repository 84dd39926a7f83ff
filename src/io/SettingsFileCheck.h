#pragma once

#include <juce_core/juce_core.h>

namespace plumo::juce_plugin_template {

// The application's settings file is read by the framework's properties file,
// whose XML parser is not fit for hostile text. Before the framework opens it,
// the file is read here with the outside-XML reader: a file that is no regular
// file, is too large, is not a settings document within the limits, or holds
// more entity references than settings ever do, is moved aside (to
// "<name>.unreadable", replacing an older such copy) so the framework starts
// from defaults and the user's file is kept as it was.
struct SettingsFileCheck
{
    enum class Outcome
    {
        missing,    // nothing there
        accepted,   // left for the framework to read
        setAside,   // moved to the ".unreadable" sibling
        inTheWay    // refused, and could not be moved: the framework must not read it
    };

    static constexpr size_t maxBytes = 4 * 1024 * 1024;
    static constexpr int maxEntityReferences = 20000;

    static Outcome check(const juce::File& file);
    static juce::File setAsideFile(const juce::File& file);
};

} // namespace plumo::juce_plugin_template
