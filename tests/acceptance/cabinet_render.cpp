// Renders what the cabinet checks measure. Every mode writes raw float32
// (interleaved stereo frames where it says so) to the file given last.
//
//   taps <out>                       the 64 resampling taps
//   irs <out>                        the 19 built-in responses, in type order (USER skipped)
//   bandlimit <in> <out>             mono float32 through the band-limiting filter (both lanes)
//   decimate <in> <out>              stereo frames at 96 kHz through the decimator
//   stage <type> <channels> <in> <out>  stereo frames through the whole stage: IR 0 dB,
//                                    DI off, room 0, settled on silence first
//   reverb <level> <ms> <in> <out>   stereo frames at 48 kHz through the room reverb,
//                                    wet and dry gains at rest at the room level's values
//   resampled <in> <out>             the stage with the unit user response (band-limit,
//                                    decimate, interpolate, band-limit), stereo frames

#include "../dsp/cabinet/CabinetHostWrites.h"

#include "cabinet/Cabinet.h"
#include "cabinet/RumvaleMain.h"
#include "cabinet/SIMDDecimatorStereo.h"
#include "data/CabinetImpulseResponses.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <xmmintrin.h>

using namespace plumo;

namespace {

std::vector<float> readFloats(const char* path)
{
    std::vector<float> v;
    FILE* f = std::fopen(path, "rb");
    if (!f)
        std::exit(2);
    float buf[4096];
    std::size_t got;
    while ((got = std::fread(buf, sizeof(float), 4096, f)) > 0)
        v.insert(v.end(), buf, buf + got);
    std::fclose(f);
    return v;
}

void writeFloats(const char* path, const float* data, std::size_t n)
{
    FILE* f = std::fopen(path, "wb");
    if (!f || std::fwrite(data, sizeof(float), n, f) != n)
        std::exit(3);
    std::fclose(f);
}

FrameBuffer toFrames(const std::vector<float>& v)
{
    FrameBuffer f(v.size() / 2);
    std::memcpy(static_cast<void*>(f.data()), v.data(), f.size() * sizeof(float32x2_k));
    return f;
}

FrameBuffer runStage(Cabinet& c, const FrameBuffer& in, unsigned block, unsigned channels)
{
    FrameBuffer silence(block), scratch(block);
    for (int i = 0; i < 400; ++i) // let the fades and ramps come to rest
        c.Process(silence.data(), scratch.data(), block, channels);
    FrameBuffer out(in.size());
    for (std::size_t pos = 0; pos < in.size(); pos += block)
    {
        const unsigned n = static_cast<unsigned>(std::min<std::size_t>(block, in.size() - pos));
        c.Process(in.data() + pos, out.data() + pos, n, channels);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    _mm_setcsr(_mm_getcsr() | 0x8040);
    if (argc < 3)
        return 1;
    const std::string mode = argv[1];
    const char* outPath = argv[argc - 1];

    if (mode == "taps")
    {
        writeFloats(outPath, Cabinet::mDownSampleCoef2, CabinetConstant::kResamplerTaps);
    }
    else if (mode == "irs")
    {
        std::vector<float> all;
        for (int t = 0; t <= CabinetConstant::kLastBuiltIn; ++t)
            if (t != CabinetConstant::kUser)
                all.insert(all.end(), CabinetSpace::CabinetImpulseResponse[t],
                           CabinetSpace::CabinetImpulseResponse[t] + CabinetConstant::kIrLength);
        writeFloats(outPath, all.data(), all.size());
    }
    else if (mode == "bandlimit" && argc == 4)
    {
        const std::vector<float> x = readFloats(argv[2]);
        FrameBuffer in(x.size()), out(x.size());
        for (std::size_t i = 0; i < x.size(); ++i)
            in[i] = float32x2_k(x[i], x[i]);
        std::vector<float32x2_k> state(12);
        Cabinet::BandLimit(Cabinet::BandLimitCoefs(), state.data(), in.data(), out.data(),
                           static_cast<unsigned>(in.size()));
        std::vector<float> y(x.size());
        for (std::size_t i = 0; i < x.size(); ++i)
            y[i] = out[i].v[0];
        writeFloats(outPath, y.data(), y.size());
    }
    else if (mode == "decimate" && argc == 4)
    {
        const FrameBuffer in = toFrames(readFloats(argv[2]));
        SIMDDecimatorStereo d(Cabinet::mDownSampleCoef2);
        d.Prepare(in.size());
        d.Clear();
        FrameBuffer out(in.size() / 2);
        d.Process(in.data(), out.data(), out.size());
        writeFloats(outPath, &out[0].v[0], out.size() * 2);
    }
    else if (mode == "stage" && argc == 6)
    {
        const unsigned channels = static_cast<unsigned>(std::atoi(argv[3]));
        auto c = test::makeCabinet(512, test::CabinetSettings{ 1.0f, float(std::atof(argv[2])), 0.0f, -36.1f, 0.0f, 20.0f });
        const FrameBuffer out = runStage(*c, toFrames(readFloats(argv[4])), 512, channels);
        writeFloats(outPath, &out[0].v[0], out.size() * 2);
    }
    else if (mode == "resampled" && argc == 4)
    {
        auto c = test::makeCabinet(512, test::CabinetSettings{ 1.0f, 13.0f, 0.0f, -36.1f, 0.0f, 20.0f });
        const FrameBuffer out = runStage(*c, toFrames(readFloats(argv[2])), 512, 2);
        writeFloats(outPath, &out[0].v[0], out.size() * 2);
    }
    else if (mode == "reverb" && argc == 6)
    {
        Cabinet c; // carries the reverb with its configuration
        test::writeCabinetValue(c, 31, float(std::atof(argv[2])));
        test::writeCabinetValue(c, 32, float(std::atof(argv[3])));
        c.mReverb.MemoryClear();
        LinearRamp wet, dry;
        wet.Snap(c.mReverb.mWetTarget.load());
        dry.Snap(c.mReverb.mDryTarget.load());
        FrameBuffer io = toFrames(readFloats(argv[4]));
        c.mReverb.Process(io.data(), static_cast<unsigned>(io.size()), wet, dry);
        writeFloats(outPath, &io[0].v[0], io.size() * 2);
    }
    else
    {
        return 1;
    }
    return 0;
}
