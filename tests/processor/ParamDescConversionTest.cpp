/*
 * Checks how a ParamDescription becomes a JUCE audio parameter: first which class, range and
 * default the converter picks, then which texts the result shows and accepts. The descriptions
 * come from make() and the results are examined through the JUCE interface. Values cross that
 * interface normalised to 0..1, so the text checks convert through the parameter's own range
 * before they compare plain values.
 */
#include "processor/ParamDescConversion.h"

#include "host/Preamp.h"

#include <gtest/gtest.h>

using namespace plumo;
using juce_plugin_template::ParamDescription;
using quillon_plugin::convertParamDescToJuceAudioParameter;

namespace {

// Both text functions default to empty, which stands for a description without texts or without a
// parser. The name and id are fixed because the checks below compare against them.
ParamDescription make(std::uint8_t kind, float min, float max, float def, float step,
                      std::function<std::string(float, int)> strFunc = {},
                      std::function<float(std::string)> floatFunc = {})
{
    ParamDescription d;
    d.kind = kind;
    d.min = min;
    d.max = max;
    d.defaultValue = def;
    d.step = step;
    d.strFunc = std::move(strFunc);
    d.floatFunc = std::move(floatFunc);
    d.name = "Name";
    d.id = "Some_Id";
    return d;
}

} // namespace

TEST(ParamDescConversion, ChoosesClassRangeAndDefault)
{
    struct Case
    {
        const char* what;
        ParamDescription d;
        enum { Choice, Int, Float } cls;
        // Float cases leave these at 0, since the switch below checks just the class for them.
        int lo, hi, def; // for lists: entries and default index
    };
    // A list with texts and step 1 becomes a choice, so 0..14 gives 15 entries. Without texts it
    // falls back to an integer, and a step of 0.5 makes it a float even with texts. Integer bounds
    // and default lose their fraction instead of being rounded: 2.7, 5.2 and 3.9 become 2, 5 and
    // 3.
    const Case cases[] = {
        { "amp type list", make(1, 0, 14, 0, 1, ampTypeString), Case::Choice, 0, 15, 0 },
        { "on/off list", make(1, 0, 1, 1, 1, juce_plugin_template::offOnStrFunc), Case::Choice, 0, 2, 1 },
        { "list without text", make(1, 0, 5, 2, 1), Case::Int, 0, 5, 2 },
        { "list with fractional step", make(1, 0, 1, 0, 0.5f, juce_plugin_template::offOnStrFunc), Case::Float, 0, 0, 0 },
        { "input level", make(0, 0, 127, 64, 1, quillon_plugin::masterLevelStrFunc, quillon_plugin::masterLevelFloatFunc),
          Case::Int, 0, 127, 64 },
        { "truncated range", make(0, 2.7f, 5.2f, 3.9f, 1), Case::Int, 2, 5, 3 },
        { "tuner on", make(0, 0, 1, 0, 0, juce_plugin_template::floatStrFunc), Case::Float, 0, 0, 0 },
    };
    for (const auto& c : cases)
    {
        auto p = convertParamDescToJuceAudioParameter(c.d, true);
        ASSERT_NE(p, nullptr) << c.what;
        EXPECT_EQ(p->getParameterID(), "Some_Id") << c.what;
        EXPECT_EQ(p->getVersionHint(), 1) << c.what;
        EXPECT_EQ(p->getName(100), "Name") << c.what;
        EXPECT_TRUE(p->isAutomatable()) << c.what;
        EXPECT_FALSE(p->isMetaParameter()) << c.what;
        switch (c.cls)
        {
        case Case::Choice:
        {
            auto* choice = dynamic_cast<juce::AudioParameterChoice*>(p.get());
            ASSERT_NE(choice, nullptr) << c.what;
            EXPECT_EQ(choice->choices.size(), c.hi) << c.what;
            EXPECT_EQ(choice->getIndex(), c.def) << c.what;
            break;
        }
        case Case::Int:
        {
            auto* integer = dynamic_cast<juce::AudioParameterInt*>(p.get());
            ASSERT_NE(integer, nullptr) << c.what;
            EXPECT_EQ(integer->getRange().getStart(), c.lo) << c.what;
            EXPECT_EQ(integer->getRange().getEnd(), c.hi) << c.what;
            EXPECT_EQ(integer->get(), c.def) << c.what;
            break;
        }
        case Case::Float:
            EXPECT_NE(dynamic_cast<juce::AudioParameterFloat*>(p.get()), nullptr) << c.what;
            break;
        }
    }
    EXPECT_FALSE(convertParamDescToJuceAudioParameter(make(0, 0, 1, 0, 0), false)->isAutomatable());
}

TEST(ParamDescConversion, TextsComeFromTheDescription)
{
    auto type = convertParamDescToJuceAudioParameter(make(1, 0, 14, 0, 1, ampTypeString), true);
    auto* choice = dynamic_cast<juce::AudioParameterChoice*>(type.get());
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->choices[0], "Ravelin");
    EXPECT_EQ(choice->choices[14], "Reserved12");
    // With 15 entries the normalised value is index / 14, so multiplying by 14 gives back index 2.
    EXPECT_FLOAT_EQ(type->getValueForText("WN380") * 14.0f, 2.0f);

    auto level = convertParamDescToJuceAudioParameter(
        make(0, 0, 127, 64, 1, quillon_plugin::masterLevelStrFunc, quillon_plugin::masterLevelFloatFunc), false);
    const auto& range = level->getNormalisableRange();
    EXPECT_EQ(level->getText(range.convertTo0to1(127.0f), 20), "24.0");
    EXPECT_EQ(level->getText(range.convertTo0to1(64.0f), 20), "0.0");
    // Typed texts go through the description's parser, rounded half away from zero.
    struct TextCase { const char* text; float plain; };
    // The scale spreads 24 dB over 63 steps from 64: "6" is 64 + 6 * 63 / 24 = 79.75, rounded to
    // 80, and "-24" is 64 - 63 = 1. Text that is no number ends at 64, the same as 0 dB.
    const TextCase typed[] = { { "6", 80.0f }, { "0", 64.0f }, { "-24", 1.0f }, { "abc", 64.0f } };
    for (const auto& t : typed)
        EXPECT_FLOAT_EQ(range.convertFrom0to1(level->getValueForText(t.text)), t.plain) << t.text;

    auto intensity = convertParamDescToJuceAudioParameter(make(0, 0, 1, 0, 0, juce_plugin_template::floatStrFunc), true);
    EXPECT_EQ(intensity->getText(0.5f, 10), "0.50");
    EXPECT_NEAR(intensity->getValueForText("0.25"), 0.25f, 1e-6f); // framework parsing

    // Rounding of typed integers: halves away from zero.
    auto halves = convertParamDescToJuceAudioParameter(
        make(0, -10, 10, 0, 1, {}, [](std::string s) { return std::stof(s); }), false);
    const auto& hr = halves->getNormalisableRange();
    // Ties tell the rounding rules apart: rounding to even would give 2 and -2, and floor(x + 0.5)
    // would give -2 for the negative one.
    EXPECT_FLOAT_EQ(hr.convertFrom0to1(halves->getValueForText("2.5")), 3.0f);
    EXPECT_FLOAT_EQ(hr.convertFrom0to1(halves->getValueForText("-2.5")), -3.0f);
}
