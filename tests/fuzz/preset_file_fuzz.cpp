// A preset file's bytes (plain or zlib) as the library scan and a load read
// them; one the processor takes leaves every value finite and in range.
#include "FuzzSupport.h"

using plumo::juce_plugin_template::ProgramFile;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& p = plumo::fuzz::processor();
    const auto file = ProgramFile::readFromBytes(data, size, nullptr);
    if (file == nullptr || !p.checkProgram(*file))
        return 0;
    p.setProgram(*file);
    plumo::fuzz::requireSaneValues(p);
    return 0;
}
