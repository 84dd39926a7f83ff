// The outside-JSON reader; a value it accepts, written by the framework's JSON
// writer (as the favourites lists are stored) and read again, is accepted.
#include "FuzzSupport.h"

#include "io/JsonReader.h"
#include "io/OutsideValues.h"

using plumo::juce_plugin_template::JsonReader;
namespace OutsideValues = plumo::juce_plugin_template::OutsideValues;

namespace {

// Every number a reader may turn into an integer goes through this.
void touchNumbers(const juce::var& v)
{
    if (auto* array = v.getArray())
        for (const auto& e : *array)
            touchNumbers(e);
    else if (auto* object = v.getDynamicObject())
        for (const auto& property : object->getProperties())
            touchNumbers(property.value);
    else
    {
        OutsideValues::integer(v, -1000, 1000);
        OutsideValues::finiteNumber(v);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto result = JsonReader::parse(data, size);
    if (!result.ok)
    {
        if (result.error.isEmpty())
            plumo::fuzz::fail("a refused document without a reason");
        return 0;
    }
    touchNumbers(result.value);
    if (!JsonReader::parse(juce::JSON::toString(result.value)).ok)
        plumo::fuzz::fail("a value written from an accepted one does not read back");
    return 0;
}
