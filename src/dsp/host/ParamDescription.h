#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace plumo::juce_plugin_template {

// One parameter's description. The DSP keeps tables of these; the processor
// turns each into a host parameter.
struct ParamDescription
{
    std::uint8_t kind = 0; // 0 plain value, 1 list
    std::function<std::string(float, int)> strFunc;
    std::function<float(std::string)> floatFunc;
    float min = 0.0f;
    float max = 1.0f;
    float defaultValue = 0.0f;
    float step = 0.0f; // 0 continuous, exactly 1 integer-valued
    std::string name;
    std::string id;
    bool automatable = true;
};

// Shared value-to-text functions of the description tables.
std::string floatStrFunc(float value, int maxLength);
std::string offOnStrFunc(float value, int maxLength);
std::string levelDbStrFunc(float value, int maxLength);
std::string pedalTypeString(float value, int maxLength);

// A record with every field given.
ParamDescription makeParamDescription(std::uint8_t kind, std::function<std::string(float, int)> strFunc, float min,
                                      float max, float defaultValue, float step, const std::string& name,
                                      const std::string& id, bool automatable,
                                      std::function<float(std::string)> floatFunc = {});

// The two table shapes of the pedal models, and the amplifiers' tone knob
// (-1 to 1 in steps of 0.01, centred).
ParamDescription toneKnobParam(const std::string& name, const std::string& id);
ParamDescription knobParam(const std::string& name, const std::string& id, float defaultValue = 0.5f);
ParamDescription switchParam(const std::string& name, const std::string& id, float defaultValue, float step = 1.0f);

} // namespace plumo::juce_plugin_template

namespace plumo::quillon_plugin {

std::string masterLevelStrFunc(float value, int maxLength);
float masterLevelFloatFunc(std::string text);

} // namespace plumo::quillon_plugin
