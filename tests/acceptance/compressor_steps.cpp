// Attack and release of the three compressor pedals on rendered level steps.
// Each pedal is prepared with a block of one frame, so that its meter value
// (the mean gain reduction over one block) is the gain reduction of every
// frame. The input (every frame the same magnitude, alternating sign) sits at
// -60 dB for 0.5 s, steps to 0 dB for 2 s and back to -60 dB for 4 s.
//
// Writes <folder>/steps_<case>.f32 (the per-frame gain reduction in dB of
// lane 0) and prints one line per case: <case> <pedal> <knob values...>

#include "PedalRig.h"
#include "pedals/hvn_compressor/HVNCompressor.h"
#include "pedals/hvn_compressor_deluxe/HVNCompressorDeluxe.h"
#include "pedals/wn260/WN260.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace plumo;
using acceptance::PedalRig;

namespace {

constexpr float kRate = 96000.0f;

template <typename Model>
void render(const std::string& folder, const char* caseName, const char* pedal, unsigned type,
            std::initializer_list<std::pair<unsigned, float>> knobs)
{
    PedalRig<Model> rig(type);
    rig.activate(knobs, kRate, 1);
    const long low = 48000, high = 192000, tail = 384000;
    std::vector<float> reduction;
    reduction.reserve(low + high + tail);
    float32x2_k in, out;
    const float quiet = 0.001f;
    for (long frame = 0; frame < low + high + tail; ++frame)
    {
        const float a = (frame >= low && frame < low + high) ? 1.0f : quiet;
        in = float32x2_k((frame & 1) ? -a : a);
        rig.model.Process(&in, &in, &out, 1, 2);
        reduction.push_back(rig.model.GetStatus(0));
    }
    const std::string path = folder + "/steps_" + caseName + ".f32";
    if (FILE* f = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(reduction.data(), sizeof(float), reduction.size(), f);
        std::fclose(f);
    }
    std::printf("%s %s", caseName, pedal);
    for (const auto& k : knobs)
        std::printf(" %u=%.9g", k.first, k.second);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : ".";
    render<WN260>(folder, "wn260", "WN260", StompBoxConst::kWN260, { { 0, 0.5f } });
    render<HVNCompressor>(folder, "hvn_attack0", "HVNCompressor", StompBoxConst::kHVNCompressor,
                          { { 1, 0.5f }, { 2, 0.0f }, { 3, 1.0f } });
    render<HVNCompressor>(folder, "hvn_attack1", "HVNCompressor", StompBoxConst::kHVNCompressor,
                          { { 1, 0.5f }, { 2, 1.0f }, { 3, 1.0f } });
    render<HVNCompressorDeluxe>(folder, "dlx_fast", "HVNCompressorDeluxe", StompBoxConst::kHVNCompressorDeluxe,
                                { { 0, 0.5f }, { 1, 0.0f }, { 2, 1.0f }, { 3, 0.0f } });
    render<HVNCompressorDeluxe>(folder, "dlx_slow", "HVNCompressorDeluxe", StompBoxConst::kHVNCompressorDeluxe,
                                { { 0, 0.5f }, { 1, 1.0f }, { 2, 1.0f }, { 3, 1.0f } });
    render<HVNCompressorDeluxe>(folder, "dlx_default", "HVNCompressorDeluxe", StompBoxConst::kHVNCompressorDeluxe,
                                { { 0, 0.5f }, { 1, 0.1f }, { 2, 0.5f }, { 3, 0.3f } });
    return 0;
}
