/*
 * Fills the constant tables that describe the effect parameters, passing each row through record.
 * The vectors are built during static initialisation, so static initialisers in another source
 * file must not read them: the order between the two is not fixed.
 */
#include "DspParamTables.h"

#include "PreampConst.h"

namespace plumo::juce_plugin_template {

namespace {

// Arguments are positional, with the four numbers in the order minimum, maximum, default, step.
// For example 0, 14, 0, 1 is a range from 0 to 14 that starts at 0 and moves by 1, which gives 15
// settings.
ParamDescription record(std::uint8_t kind, std::function<std::string(float, int)> strFunc, float min, float max,
                        float defaultValue, float step, const char* name, const char* id, bool automatable)
{
    ParamDescription d;
    d.kind = kind;
    d.strFunc = std::move(strFunc);
    d.min = min;
    d.max = max;
    d.defaultValue = defaultValue;
    d.step = step;
    d.name = name;
    d.id = id;
    d.automatable = automatable;
    return d;
}

} // namespace

const std::vector<ParamDescription> sFxParams = {
    record(1, ampTypeString, 0, 14, 0, 1, "Preamp Type", "Preamp_Type", true),
    record(1, offOnStrFunc, 0, 1, 1, 1, "Preamp On/Off", "Preamp_OnOff", true),
};

const std::vector<ParamDescription> sStompBoxParams = {
    record(1, pedalTypeString, 0, 33, 0, 1, "Pedal Type", "Pedal_Type", true),
    record(1, offOnStrFunc, 0, 1, 1, 1, "Pedal On/Off", "Pedal_OnOff", true),
};

const std::vector<ParamDescription> StompBoxesParamDescriptor = {
    record(1, offOnStrFunc, 0, 1, 1, 1, "All Pedal On/Off", "AllPedal_OnOff", true),
};

const std::vector<ParamDescription> NoiseGateParamDescriptor = {
    record(0, floatStrFunc, 0, 1, 0, 0, "Intensity", "NoiseGate_Intensity", true),
};

const std::vector<ParamDescription> TunerParamDescriptor = {
    record(0, floatStrFunc, 0, 1, 0, 0, "Tuner_On", "Tuner_On", false),
    record(0, floatStrFunc, 0, 1, 0.5f, 0, "Tuner_StandardPitch", "Tuner_StandardPitch", false),
};

} // namespace plumo::juce_plugin_template
