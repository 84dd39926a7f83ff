// Any bytes given to the impulse-response reader: it must return, with at
// most the frames asked for, and never crash, hang or grow without bound.
#include "processor/ImpulseResponseReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using plumo::juce_plugin_template::ImpulseResponseReader;
    const auto result = ImpulseResponseReader::readMemory(data, size);
    if (result.samples.size() > static_cast<std::size_t>(ImpulseResponseReader::kMaxFrames))
        std::abort();
    if (result.ok() == result.samples.empty())
        std::abort();
    return 0;
}
