// Renders what the chorus checks measure, as raw little-endian float32 files.
//   acc_swirlodon stageA|stageB|output|coupling <out>   impulse response of one filter at 96 kHz
//   acc_swirlodon mixer <ratio> dry|wet <out>           mixer output for a 1 kHz sine (peak 1) on one input
//   acc_swirlodon compander <peak> <out>                1 kHz sine through the compressor, then the expander:
//                                                       pairs (compressor output, expander output)
//   acc_swirlodon clock <speed> <width> <intensity> <seconds> <out>   clock frequency per frame
//   acc_swirlodon bbd <clock Hz> <out>                  pairs (input, output) of the delay line on noise
//   acc_swirlodon pedal <seconds> <out>                 default knobs, 220 Hz sine (peak 0.3): left lane
#include "blocks/AlignedAllocator.h"
#include "pedals/swirlodon/Swirlodon.h"
#include "pedals/swirlodon/SwirlodonActiveLowPass.h"
#include "pedals/swirlodon/SwirlodonBbdDelay.h"
#include "pedals/swirlodon/SwirlodonClockLfo.h"
#include "pedals/swirlodon/SwirlodonCompressor.h"
#include "pedals/swirlodon/SwirlodonExpander.h"
#include "pedals/swirlodon/SwirlodonOutputSection.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace plumo;
using namespace plumo::SwirlodonSpace;

namespace {
constexpr float kFs = 96000.0f;
constexpr double kPi = 3.14159265358979323846;

// The file is closed even after a short write, because fclose stands first in the return
// expression. A failure while the last buffered bytes are flushed therefore counts as a failed
// write too.
bool writeFile(const char* path, const std::vector<float>& v)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(v.data(), sizeof(float), v.size(), f) == v.size();
    return std::fclose(f) == 0 && ok;
}

// The phase comes from the absolute sample index in double, so it gathers no rounding error over a
// long render, and a caller working in blocks stays continuous by passing its running index. At 1
// kHz the sine repeats every 96 samples.
float sine(double freq, std::size_t i) { return static_cast<float>(std::sin(2.0 * kPi * freq * double(i) / kFs)); }

// Runs the callable once over the whole buffer, in place, with the impulse in lane 0 only, and
// returns lane 0 of what it left there. The length must be at least 1, as frame 0 is written
// unconditionally.
template <typename F>
std::vector<float> impulseResponse(std::size_t length, F&& processInPlace)
{
    FrameBuffer b(length);
    b[0] = float32x2_k(1.0f, 0.0f);
    processInPlace(b.data(), length);
    std::vector<float> h(length);
    for (std::size_t i = 0; i < length; ++i)
        h[i] = b[i][0];
    return h;
}
} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    // The output path is the last argument in each mode. Without arguments this is the program's
    // own name, but every branch checks its argument count before it opens the path.
    const char* out = argv[argc - 1];
    if (argc == 3 && (mode == "stageA" || mode == "stageB"))
    {
        ActiveLowPass f;
        mode == "stageA" ? f.DesignAntiAlias(kFs) : f.DesignReconstruction(kFs);
        f.Clear();
        return writeFile(out, impulseResponse(1 << 16, [&](float32x2_k* b, std::size_t n) { f.Process(b, n); }))
                   ? 0 : 1;
    }
    if (argc == 3 && (mode == "output" || mode == "coupling"))
    {
        OutputSection s;
        s.Prepare(kFs);
        s.Clear();
        // 2^17 frames last about 1.4 s and 2^22 about 44 s, so the coupling response can be
        // followed through a far slower decay.
        const std::size_t n = mode == "output" ? (1 << 17) : (1 << 22);
        return writeFile(out, impulseResponse(n, [&](float32x2_k* b, std::size_t len) {
                   mode == "output" ? s.Filter(b, len) : s.Couple(b, len);
               })) ? 0 : 1;
    }
    if (argc == 5 && mode == "mixer")
    {
        OutputSection s;
        s.Prepare(kFs);
        // Maps the argument linearly: 0 gives 1, 0.5 gives 50000 and 1 gives 99999, so neither end
        // reaches 0 or 100000.
        s.SetRatio(99998.0f * static_cast<float>(std::atof(argv[2])) + 1.0f);
        s.Clear();
        // Any word other than "dry" selects the wet input.
        const bool dryInput = std::strcmp(argv[3], "dry") == 0;
        const std::size_t n = 96000;
        FrameBuffer dry(n), wet(n);
        for (std::size_t i = 0; i < n; ++i)
            (dryInput ? dry : wet)[i] = float32x2_k(sine(1000.0, i));
        // The mix is read back from the wet buffer, so that buffer serves as both input and
        // output.
        s.Mix(dry.data(), wet.data(), n);
        std::vector<float> y(n);
        for (std::size_t i = 0; i < n; ++i)
            y[i] = wet[i][0];
        return writeFile(out, y) ? 0 : 1;
    }
    if (argc == 4 && mode == "compander")
    {
        const float peak = static_cast<float>(std::atof(argv[2]));
        Compressor c;
        Expander e;
        c.Prepare(kFs);
        e.Prepare(kFs);
        c.Clear();
        e.Clear();
        const std::size_t n = 3 * 96000;
        FrameBuffer b(n);
        for (std::size_t i = 0; i < n; ++i)
            b[i] = float32x2_k(peak * sine(1000.0, i));
        // Both stages work in place on b. The compressor's output has to be copied into the even
        // slots of y before the expander overwrites it; the odd slots then take the expander's
        // output.
        c.Process(b.data(), n);
        std::vector<float> y(2 * n);
        for (std::size_t i = 0; i < n; ++i)
            y[2 * i] = b[i][0];
        e.Process(b.data(), n);
        for (std::size_t i = 0; i < n; ++i)
            y[2 * i + 1] = b[i][0];
        return writeFile(out, y) ? 0 : 1;
    }
    if (argc == 7 && mode == "clock")
    {
        ClockLfo lfo;
        lfo.Prepare(kFs);
        lfo.SetSpeed(static_cast<float>(std::atof(argv[2])));
        lfo.SetWidth(static_cast<float>(std::atof(argv[3])));
        lfo.SetIntensity(static_cast<float>(std::atof(argv[4])));
        lfo.Clear();
        std::vector<float> k(static_cast<std::size_t>(std::atof(argv[5]) * kFs));
        // The last block may be shorter: 1000 frames are rendered as 512 and then 488.
        for (std::size_t done = 0; done < k.size(); done += 512)
            lfo.Process(k.data() + done, std::min<std::size_t>(512, k.size() - done));
        return writeFile(out, k) ? 0 : 1;
    }
    if (argc == 4 && mode == "bbd")
    {
        BbdDelay d;
        d.Prepare(kFs);
        d.Clear();
        const std::size_t n = 1 << 16;
        std::vector<float> clock(n, static_cast<float>(std::atof(argv[2])));
        FrameBuffer b(n);
        std::vector<float> y(2 * n);
        unsigned seed = 12345u;
        float smooth = 0.0f;
        for (std::size_t i = 0; i < n; ++i)
        {
            // Unsigned arithmetic wraps, so the fixed seed yields the same noise on every run.
            seed = seed * 1664525u + 1013904223u;
            // The shift keeps 24 bits, which a float holds exactly, so white lies from -0.5 up to
            // but not including 0.5.
            const float white = float(seed >> 8) / float(1u << 24) - 0.5f;
            smooth += 0.2f * (white - smooth); // keep the noise well below the clock rates
            b[i] = float32x2_k(smooth);
            y[2 * i] = smooth;
        }
        d.Process(b.data(), clock.data(), n);
        for (std::size_t i = 0; i < n; ++i)
            y[2 * i + 1] = b[i][0];
        return writeFile(out, y) ? 0 : 1;
    }
    if (argc == 4 && mode == "pedal")
    {
        float params[4] = { 0.5f, 0.5f, 0.5f, 0.5f };
        Swirlodon pedal(params);
        constexpr unsigned block = 256;
        pedal.PrepareToPlay(kFs, block);
        for (unsigned k = 0; k < 4; ++k)
            pedal.SetParameter(k, params[k]);
        pedal.MemoryClear();
        // Rounds down to whole blocks: 0.5 s is 48000 frames, or 187 blocks, which leaves 47872.
        // Less than one block gives an empty file.
        const auto total = static_cast<std::size_t>(std::atof(argv[2]) * kFs) / block * block;
        std::vector<float> y(total);
        FrameBuffer in(block), o(block);
        for (std::size_t done = 0; done < total; done += block)
        {
            for (unsigned i = 0; i < block; ++i)
                in[i] = float32x2_k(0.3f * sine(220.0, done + i));
            pedal.Process(in.data(), in.data(), o.data(), block, 2);
            for (unsigned i = 0; i < block; ++i)
                y[done + i] = o[i][0];
        }
        return writeFile(out, y) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: see the head of swirlodon.cpp\n");
    // 2 means an unknown mode or a wrong argument count; 1 means the result could not be written.
    return 2;
}
