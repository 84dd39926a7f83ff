// Feeds a mono 96 kHz signal to the tuner and writes what it reads.
//   acc_tuner <internal block N> <feed block> <in.f32> <out.f32>
// in: raw little-endian float32 samples; out: one float32 per fed block, the
// tuner's frequency in hertz after that block (0 = no pitch).
#include "tuner/Tuner.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 5)
    {
        std::fprintf(stderr, "usage: acc_tuner <N> <feed block> <in.f32> <out.f32>\n");
        return 2;
    }
    const unsigned N = static_cast<unsigned>(std::atoi(argv[1]));
    const unsigned block = static_cast<unsigned>(std::atoi(argv[2]));
    FILE* in = std::fopen(argv[3], "rb");
    if (!in)
        return 1;
    std::vector<float> x;
    float buf[4096];
    for (std::size_t got; (got = std::fread(buf, sizeof(float), 4096, in)) > 0;)
        x.insert(x.end(), buf, buf + got);
    std::fclose(in);

    plumo::Tuner tuner;
    tuner.Prepare(96000.0f, N);
    tuner.Reset();
    tuner.SetEnabled(true);
    std::vector<float> readings;
    for (std::size_t done = 0; done < x.size(); done += block)
    {
        const auto n = static_cast<unsigned>(std::min<std::size_t>(block, x.size() - done));
        tuner.Feed(x.data() + done, n);
        readings.push_back(tuner.getTunerFrequency());
    }
    FILE* out = std::fopen(argv[4], "wb");
    if (!out)
        return 1;
    const bool ok = std::fwrite(readings.data(), sizeof(float), readings.size(), out) == readings.size();
    return std::fclose(out) == 0 && ok ? 0 : 1;
}
