/*
 * Builds parameter records and converts their values to display text and, for the master level,
 * back from text. The small builders all go through makeParamDescription and differ in range, step
 * and text function. The text functions keep no state and ignore their int argument, and numbers
 * are formatted in the classic locale so that the decimal point doesn't change with the user's
 * settings.
 */
#include "ParamDescription.h"

#include <array>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace plumo::juce_plugin_template {

namespace {

std::string fixed(float value, int decimals)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    out.precision(decimals);
    out << value;
    return out.str();
}

const std::array<std::string, 34>& stompBoxTypeNames()
{
    // Built once on first use; later calls return the same array.
    static const std::array<std::string, 34> names = [] {
        std::array<std::string, 34> n{ "Blank",    "Scorra",   "Swirlodon",      "WN260",       "Dualvane",
                                       "Grindel",  "Orbisel",  "Subtavo",        "Brashford",   "HVN Compressor",
                                       "Subtavo DLX", "HVN Compressor DLX" };
        // Fills the slots after the twelve named ones, so index 12 reads Reserved1 and index 33
        // reads Reserved22.
        for (int i = 12; i < 34; ++i)
            n[static_cast<std::size_t>(i)] = "Reserved" + std::to_string(i - 11);
        return n;
    }();
    return names;
}

} // namespace

std::string floatStrFunc(float value, int) { return fixed(value, 2); }

std::string offOnStrFunc(float value, int)
{
    // Truncation sends 0.7 to Off and 1.9 to On; 2 or NaN falls through to INVALID.
    const float t = std::trunc(value);
    if (t == 0.0f)
        return "Off";
    if (t == 1.0f)
        return "On";
    return "INVALID";
}

std::string levelDbStrFunc(float value, int)
{
    if (!(value >= -36.0f))
        return "-inf dB";
    return fixed(value, 1) + " dB";
}

std::string pedalTypeString(float value, int)
{
    const float r = std::nearbyint(value);
    // Checked before the cast, because converting NaN or a negative number to an index would be
    // undefined. Rounding comes first, so 33.4 is still accepted as 33.
    if (!(r >= 0.0f && r <= 33.0f))
        return "Invalid";
    return stompBoxTypeNames()[static_cast<std::size_t>(r)];
}

// An omitted floatFunc stays empty, as it does for the three builders below, so test it before
// calling: an empty std::function throws.
ParamDescription makeParamDescription(std::uint8_t kind, std::function<std::string(float, int)> strFunc, float min,
                                      float max, float defaultValue, float step, const std::string& name,
                                      const std::string& id, bool automatable,
                                      std::function<float(std::string)> floatFunc)
{
    ParamDescription d;
    d.kind = kind;
    d.strFunc = std::move(strFunc);
    d.floatFunc = std::move(floatFunc);
    d.min = min;
    d.max = max;
    d.defaultValue = defaultValue;
    d.step = step;
    d.name = name;
    d.id = id;
    d.automatable = automatable;
    return d;
}

ParamDescription knobParam(const std::string& name, const std::string& id, float defaultValue)
{
    return makeParamDescription(0, floatStrFunc, 0.0f, 1.0f, defaultValue, 0.0f, name, id, true);
}

ParamDescription switchParam(const std::string& name, const std::string& id, float defaultValue, float step)
{
    return makeParamDescription(1, offOnStrFunc, 0.0f, 1.0f, defaultValue, step, name, id, true);
}

ParamDescription toneKnobParam(const std::string& name, const std::string& id)
{
    return makeParamDescription(0, floatStrFunc, -1.0f, 1.0f, 0.0f, 0.01f, name, id, true);
}

} // namespace plumo::juce_plugin_template

namespace plumo::quillon_plugin {

std::string masterLevelStrFunc(float value, int)
{
    float a = std::nearbyint(value);
    // Also sends NaN to 1, the bottom of the range.
    if (!(a >= 2.0f))
        a = 1.0f;
    if (a > 127.0f)
        a = 127.0f;
    // Maps 1 to -24.0, 64 to 0.0 and 127 to 24.0, about 0.38 dB a step.
    const float db = (a - 64.0f) * 24.0f / 63.0f;
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    out.precision(1);
    out << db;
    return out.str();
}

// Inverse of masterLevelStrFunc: 80 prints as 6.1, and 6.1 gives 80.01, which rounds back to 80.
// Text without a leading number counts as 0 dB and returns 64.
float masterLevelFloatFunc(std::string text)
{
    // The longest prefix that reads as a decimal number, in the C locale.
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double parsed = 0.0;
    if (!(in >> parsed))
        parsed = 0.0;
    const float v = static_cast<float>(parsed);
    return std::nearbyint(v * 63.0f / 24.0f + 64.0f);
}

} // namespace plumo::quillon_plugin
