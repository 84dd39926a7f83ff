// Renders impulse responses of the amplifiers' linear networks as raw float32
// files, one after another, with one manifest line per response:
//   qv <pad bright deep gain volume treble highMid lowMid bass> <frames>
//   pre <p q> <frames>      the Ravelin's driven gain stage (below its rails)
//   post <p> <frames>       the Ravelin's drive-dependent filter
// Usage: acc_amp_stages <output.f32>
#include "amps/ravelin/OstrelPostFilter.h"
#include "amps/ravelin/OstrelPreFilterNL.h"
#include "amps/qv/QVPreamp.h"

#include <array>
#include <cstdio>
#include <vector>
#include <xmmintrin.h>

using namespace plumo;

namespace {

constexpr float kRate = 96000.0f;
constexpr unsigned kFrames = 1u << 17;
constexpr unsigned kBlock = 512;
constexpr float kImpulse = 1e-3f; // small enough to stay clear of every rail

std::FILE* gOut = nullptr;

// Feeds an impulse through process(buffer, n) block by block and writes lane 0.
template <typename Run>
void impulse(Run&& process)
{
    std::vector<float32x2_k> buf(kBlock);
    std::vector<float> y;
    y.reserve(kFrames);
    for (unsigned done = 0; done < kFrames; done += kBlock)
    {
        for (unsigned i = 0; i < kBlock; ++i)
            buf[i] = float32x2_k(done + i == 0 ? kImpulse : 0.0f, 0.0f);
        process(buf.data(), kBlock);
        for (const auto& f : buf)
            y.push_back(f[0] / kImpulse);
    }
    std::fwrite(y.data(), sizeof(float), y.size(), gOut);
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

    using Knobs = std::array<float, QVPreamp::kNumParams>;
    const Knobs qvCases[] = {
        { 0, 0, 0, 0.5f, 0.5f, 0, 0, 0, 0 },
        { 0, 1, 0, 0.5f, 0.5f, 0, 0, 0, 0 },
        { 0, 0, 1, 0.5f, 0.5f, 0, 0, 0, 0 },
        { 0, 1, 1, 1.0f, 1.0f, 1, -1, 1, -1 },
        { 0, 0, 0, 0.0f, 0.2f, -1, 1, -1, 1 },
    };
    for (const auto& knobs : qvCases)
    {
        QVPreamp qv;
        qv.PrepareToPlay(kRate, kBlock);
        for (unsigned i = 0; i < knobs.size(); ++i)
            qv.SetParameter(i, knobs[i]);
        qv.MemoryClear();
        impulse([&](float32x2_k* b, unsigned n) { qv.Process(b, b, n, 2); });
        std::printf("qv");
        for (float k : knobs)
            std::printf(" %g", double(k));
        std::printf(" %u\n", kFrames);
    }

    const std::array<float, 2> preCases[] = { { 1, 0.5f }, { 0.0001f, 1 }, { 0.3f, 0 }, { 0.7f, 0.2f } };
    for (const auto& [p, q] : preCases)
    {
        RZSpace::OstrelPreFilterNL pre;
        pre.SetSampleRate(kRate);
        pre.pTarget.store(p);
        pre.qTarget.store(q);
        pre.Snap();
        pre.ClearState();
        impulse([&](float32x2_k* b, unsigned n) { pre.Process(b, n, 2); });
        std::printf("pre %g %g %u\n", double(p), double(q), kFrames);
    }
    for (const float p : { 1.0f, 0.5f, 0.1f, 0.0f })
    {
        RZSpace::OstrelPostFilter post;
        post.SetSampleRate(kRate);
        post.pTarget.store(p);
        post.Snap();
        post.ClearState();
        impulse([&](float32x2_k* b, unsigned n) { post.Process(b, n); });
        std::printf("post %g %u\n", double(p), kFrames);
    }
    std::fclose(gOut);
    return 0;
}
