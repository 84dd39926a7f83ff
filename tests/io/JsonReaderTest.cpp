/*
 * Checks the JSON reader on text held in memory, then the conversions that turn its values into
 * integers, finite numbers and versions. Tables drive most of the checks, with the row's text or
 * name in the trace. Numbers parsed by the reader are also passed straight on to
 * OutsideValues::integer, so both are tested on the same values.
 */
#include "io/JsonReader.h"
#include "io/OutsideValues.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>

using plumo::juce_plugin_template::JsonReader;
namespace OutsideValues = plumo::juce_plugin_template::OutsideValues;

namespace {

JsonReader::Result parse(const std::string& text) { return JsonReader::parse(text.data(), text.size()); }

} // namespace

TEST(JsonReader, RefusesHostileDocumentsQuicklyAndSaysWhy)
{
    // Builds {"k0":1,"k1":1,...} with 2000 different names, so a repeated name cannot be the
    // reason for the refusal.
    std::string manyMembers = "{";
    for (int i = 0; i < 2000; ++i)
        manyMembers += (i > 0 ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
    manyMembers += "}";

    // The second nesting row is well-formed: 40 brackets open and 40 close, so only a depth limit
    // refuses it. In the UTF-8 row, 0xC3 announces a second byte that 0x28 cannot be.
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        { "deep nesting", std::string(100000, '[') },
        { "deep nesting that is closed", std::string(40, '[') + std::string(40, ']') },
        { "number beyond the double range", "[1e999]" },
        { "negative number beyond the double range", "{\"index\": -1e400}" },
        { "invalid UTF-8", "[\"\xc3\x28\"]" },
        { "text after the value", "[] x" },
        { "empty", "" },
        { "empty member name", "{\"\": 1}" },
        { "too many members", manyMembers },
        { "comment", "[1 /* x */]" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto start = std::chrono::steady_clock::now();
        const auto result = parse(c.text);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.5);
        EXPECT_FALSE(result.ok);
        // A refusal must not hand over the part read before the error.
        EXPECT_TRUE(result.value.isVoid());
        EXPECT_TRUE(result.error.isNotEmpty());
    }
}

TEST(JsonReader, NumbersStayFiniteAndIntegersOnlyWhenTheyFit)
{
    // The text starts with a UTF-8 byte order mark, which the reader has to skip.
    const auto result = parse("\xef\xbb\xbf{\"a\": [0, -7, 2147483648, 9223372036854775807, 18446744073709551615,"
                              " 123456789012345678901234567890, 1e308, 0.25, true, null, \"x\\u00e9\"],"
                              " \"b\": {\"c\": {}}}");
    // Stops the test here on failure, since the next line dereferences the array.
    ASSERT_TRUE(result.ok) << result.error;
    const auto& a = *result.value["a"].getArray();
    EXPECT_TRUE(a[0].isInt());
    EXPECT_EQ(static_cast<int>(a[1]), -7);
    // 2147483648 is one more than a 32-bit int holds, so it has to arrive as a 64-bit integer.
    EXPECT_TRUE(a[2].isInt64());
    EXPECT_EQ(static_cast<juce::int64>(a[3]), std::numeric_limits<juce::int64>::max());
    // 18446744073709551615 is too large for a signed 64-bit integer; it becomes a double instead
    // of wrapping to -1.
    EXPECT_TRUE(a[4].isDouble());
    EXPECT_TRUE(a[5].isDouble());
    EXPECT_EQ(a[10].toString(), juce::String::fromUTF8("x\xc3\xa9"));
    EXPECT_TRUE(result.value["b"]["c"].isObject());

    // What the readers make of them as integers in a range.
    const struct
    {
        juce::var value;
        // Expected result for the range 0 to 127. The double 127.0 is whole and fits, 0.25 is not
        // whole, and -7 is below the range. Text may have spaces around the number but nothing
        // else after it.
        std::optional<int> asSlot;
    } cases[] = {
        { a[0], 0 },        { a[1], std::nullopt }, { a[2], std::nullopt }, { a[3], std::nullopt },
        { a[5], std::nullopt }, { a[6], std::nullopt }, { a[7], std::nullopt }, { juce::var(127.0), 127 },
        { juce::var("12"), 12 }, { juce::var(" 12 "), 12 }, { juce::var("12x"), std::nullopt },
        { juce::var("99999999999999999999"), std::nullopt }, { juce::var(), std::nullopt },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value.toString());
        // Compares optionals, so a refused value cannot pass as a 0.
        EXPECT_EQ(OutsideValues::integer(c.value, 0, 127), c.asSlot);
    }
}

TEST(OutsideValues, OnlyFiniteNumbersInStrictNotation)
{
    const struct
    {
        const char* text;
        // An empty pair of braces in the table means no number: the text must be refused, not read
        // up to its first bad character.
        std::optional<double> number;
    } cases[] = {
        { "0.5", 0.5 },   { " -2 ", -2.0 },  { "1e-05", 1e-05 }, { "+3", 3.0 },        { "64.0", 64.0 },
        { "nan", {} },    { "NaN", {} },     { "inf", {} },      { "-infinity", {} },  { "1e999", {} },
        { "0x10", {} },   { "1.5abc", {} },  { "", {} },         { "1,5", {} },        { "--1", {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(OutsideValues::finiteNumber(juce::var(c.text)), c.number);
    }
    // These two are already doubles, so no text parsing stands between them and the finite test.
    EXPECT_EQ(OutsideValues::finiteNumber(juce::var(std::numeric_limits<double>::quiet_NaN())), std::nullopt);
    EXPECT_EQ(OutsideValues::finiteNumber(juce::var(std::numeric_limits<double>::infinity())), std::nullopt);

    // Versions: missing or letters only read 0 as they always have; a number
    // too long for an integer is no version at all.
    EXPECT_EQ(OutsideValues::version(juce::var()), 0);
    EXPECT_EQ(OutsideValues::version(juce::var("abc")), 0);
    EXPECT_EQ(OutsideValues::version(juce::var("1")), 1);
    // Only requires that the result is not 0, the answer for a missing version; which other value
    // comes back is left open.
    EXPECT_NE(OutsideValues::version(juce::var("99999999999999999999")), 0);
    EXPECT_NE(OutsideValues::version(juce::var("0x0")), 0);
}
