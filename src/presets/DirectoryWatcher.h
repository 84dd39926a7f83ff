#pragma once

#include <juce_core/juce_core.h>

namespace plumo::juce_plugin_template {

// Reports changes of a watched preset folder. No folder is watched at present;
// the program operator listens so that a watcher can be plugged in.
class DirectoryWatcher
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onDirectoryChanged(juce::File directory) = 0;
    };

    virtual ~DirectoryWatcher() = default;
};

} // namespace plumo::juce_plugin_template
