// Renders what the phaser checks measure, as raw little-endian float32 files.
//   acc_orbisel bandpass <out>              impulse response of the input band-pass at 96 kHz
//   acc_orbisel tone <rate> <seconds> <out> left lane of the pedal fed a 1 kHz sine (peak 0.1)
//   acc_orbisel sweep <rate> <color> <peak> <seconds> <out>
//                                          input and left output, interleaved, of the pedal fed a
//                                          sweep from 40 Hz to 8 kHz
#include "blocks/AlignedAllocator.h"
#include "pedals/orbisel/Orbisel.h"
#include "pedals/orbisel/OrbiselBandPass.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace plumo;

// Runs one of three renders picked by the first argument, each accepted only with its exact
// argument count; anything else prints the usage and returns 2. The band-pass mode drives the
// filter by itself, while the tone and sweep modes drive a whole pedal in blocks of 256 frames.
// Samples are gathered in memory and written once at the end through writeFile, which also checks
// fclose because buffered data may reach the file only then.
static bool writeFile(const char* path, const std::vector<float>& v)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(v.data(), sizeof(float), v.size(), f) == v.size();
    return std::fclose(f) == 0 && ok;
}

int main(int argc, char** argv)
{
    constexpr float fs = 96000.0f;
    if (argc == 3 && std::strcmp(argv[1], "bandpass") == 0)
    {
        OrbiselSpace::BandPass bp;
        bp.Design(fs);
        std::vector<float> h(1 << 18);
        // One call per sample: the impulse enters lane 0 at index 0, lane 1 stays at zero, and
        // only lane 0 is kept.
        for (std::size_t i = 0; i < h.size(); ++i)
            h[i] = bp.Process(float32x2_k(i == 0 ? 1.0f : 0.0f, 0.0f))[0];
        return writeFile(argv[2], h) ? 0 : 1;
    }
    if (argc == 5 && std::strcmp(argv[1], "tone") == 0)
    {
        float params[2] = { 0.5f, 0.5f };
        Orbisel pedal(params);
        constexpr unsigned block = 256;
        pedal.PrepareToPlay(fs, block);
        pedal.SetParameter(0, static_cast<float>(std::atof(argv[2])));
        pedal.SetParameter(1, 0.5f);
        // Clearing comes after the sample rate and both knobs are set, the same order the octave
        // renders use to activate a model.
        pedal.MemoryClear();
        // Text that is not a number makes atof return 0, so the loop is skipped and an empty file
        // is written.
        const auto total = static_cast<std::size_t>(std::atof(argv[3]) * fs);
        std::vector<float> y;
        y.reserve(total);
        FrameBuffer in(block), out(block);
        const double w = 2.0 * 3.14159265358979323846 * 1000.0 / fs;
        for (std::size_t done = 0; done < total; done += block)
        {
            // The phase comes from the absolute frame, done + i, so the sine runs on unbroken from
            // block to block; at 1 kHz a cycle takes 96 frames.
            for (unsigned i = 0; i < block; ++i)
                in[i] = float32x2_k(static_cast<float>(0.1 * std::sin(w * double(done + i))));
            pedal.Process(in.data(), in.data(), out.data(), block, 2);
            // Process always gets a full block, and the surplus is dropped here: for a total of
            // 1000, the fourth block starts at 768 and gives 232 frames.
            for (unsigned i = 0; i < block && done + i < total; ++i)
                y.push_back(out[i][0]);
        }
        return writeFile(argv[4], y) ? 0 : 1;
    }
    if (argc == 7 && std::strcmp(argv[1], "sweep") == 0)
    {
        float params[2] = { 0.5f, 0.5f };
        Orbisel pedal(params);
        constexpr unsigned block = 256;
        pedal.PrepareToPlay(fs, block);
        pedal.SetParameter(0, static_cast<float>(std::atof(argv[2])));
        pedal.SetParameter(1, static_cast<float>(std::atof(argv[3])));
        pedal.MemoryClear();
        const double peak = std::atof(argv[4]);
        const double seconds = std::atof(argv[5]);
        const auto total = static_cast<std::size_t>(seconds * fs);
        std::vector<float> v;
        v.reserve(2 * total);
        FrameBuffer in(block), out(block);
        // Exponential sweep: the phase of a tone rising from 40 Hz to 8 kHz.
        const double k = std::log(8000.0 / 40.0) / seconds;
        for (std::size_t done = 0; done < total; done += block)
        {
            for (unsigned i = 0; i < block; ++i)
            {
                const double t = double(done + i) / fs;
                // This is the integral of the frequency 40·exp(k·t), with the -1 making the phase
                // start at zero. Over 10 seconds k is about 0.53, so the tone passes 566 Hz at 5
                // seconds and reaches 8 kHz at the end.
                const double phase = 2.0 * 3.14159265358979323846 * 40.0 * (std::exp(k * t) - 1.0) / k;
                in[i] = float32x2_k(static_cast<float>(peak * std::sin(phase)));
            }
            pedal.Process(in.data(), in.data(), out.data(), block, 2);
            for (unsigned i = 0; i < block && done + i < total; ++i)
            {
                // Input and output of the same frame are stored side by side, hence the reserve of
                // twice the total.
                v.push_back(in[i][0]);
                v.push_back(out[i][0]);
            }
        }
        return writeFile(argv[6], v) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: acc_orbisel bandpass <out> | tone <rate> <seconds> <out>"
                         " | sweep <rate> <color> <peak> <seconds> <out>\n");
    return 2;
}
