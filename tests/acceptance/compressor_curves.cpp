// Static curves of the three compressor pedals: a steady input whose every
// frame has the same magnitude (alternating sign) is held until the gain
// computer has settled; the meter value (mean gain reduction in dB) is then
// printed per lane. Lane 1 runs 6 dB below lane 0.
//
// Output lines: <pedal> <knob values...> <lane-0 level dB> <meter lane 0> <meter lane 1>

#include "PedalRig.h"
#include "pedals/hvn_compressor/HVNCompressor.h"
#include "pedals/hvn_compressor_deluxe/HVNCompressorDeluxe.h"
#include "pedals/wn260/WN260.h"

#include <cmath>
#include <cstdio>
#include <vector>

using namespace plumo;
using acceptance::PedalRig;

namespace {

constexpr float kRate = 96000.0f;
constexpr unsigned kBlock = 512;

template <typename Model>
void measure(const char* name, unsigned type, std::initializer_list<std::pair<unsigned, float>> knobs,
             const std::vector<double>& levelsDb)
{
    for (double levelDb : levelsDb)
    {
        PedalRig<Model> rig(type);
        rig.activate(knobs, kRate, kBlock);
        const float a0 = static_cast<float>(std::pow(10.0, levelDb / 20.0));
        const float a1 = static_cast<float>(std::pow(10.0, (levelDb - 6.0) / 20.0));
        FrameBuffer in(kBlock), out(kBlock);
        long frame = 0;
        for (int block = 0; block < 96000 / int(kBlock); ++block)
        {
            for (unsigned i = 0; i < kBlock; ++i, ++frame)
            {
                const float sign = (frame & 1) ? -1.0f : 1.0f;
                in[i] = float32x2_k(sign * a0, sign * a1);
            }
            rig.model.Process(in.data(), in.data(), out.data(), kBlock, 2);
        }
        std::printf("%s", name);
        for (const auto& k : knobs)
            std::printf(" %.9g", k.second);
        std::printf(" %.6f %.9g %.9g\n", levelDb, rig.model.GetStatus(0), rig.model.GetStatus(1));
    }
}

} // namespace

int main()
{
    std::vector<double> levels;
    for (double l = -60.0; l <= 0.0; l += 0.5)
        levels.push_back(l);

    // Knob order in the printed line follows the list given here.
    measure<WN260>("WN260", StompBoxConst::kWN260, { { 0, 0.5f }, { 1, 0.5f }, { 2, 1.0f } }, levels);
    measure<WN260>("WN260", StompBoxConst::kWN260, { { 0, 0.0f }, { 1, 0.5f }, { 2, 1.0f } }, levels);
    measure<WN260>("WN260", StompBoxConst::kWN260, { { 0, 1.0f }, { 1, 0.5f }, { 2, 1.0f } }, levels);
    // Threshold, Slope.
    measure<HVNCompressor>("HVNCompressor", StompBoxConst::kHVNCompressor, { { 1, 0.5f }, { 3, 0.0f } }, levels);
    measure<HVNCompressor>("HVNCompressor", StompBoxConst::kHVNCompressor, { { 1, 0.2f }, { 3, 0.5f } }, levels);
    measure<HVNCompressor>("HVNCompressor", StompBoxConst::kHVNCompressor, { { 1, 1.0f }, { 3, 1.0f } }, levels);
    // Threshold, Ratio.
    measure<HVNCompressorDeluxe>("HVNCompressorDeluxe", StompBoxConst::kHVNCompressorDeluxe,
                                 { { 0, 0.5f }, { 2, 0.0f } }, levels);
    measure<HVNCompressorDeluxe>("HVNCompressorDeluxe", StompBoxConst::kHVNCompressorDeluxe,
                                 { { 0, 0.0f }, { 2, 0.25f } }, levels);
    measure<HVNCompressorDeluxe>("HVNCompressorDeluxe", StompBoxConst::kHVNCompressorDeluxe,
                                 { { 0, 1.0f }, { 2, 1.0f } }, levels);
    return 0;
}
