#pragma once

namespace plumo::juce_plugin_template {

class ProgramOperator;

// How the editor side finds the program operator that the processor owns.
class IProgramOperatorProvider
{
public:
    virtual ~IProgramOperatorProvider() = default;
    virtual ProgramOperator* getProgramOperator() = 0;
};

} // namespace plumo::juce_plugin_template
