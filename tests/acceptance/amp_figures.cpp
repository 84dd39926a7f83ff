// Renders what the amplifier figures are measured on. Usage:
// acc_amp_figures <output.f32>
// Writes float32 series one after another and prints one manifest line per
// series: name frames. Amplifier renders hold lane 0 of the output; limiter
// and clipper renders hold input and output interleaved.

#include "amps/ravelin/AntiderivativeClipper.h"
#include "amps/qv/QVPreamp.h"
#include "amps/ravelin/Ravelin.h"
#include "amps/ravelin/SoftLimiter.h"

#include <cmath>
#include <cstdio>
#include <vector>
#include <xmmintrin.h>

using namespace plumo;

namespace {

constexpr float kRate = 96000.0f;
constexpr unsigned kBlock = 512;
constexpr unsigned kFrames = 96 * kBlock;

std::FILE* gOut = nullptr;

void write(const char* name, const std::vector<float>& v, unsigned frames)
{
    std::fwrite(v.data(), sizeof(float), v.size(), gOut);
    std::printf("%s %u\n", name, frames);
}

// A 100 Hz sine of the given amplitude through a freshly cleared amplifier;
// keeps lane 0 of the second half of the render.
void renderAmp(PreampBase& amp, const char* name, float amplitude, std::initializer_list<std::pair<unsigned, float>> knobs)
{
    amp.PrepareToPlay(kRate, kBlock);
    for (const auto& [i, v] : knobs)
        amp.SetParameter(i, v);
    amp.MemoryClear();
    std::vector<float32x2_k> in(kBlock), out(kBlock);
    std::vector<float> kept;
    for (unsigned b = 0; b < kFrames / kBlock; ++b)
    {
        for (unsigned i = 0; i < kBlock; ++i)
        {
            const double t = double(b * kBlock + i) / kRate;
            in[i] = float32x2_k(static_cast<float>(amplitude * std::sin(2.0 * M_PI * 100.0 * t)));
        }
        amp.Process(in.data(), out.data(), kBlock, 2);
        if (b >= kFrames / kBlock / 2)
            for (const auto& f : out)
                kept.push_back(f[0]);
    }
    write(name, kept, static_cast<unsigned>(kept.size()));
}

template <typename Stage>
void renderStage(const char* name, const std::vector<float>& input)
{
    Stage stage;
    stage.Clear();
    std::vector<float> v;
    for (float x : input)
    {
        v.push_back(x);
        v.push_back(stage.Process(float32x2_k(x, -x))[0]);
    }
    write(name, v, static_cast<unsigned>(input.size()));
}

// Each value held for four frames.
std::vector<float> steps(std::initializer_list<float> values)
{
    std::vector<float> v;
    for (float x : values)
        v.insert(v.end(), 4, x);
    return v;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    _mm_setcsr(_mm_getcsr() | 0x8040);
    gOut = std::fopen(argv[1], "wb");
    if (!gOut)
        return 1;

    {
        QVPreamp qv;
        renderAmp(qv, "qv_gain0", 1e-3f, { { QVPreamp::kGain, 0.0f } });
        renderAmp(qv, "qv_gain1", 1e-3f, { { QVPreamp::kGain, 1.0f } });
        renderAmp(qv, "qv_pad_off", 1e-3f, { { QVPreamp::kGain, 0.5f }, { QVPreamp::kInputPad, 0.0f } });
        renderAmp(qv, "qv_pad_on", 1e-3f, { { QVPreamp::kInputPad, 1.0f } });
    }
    {
        Ravelin rz;
        renderAmp(rz, "rz_pad_off", 1e-4f, { { Ravelin::kInputPad, 0.0f } });
        renderAmp(rz, "rz_pad_on", 1e-4f, { { Ravelin::kInputPad, 1.0f } });
    }

    renderStage<RZSpace::SoftLimiter>("limiter_steady", steps({ 0.3f, -0.3f, 0.05f, 1.0f, -3.0f, 100.0f }));
    renderStage<RZSpace::AntiderivativeClipper>("clipper_steady", steps({ 0.5f, -2.0f, 4.0f, 10.0f, -10.0f }));
    {
        std::vector<float> v;
        for (int i = 0; i < 4000; ++i) // a loud 5 kHz tone: t swings to +-26.6
            v.push_back(static_cast<float>(8.0 * std::sin(2.0 * M_PI * 5000.0 * i / kRate)));
        renderStage<RZSpace::AntiderivativeClipper>("clipper_tone", v);
    }
    {
        std::vector<float> v;
        for (int i = 0; i < 2000; ++i) // crawling past the rail: t steps of about 1.3e-5
            v.push_back(6.0f + 4e-6f * static_cast<float>(i));
        for (int i = 0; i < 2000; ++i) // slower than 1e-5 / 3.32 per frame
            v.push_back(1.0f + 2e-6f * static_cast<float>(i));
        renderStage<RZSpace::AntiderivativeClipper>("clipper_crawl", v);
    }
    std::fclose(gOut);
    return 0;
}
