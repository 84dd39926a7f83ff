// Impulse responses of the deluxe compressor with Blend 0 (the raw input
// only, so no gain reduction applies), Output 0.5, for several Low/High
// settings. Two blocks of silence first let the mix and tone values glide to
// their targets. Writes <folder>/deluxe_tone_<low>_<high>.f64 (65536 frames)
// and prints "<low> <high>" per response.

#include "PedalRig.h"
#include "pedals/hvn_compressor_deluxe/HVNCompressorDeluxe.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace plumo;
using acceptance::PedalRig;

int main(int argc, char** argv)
{
    const std::string folder = argc > 1 ? argv[1] : ".";
    const float settings[][2] = { { 0.0f, 0.0f }, { 1.0f, 0.0f }, { 0.0f, 1.0f }, { 0.5f, 0.5f }, { 1.0f, 1.0f } };
    constexpr unsigned kBlock = 1024;
    for (const auto& s : settings)
    {
        PedalRig<HVNCompressorDeluxe> rig(StompBoxConst::kHVNCompressorDeluxe);
        rig.activate({ { 4, 0.0f }, { 5, s[0] }, { 6, s[1] }, { 7, 0.5f } }, 96000.0f, kBlock);
        FrameBuffer in(kBlock), out(kBlock);
        for (int b = 0; b < 2; ++b)
            rig.model.Process(in.data(), in.data(), out.data(), kBlock, 2);
        std::vector<double> response;
        for (unsigned b = 0; b < 64; ++b)
        {
            for (unsigned i = 0; i < kBlock; ++i)
                in[i] = float32x2_k(b == 0 && i == 0 ? 1.0f : 0.0f);
            rig.model.Process(in.data(), in.data(), out.data(), kBlock, 2);
            for (unsigned i = 0; i < kBlock; ++i)
                response.push_back(out[i][0]);
        }
        char name[64];
        std::snprintf(name, sizeof name, "/deluxe_tone_%g_%g.f64", s[0], s[1]);
        if (FILE* f = std::fopen((folder + name).c_str(), "wb"))
        {
            std::fwrite(response.data(), sizeof(double), response.size(), f);
            std::fclose(f);
        }
        std::printf("%g %g\n", s[0], s[1]);
    }
    return 0;
}
