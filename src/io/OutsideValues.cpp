/*
 * Turns juce text and var values into plain numbers, or into nothing when they do not qualify.
 * Both finiteNumber forms and integer trim text and pass it to one of two from_chars parsers,
 * which ignore the locale and must consume the whole string. version builds on integer and folds
 * its failures into -1.
 */
#include "io/OutsideValues.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace plumo::juce_plugin_template::OutsideValues {

namespace {

// The text without surrounding white space, as UTF-8 bytes.
std::string trimmed(const juce::String& text) { return text.trim().toStdString(); }

std::optional<double> parseDouble(const std::string& s)
{
    if (s.empty())
        return std::nullopt;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    // from_chars takes no leading plus sign, so one is stepped over; a lone "+" then leaves
    // nothing to parse and is refused.
    if (*first == '+')
        ++first;
    // Only digits, signs, points and exponents: no "nan", "inf" or hex.
    for (const char* p = first; p != last; ++p)
        if (!((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.' || *p == 'e' || *p == 'E'))
            return std::nullopt;
    double x = 0.0;
    const auto [end, error] = std::from_chars(first, last, x, std::chars_format::general);
    // from_chars stops without an error at the first character it cannot use, so "1.2.3" yields
    // 1.2 and only the end check refuses it.
    if (error != std::errc() || end != last || !std::isfinite(x))
        return std::nullopt;
    return x;
}

std::optional<long long> parseInteger(const std::string& s)
{
    if (s.empty())
        return std::nullopt;
    const char* first = s.data();
    const char* last = s.data() + s.size();
    if (*first == '+')
        ++first;
    long long n = 0;
    const auto [end, error] = std::from_chars(first, last, n, 10);
    if (error != std::errc() || end != last)
        return std::nullopt;
    return n;
}

} // namespace

std::optional<double> finiteNumber(const juce::String& text) { return parseDouble(trimmed(text)); }

std::optional<double> finiteNumber(const juce::var& value)
{
    if (value.isInt() || value.isInt64() || value.isBool())
        return static_cast<double>(static_cast<juce::int64>(value));
    if (value.isDouble())
    {
        const auto x = static_cast<double>(value);
        return std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
    }
    if (value.isString())
        return finiteNumber(value.toString());
    return std::nullopt;
}

std::optional<int> integer(const juce::var& value, int lowest, int highest)
{
    std::optional<long long> n;
    if (value.isInt() || value.isInt64() || value.isBool())
        n = static_cast<juce::int64>(value);
    else if (value.isDouble())
    {
        const auto x = static_cast<double>(value);
        // Below 9.0e15, just under 2^53, a double holds whole numbers exactly and the cast cannot
        // overflow. 3.0 gives 3 and 2.5 nothing, while the text "3.0" is refused because
        // parseInteger stops at the point.
        if (std::isfinite(x) && x == std::floor(x) && std::abs(x) < 9.0e15)
            n = static_cast<long long>(x);
    }
    else if (value.isString())
        n = parseInteger(trimmed(value.toString()));

    if (!n || *n < lowest || *n > highest)
        return std::nullopt;
    return static_cast<int>(*n);
}

int version(const juce::var& value)
{
    // "beta" reads 0, but "v2" holds a digit, so it goes on to integer, fails there and reads -1.
    if (value.isVoid() || (value.isString() && !value.toString().containsAnyOf("0123456789")))
        return 0;
    return integer(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()).value_or(-1);
}

} // namespace plumo::juce_plugin_template::OutsideValues
