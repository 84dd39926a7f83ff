/*
 * Turns a parameter description into a JUCE choice, int or float parameter. A step of exactly 1
 * with max above min counts as integer; kind 1 with a text function then makes it a list, and
 * otherwise it becomes an int. Everything else becomes a float. The text callbacks run long after
 * the conversion, so they hold their own copy of the description instead of a reference to the
 * caller's.
 */
#include "ParamDescConversion.h"

#include <cmath>

namespace plumo::quillon_plugin {

namespace {

// The length passed is in bytes, not characters, so names outside ASCII convert whole.
juce::String toJuce(const std::string& s) { return juce::String::fromUTF8(s.c_str(), static_cast<int>(s.size())); }
std::string toStd(const juce::String& s) { return s.toStdString(); }

} // namespace

std::unique_ptr<juce::RangedAudioParameter>
convertParamDescToJuceAudioParameter(const juce_plugin_template::ParamDescription& description, bool automatable)
{
    using juce_plugin_template::ParamDescription;
    // The 1 is JUCE's version hint, the same for every parameter made here.
    const juce::ParameterID id(toJuce(description.id), 1);
    const juce::String name = toJuce(description.name);
    const auto base = juce::AudioProcessorParameter::genericParameter;

    const bool integer = description.max > description.min && description.step == 1.0f;
    if (integer && description.kind == 1 && description.strFunc)
    {
        // Both ends count: a range of 0 to 3 gives 4 entries.
        const int count = static_cast<int>(std::trunc(description.max)) - static_cast<int>(std::trunc(description.min)) + 1;
        juce::StringArray entries;
        for (int i = 0; i < count; ++i)
            entries.add(toJuce(description.strFunc(static_cast<float>(i), 128)));
        // A choice parameter numbers its entries from 0, so the default is passed as its distance
        // from min.
        const int defaultIndex = static_cast<int>(std::trunc(description.defaultValue - description.min));
        // floatFunc is not used for a list; JUCE finds a typed text among the entries itself.
        return std::make_unique<juce::AudioParameterChoice>(
            id, name, entries, defaultIndex,
            juce::AudioParameterChoiceAttributes().withAutomatable(automatable).withCategory(base));
    }

    if (integer)
    {
        auto attributes = juce::AudioParameterIntAttributes().withAutomatable(automatable).withCategory(base);
        // Each with... call returns a new attributes object, hence the assignment back. Without a
        // function, JUCE's own text conversion stays in place.
        if (description.strFunc)
        {
            const ParamDescription copy = description;
            attributes = attributes.withStringFromValueFunction(
                [copy](int v, int maxLength) { return toJuce(copy.strFunc(static_cast<float>(v), maxLength)); });
        }
        if (description.floatFunc)
        {
            const ParamDescription copy = description;
            // Rounded because a plain cast would turn a text read as 6.9999 into 6 instead of 7.
            attributes = attributes.withValueFromStringFunction([copy](const juce::String& text) {
                // Halves away from zero.
                return static_cast<int>(std::round(copy.floatFunc(toStd(text))));
            });
        }
        return std::make_unique<juce::AudioParameterInt>(id, name, static_cast<int>(std::trunc(description.min)),
                                                         static_cast<int>(std::trunc(description.max)),
                                                         static_cast<int>(std::trunc(description.defaultValue)),
                                                         attributes);
    }

    auto attributes = juce::AudioParameterFloatAttributes().withAutomatable(automatable).withCategory(base);
    if (description.strFunc)
    {
        const ParamDescription copy = description;
        attributes = attributes.withStringFromValueFunction(
            [copy](float v, int maxLength) { return toJuce(copy.strFunc(v, maxLength)); });
    }
    if (description.floatFunc)
    {
        const ParamDescription copy = description;
        attributes = attributes.withValueFromStringFunction(
            [copy](const juce::String& text) { return copy.floatFunc(toStd(text)); });
    }
    // Skew 1 keeps the mapping linear; a step of 0 leaves values unsnapped.
    return std::make_unique<juce::AudioParameterFloat>(
        id, name, juce::NormalisableRange<float>(description.min, description.max, description.step, 1.0f, false),
        description.defaultValue, attributes);
}

} // namespace plumo::quillon_plugin
