// Runs one of the recurrent circuit networks over a file of float32 samples:
//   acc_networks <scorra|grindel|wn380> <conditioning> <in.f32> <out.f32> <segment>
// The input holds whole segments of <segment> frames; the network is cleared
// before each. The conditioning value is the Saturation value (scorra) or the
// limited Fuzz value (grindel); wn380 ignores it.
#include "networks/GrindelLRUBlocks.h"
#include "networks/ScorraLRUBlocks.h"
#include "networks/WN380LRUBlocks.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <xmmintrin.h>

int main(int argc, char** argv)
{
    if (argc != 6)
    {
        std::fprintf(stderr, "usage: %s <scorra|grindel|wn380> <conditioning> <in.f32> <out.f32> <segment>\n", argv[0]);
        return 2;
    }
    _mm_setcsr(_mm_getcsr() | 0x8040);
    const std::string model = argv[1];
    const float c = std::strtof(argv[2], nullptr);
    const long segment = std::strtol(argv[5], nullptr, 10);

    std::FILE* f = std::fopen(argv[3], "rb");
    if (!f || segment <= 0)
        return 1;
    std::vector<float> x;
    float v;
    while (std::fread(&v, sizeof v, 1, f) == 1)
        x.push_back(v);
    std::fclose(f);

    plumo::ScorraLRUBlocks scorra;
    plumo::GrindelLRUBlocks grindel;
    plumo::WN380LRUBlocks wn380;
    grindel.UpdateParameters(c);
    std::vector<float> y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        if (i % std::size_t(segment) == 0)
        {
            scorra.Clear();
            grindel.Clear();
            wn380.Clear();
        }
        if (model == "scorra")
            y[i] = scorra.Process(x[i], c);
        else if (model == "grindel")
            y[i] = grindel.Process(x[i]);
        else if (model == "wn380")
            y[i] = wn380.Process(x[i]);
        else
            return 2;
    }
    f = std::fopen(argv[4], "wb");
    if (!f || std::fwrite(y.data(), sizeof(float), y.size(), f) != y.size())
        return 1;
    std::fclose(f);
    return 0;
}
