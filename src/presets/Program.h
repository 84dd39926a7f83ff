#pragma once

#include "presets/ProgramFile.h"
#include "presets/SoundInfo.h"

namespace plumo::juce_plugin_template {

// A preset together with the library entry it came from.
struct Program
{
    ProgramFile programFile;
    SoundInfo soundInfo;
};

} // namespace plumo::juce_plugin_template
