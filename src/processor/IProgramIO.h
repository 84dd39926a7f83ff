#pragma once

#include "presets/ProgramFile.h"

#include <juce_core/juce_core.h>

namespace plumo::juce_plugin_template {

// What the preset side asks of the processor: whether a file is one of our
// presets, the present program, loading a program and the default program.
class IProgramIO
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // Sent synchronously at the end of a setProgram that applied a program.
        virtual void onSetProgram() = 0;
        virtual void onProgramValueChanged() = 0;
    };

    virtual ~IProgramIO() = default;

    virtual bool checkProgram(const ProgramFile& file) = 0;
    virtual void getProgram(ProgramFile& file) = 0;
    virtual bool setProgram(const ProgramFile& file) = 0;
    virtual void getDefaultProgram(ProgramFile& file) = 0;
    // Identifiers of the parameters whose stored value the last setProgram
    // could not use (not a finite number inside the range); they were set to
    // their defaults.
    virtual juce::StringArray getUnusableValues() const { return {}; }

    // Named apart from juce::AudioProcessor::addListener, which the processor also has.
    void addProgramIOListener(Listener* listener) { listeners.add(listener); }
    void removeProgramIOListener(Listener* listener) { listeners.remove(listener); }

protected:
    juce::ListenerList<Listener> listeners;
};

} // namespace plumo::juce_plugin_template
