/*
 * Defines the descriptions of the parameters that belong to no single pedal or amplifier model.
 * The processor addresses the rows by position, so reordering them changes which index a
 * description belongs to.
 */
#include "DspParamTables.h"

#include "PreampConst.h"

namespace plumo::juce_plugin_template {


const std::vector<ParamDescription> sFxParams = {
    makeParamDescription(1, ampTypeString, 0, 14, 0, 1, "Preamp Type", "Preamp_Type", true),
    makeParamDescription(1, offOnStrFunc, 0, 1, 1, 1, "Preamp On/Off", "Preamp_OnOff", true),
};

// Repeated in front of the pedal parameters of each slot; the processor reads exactly these two
// rows.
const std::vector<ParamDescription> sStompBoxParams = {
    makeParamDescription(1, pedalTypeString, 0, 33, 0, 1, "Pedal Type", "Pedal_Type", true),
    makeParamDescription(1, offOnStrFunc, 0, 1, 1, 1, "Pedal On/Off", "Pedal_OnOff", true),
};

const std::vector<ParamDescription> StompBoxesParamDescriptor = {
    makeParamDescription(1, offOnStrFunc, 0, 1, 1, 1, "All Pedal On/Off", "AllPedal_OnOff", true),
};

const std::vector<ParamDescription> NoiseGateParamDescriptor = {
    makeParamDescription(0, floatStrFunc, 0, 1, 0, 0, "Intensity", "NoiseGate_Intensity", true),
};

// Indexed by distance from the tuner switch, so the switch must stay first.
const std::vector<ParamDescription> TunerParamDescriptor = {
    makeParamDescription(0, floatStrFunc, 0, 1, 0, 0, "Tuner_On", "Tuner_On", false),
    makeParamDescription(0, floatStrFunc, 0, 1, 0.5f, 0, "Tuner_StandardPitch", "Tuner_StandardPitch", false),
};

} // namespace plumo::juce_plugin_template
