// The saved state block as the application hands it back at start; every
// value it reaches is finite and in range afterwards.
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    auto& p = plumo::fuzz::processor();
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return 0;
    p.setStateInformation(data, static_cast<int>(size));
    plumo::fuzz::requireSaneValues(p);
    return 0;
}
