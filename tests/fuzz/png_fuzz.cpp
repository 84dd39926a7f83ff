// Any bytes given to the skin picture decoder: it must return a picture of
// the size it reports, or refuse, and never crash or take unbounded memory.
#include "ui/foundation/PngDecoder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace plumo::juce_plugin_template;
    PngPixels pixels;
    std::string error;
    const bool ok = PngDecoder::decode(data, size, pixels, error);
    if (ok != error.empty())
        std::abort();
    if (ok && pixels.bgra.size() != static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height) * 4)
        std::abort();
    return 0;
}
