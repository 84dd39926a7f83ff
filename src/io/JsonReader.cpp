/*
 * Turns JSON bytes into a juce::var tree. parse refuses oversized input, skips a byte-order mark
 * and hands the rest to nlohmann's event parser, which calls VarBuilder for each value, member
 * name and bracket. VarBuilder keeps the containers still open on a stack; a scalar goes straight
 * into the innermost one, and a container joins its parent when it closes. A handler that returns
 * false ends the parse, and the first reason recorded becomes the error.
 */
#include "io/JsonReader.h"

#include "presets/BoundedFileReader.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace plumo::juce_plugin_template {

namespace {

class VarBuilder
{
public:
    using number_integer_t = std::int64_t;
    using number_unsigned_t = std::uint64_t;
    using number_float_t = double;
    using string_t = std::string;
    using binary_t = nlohmann::json::binary_t;

    explicit VarBuilder(const JsonReader::Limits& l) : limits(l) {}

    bool null() { return put(juce::var()); }
    bool boolean(bool b) { return put(juce::var(b)); }

    // nlohmann reports negative literals here and the rest in number_unsigned. Both narrow to int
    // where the value fits, so -5 becomes an int var and -3000000000 an int64 one.
    bool number_integer(number_integer_t n)
    {
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return put(juce::var(static_cast<int>(n)));
        return put(juce::var(static_cast<juce::int64>(n)));
    }

    bool number_unsigned(number_unsigned_t n)
    {
        if (n <= static_cast<number_unsigned_t>(std::numeric_limits<int>::max()))
            return put(juce::var(static_cast<int>(n)));
        if (n <= static_cast<number_unsigned_t>(std::numeric_limits<std::int64_t>::max()))
            return put(juce::var(static_cast<juce::int64>(n)));
        // No signed type fits here, so 18446744073709551615 is stored rounded, as the double
        // 18446744073709551616.
        return put(juce::var(static_cast<double>(n)));
    }

    bool number_float(number_float_t x, const string_t&)
    {
        if (!std::isfinite(x))
            return fail("number out of range");
        return put(juce::var(x));
    }

    bool string(string_t& s) { return put(juce::var(juce::String::fromUTF8(s.data(), static_cast<int>(s.size())))); }

    bool binary(binary_t&) { return fail("binary values are not accepted"); }

    bool start_object(std::size_t)
    {
        if (!enter())
            return false;
        open.push_back({ juce::var(new juce::DynamicObject()), {}, 0 });
        return true;
    }

    bool key(string_t& k)
    {
        // attach makes a juce::Identifier from this name, and an Identifier must not be empty.
        if (k.empty())
            return fail("empty member name");
        auto& top = open.back();
        // A repeated name uses up the limit again, although its later value replaces the earlier
        // one in the object.
        if (++top.members > limits.maxMembersPerObject)
            return fail("too many members");
        top.key = juce::String::fromUTF8(k.data(), static_cast<int>(k.size()));
        return true;
    }

    bool end_object() { return leave(); }

    bool start_array(std::size_t)
    {
        if (!enter())
            return false;
        open.push_back({ juce::var(juce::Array<juce::var>()), {}, 0 });
        return true;
    }

    bool end_array() { return leave(); }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception& e)
    {
        return fail(juce::String(e.what()) + " (byte " + juce::String(static_cast<juce::int64>(position)) + ")");
    }

    bool fail(const juce::String& why)
    {
        if (error.isEmpty())
            error = why;
        return false;
    }

    juce::var takeResult() { return std::move(result); }
    const juce::String& getError() const { return error; }

private:
    // A container whose closing bracket is still to come. key is the latest member name, waiting
    // for its value; arrays leave key and members unused.
    struct Open
    {
        juce::var container;
        juce::String key;
        int members;
    };

    // Runs before the push, so with maxDepth 32 the 33rd nested container is refused. A container
    // counts as a value too: {"a":[1,2]} uses four, the object, the array and two numbers.
    bool enter()
    {
        if (static_cast<int>(open.size()) >= limits.maxDepth)
            return fail("nested too deeply");
        return count();
    }

    bool count()
    {
        if (++values > limits.maxValues)
            return fail("too many values");
        return true;
    }

    bool leave()
    {
        // Popped before attaching, because attach writes to open.back(), which must by then be the
        // parent.
        auto finished = std::move(open.back());
        open.pop_back();
        return attach(std::move(finished.container));
    }

    bool put(juce::var v) { return count() && attach(std::move(v)); }

    bool attach(juce::var v)
    {
        if (open.empty())
        {
            result = std::move(v);
            return true;
        }
        auto& top = open.back();
        if (auto* object = top.container.getDynamicObject())
            object->setProperty(juce::Identifier(top.key), std::move(v));
        else
            top.container.append(std::move(v));
        return true;
    }

    const JsonReader::Limits& limits;
    std::vector<Open> open;
    juce::var result;
    int values = 0;
    juce::String error;
};

} // namespace

JsonReader::Result JsonReader::parse(const void* data, size_t size, const Limits& limits)
{
    Result r;
    if (size > limits.maxBytes)
    {
        r.error = "the document is too large";
        return r;
    }
    auto* first = static_cast<const unsigned char*>(data);
    // Null data reads as an empty document, which the parser refuses.
    if (first == nullptr)
        size = 0;
    // A byte-order mark is not JSON, but editors write one.
    if (size >= 3 && first[0] == 0xef && first[1] == 0xbb && first[2] == 0xbf)
    {
        first += 3;
        size -= 3;
    }

    VarBuilder builder(limits);
    // Gives the parser a valid pointer pair, begin equal to end, even when there are no bytes.
    static const unsigned char empty = 0;
    const auto* begin = size > 0 ? first : &empty;
    const bool ok = nlohmann::json::sax_parse(begin, begin + size, &builder);
    if (!ok)
    {
        r.error = builder.getError().isNotEmpty() ? builder.getError() : juce::String("not JSON");
        return r;
    }
    // Reached only after the whole input has passed: for "1 2" the builder already holds 1 when
    // the second number is refused, and r.value stays void.
    r.ok = true;
    r.value = builder.takeResult();
    return r;
}

JsonReader::Result JsonReader::readFile(const juce::File& file, const Limits& limits)
{
    juce::MemoryBlock bytes;
    if (!BoundedFileReader::readBytes(file, limits.maxBytes, bytes))
    {
        Result r;
        r.error = "the file cannot be read";
        return r;
    }
    return parse(bytes.getData(), bytes.getSize(), limits);
}

} // namespace plumo::juce_plugin_template
