// Renders the octave pedals for the independent pitch and filter checks.
//   acc_octave coefficients          prints the filter-bank table, one value a line
//   acc_octave subtavo FILE          100 Hz sine through the octave-down voice
//   acc_octave deluxe-down FILE      100 Hz sine through the deluxe down voice
//   acc_octave deluxe-square FILE    the same with Down Mode on
//   acc_octave deluxe-up FILE        220 Hz sine through the deluxe up voice
// Audio files are raw little-endian float32, lane 0, at 96 kHz.

#include "data/FilterBankCoefficients24.h"
#include "pedals/subtavo/Subtavo.h"
#include "pedals/subtavo_deluxe/SubtavoDeluxe.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>
#include <xmmintrin.h>

using namespace plumo;

namespace {

constexpr float kRate = 96000.0f;
constexpr unsigned kBlock = 256;

// Activates a model the way the pedal slot does and renders a sine.
template <typename Model>
std::vector<float> render(const std::vector<float>& knobs, double hz, float amplitude, double seconds)
{
    std::vector<float> params(knobs);
    auto model = std::make_unique<Model>(params.data());
    model->PrepareToPlay(kRate, kBlock);
    for (unsigned i = 0; i < knobs.size(); ++i)
        model->SetParameter(i, knobs[i]);
    model->MemoryClear();

    const auto total = static_cast<unsigned>(seconds * kRate);
    std::vector<float> result;
    result.reserve(total);
    std::vector<float32x2_k> in(kBlock), side(kBlock), out(kBlock);
    for (unsigned start = 0; start < total; start += kBlock)
    {
        for (unsigned i = 0; i < kBlock; ++i)
        {
            const double t = (start + i) / double(kRate);
            in[i] = float32x2_k(amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * t)));
        }
        model->Process(in.data(), side.data(), out.data(), kBlock, 2);
        for (unsigned i = 0; i < kBlock; ++i)
            result.push_back(out[i][0]);
    }
    return result;
}

int write(const char* path, const std::vector<float>& samples)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return 1;
    const bool ok = std::fwrite(samples.data(), sizeof(float), samples.size(), f) == samples.size();
    return (std::fclose(f) == 0 && ok) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    _mm_setcsr(_mm_getcsr() | 0x8040);
    if (argc >= 2 && std::strcmp(argv[1], "coefficients") == 0)
    {
        for (float c : FilterBankCoefficients24)
            std::printf("%.9g\n", static_cast<double>(c));
        return 0;
    }
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: acc_octave coefficients | subtavo|deluxe-down|deluxe-square|deluxe-up FILE\n");
        return 2;
    }
    const char* mode = argv[1];
    if (std::strcmp(mode, "subtavo") == 0) // octave level 1, clean 0, filter 0, tone 0.5
        return write(argv[2], render<Subtavo>({ 0.25f, 0.0f, 0.0f, 0.5f }, 100.0, 0.5f, 2.0));
    // Clean Level, Clean Filter, Down On, Down Level, Down Filter, Down Mode, Up On, Up Level, Up Filter
    if (std::strcmp(mode, "deluxe-down") == 0)
        return write(argv[2], render<SubtavoDeluxe>({ 0.0f, 0.5f, 1.0f, 0.125f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f },
                                                    100.0, 0.5f, 2.0));
    if (std::strcmp(mode, "deluxe-square") == 0)
        return write(argv[2], render<SubtavoDeluxe>({ 0.0f, 0.5f, 1.0f, 0.125f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f },
                                                    100.0, 0.5f, 2.0));
    if (std::strcmp(mode, "deluxe-up") == 0)
        return write(argv[2], render<SubtavoDeluxe>({ 0.0f, 0.5f, 0.0f, 0.5f, 0.5f, 0.0f, 1.0f, 0.5f, 1.0f },
                                                    220.0, 0.3f, 2.0));
    std::fprintf(stderr, "unknown mode %s\n", mode);
    return 2;
}
