// Renders impulse responses of the tone-control sections at chosen pot
// positions. Usage: acc_tone_sections <output.f32>
// Writes each response as float32 (lane 0 then lane 1 of every frame) and
// prints one manifest line per response: section instance p q frames.

#include "amps/tone/Baxandall.h"
#include "amps/tone/MasterVolume.h"
#include "amps/tone/MidEq.h"
#include "amps/qv/QVPreamp.h"
#include "amps/ravelin/Ravelin.h"

#include <cstdio>
#include <vector>
#include <xmmintrin.h>

using namespace plumo;

namespace {

constexpr float kRate = 96000.0f;
// Must stay a multiple of kBlock, since render passes full blocks only; here it is 64 of them.
constexpr unsigned kFrames = 32768;
constexpr unsigned kBlock = 512;

std::FILE* gOut = nullptr;

// Impulse of 1 in lane 0 and -0.5 in lane 1, rendered in blocks.
template <typename Section>
void render(Section& section, const char* name, const char* instance, float p, float q)
{
    // The callers assign the pot targets before render, so Snap already sees the final positions.
    section.Snap();
    section.ClearState();
    std::vector<float32x2_k> buf(kFrames);
    // The unequal lanes expose crosstalk: a linear section that treats both alike returns lane 1
    // as exactly -0.5 times lane 0.
    buf[0] = float32x2_k(1.0f, -0.5f);
    for (unsigned i = 0; i < kFrames; i += kBlock)
        section.Process(buf.data() + i, kBlock);
    std::fwrite(buf.data(), sizeof(float32x2_k), buf.size(), gOut);
    // Data and manifest grow in the same order, so the nth line describes the nth response in the
    // file.
    std::printf("%s %s %.6g %.6g %u\n", name, instance, p, q, kFrames);
}

template <typename Components>
void mid(const char* instance, float p, float q)
{
    MidEq<float32x2_k, Components, true> s;
    s.SetSampleRate(kRate);
    s.freqTarget = p;
    s.levelTarget = q;
    render(s, "mid", instance, p, q);
}

template <typename Components>
void stack(const char* instance, float p, float q)
{
    Baxandall<float32x2_k, Components> s;
    s.SetSampleRate(kRate);
    s.trebleTarget = p;
    s.bassTarget = q;
    render(s, "stack", instance, p, q);
}

void volume(float m)
{
    MasterVolume<float32x2_k> s;
    // This section gets its rate-dependent constant directly: 2e-10 times 96000 is 1.92e-5.
    s.K = 2e-10f * kRate;
    s.target = m;
    render(s, "volume", "-", m, 0.0f);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    // Sets flush-to-zero (0x8000) and denormals-are-zero (0x0040) in the SSE control register, so
    // decaying tails end in true zeros instead of slow denormal arithmetic.
    _mm_setcsr(_mm_getcsr() | 0x8040);
    gOut = std::fopen(argv[1], "wb");
    if (!gOut)
        return 1;

    // The order of these loops fixes the order of the responses in the file: 4 volume, 17 mid and
    // 16 stack, 37 in all.
    for (float m : { 0.0f, 0.25f, 0.5f, 1.0f })
        volume(m);
    for (float q : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
    {
        mid<QVSpace::LowMidParts>("qv_low", 0.5f, q);
        mid<QVSpace::HighMidParts>("qv_high", 0.5f, q);
    }
    for (float p : { 0.0f, 0.5f, 1.0f })
        for (float q : { 0.0f, 1.0f })
            mid<RZSpace::MidParts>("rz", p, q);
    mid<RZSpace::MidParts>("rz", 0.3f, 0.5f);
    const float stackPots[][2] = { { 0.5f, 0.5f }, { 0.0f, 0.5f }, { 1.0f, 0.5f }, { 0.5f, 0.0f },
                                   { 0.5f, 1.0f }, { 0.2f, 0.9f }, { 0.0f, 0.0f }, { 1.0f, 1.0f } };
    for (const auto& pq : stackPots)
    {
        stack<QVSpace::ToneStackParts>("qv", pq[0], pq[1]);
        stack<RZSpace::ToneStackParts>("rz", pq[0], pq[1]);
    }
    std::fclose(gOut);
    return 0;
}
