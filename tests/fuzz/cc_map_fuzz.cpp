// A controller map file as "cc_map.xml" and "Load CC Map" read it: the table
// afterwards holds only learnable controllers, each parameter at most once.
#include "FuzzSupport.h"

#include <set>

using plumo::juce_plugin_template::MidiCCProcessor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& p = plumo::fuzz::processor();
    const auto xml = MidiCCProcessor::parseMap(data, size);
    if (xml == nullptr)
        return 0;
    auto& map = *p.midiCCProcessor;
    map.loadFromXml(*xml);
    std::set<int> seen;
    for (int c = 0; c < MidiCCProcessor::kNumControllers; ++c)
    {
        const int index = map.getAssignment(c);
        if (index < 0)
            continue;
        if (c >= MidiCCProcessor::kNumLearnable)
            plumo::fuzz::fail("a controller that cannot be learnt is assigned");
        if (!map.isValidProgramParameterIndex(index) || !seen.insert(index).second)
            plumo::fuzz::fail("an invalid or repeated parameter in the table");
    }
    return 0;
}
