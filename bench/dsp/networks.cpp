#include "BenchSupport.h"

#include "blocks/AlignedAllocator.h"
#include "networks/GrindelLRUBlocks.h"
#include "networks/ScorraLRUBlocks.h"
#include "amps/wn380/WN380.h"
#include "networks/WN380LRUBlocks.h"

#include <memory>
#include <cmath>
#include <vector>

using namespace plumo;

namespace {

// Multiply-adds per frame and channel of the dense products (states updates
// and activations not counted). Scorra reads out the states before and after
// each frame's update, which a run of 64 frames does with 65 read-outs.
constexpr double kScorraMacs = 6 * (16 * 8 + 8 * 16 * 65.0 / 64.0 + 8 * 8);
constexpr double kGrindelMacs = 6 * (12 * 64 + 64 * 12 + 12 * 12);
constexpr double kWN380Macs = 6 * (12 * 32 + 32 * 12 + 2 * 12 * 12);
static_assert(kScorraMacs == 1932.0);

// The products' multiply-adds per CPU second and that rate as a fraction of
// the FMA peak measured in the same run.
void reportMacs(benchmark::State& state, double macsPerFrame, double frames)
{
    state.counters["macs_per_s"] =
        benchmark::Counter(macsPerFrame * frames, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["fraction_of_peak"] = benchmark::Counter(macsPerFrame * frames / bench::fmaPeak(),
                                                            benchmark::Counter::kIsIterationInvariantRate);
}

std::vector<float> input(std::size_t n)
{
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = 0.3f * std::sin(0.0036f * float(i)) + 0.05f * std::sin(0.11f * float(i));
    return x;
}

} // namespace

// One channel of each network at 96 kHz, 256 frames per iteration.
static void BM_ScorraNetwork(benchmark::State& state)
{
    bench::NoDenormals nd;
    ScorraLRUBlocks net;
    const auto x = input(256);
    const std::vector<float> saturation(256, 0.5f);
    std::vector<float> y(256);
    for (auto _ : state)
    {
        net.Process(x.data(), saturation.data(), y.data(), 256);
        benchmark::DoNotOptimize(y.data());
    }
    bench::reportRealTimeFactor(state, 256, 96000.0);
    reportMacs(state, kScorraMacs, 256);
}
BENCHMARK(BM_ScorraNetwork);

static void BM_GrindelNetwork(benchmark::State& state)
{
    bench::NoDenormals nd;
    GrindelLRUBlocks net;
    auto x = input(256);
    for (float& v : x)
        v *= 4.0f;
    const std::vector<float> conditioning(256, 0.5f);
    std::vector<float> y(256);
    for (auto _ : state)
    {
        net.Process(x.data(), conditioning.data(), y.data(), 256);
        benchmark::DoNotOptimize(y.data());
    }
    bench::reportRealTimeFactor(state, 256, 96000.0);
    reportMacs(state, kGrindelMacs, 256);
}
BENCHMARK(BM_GrindelNetwork);

static void BM_WN380Network(benchmark::State& state)
{
    bench::NoDenormals nd;
    WN380LRUBlocks net;
    auto x = input(256);
    std::vector<float> work(256);
    for (auto _ : state)
    {
        work = x;
        net.Process(work.data(), 256);
        benchmark::DoNotOptimize(work.data());
    }
    bench::reportRealTimeFactor(state, 256, 96000.0);
    reportMacs(state, kWN380Macs, 256);
}
BENCHMARK(BM_WN380Network);

// The whole amplifier, stereo, knobs at rest.
static void BM_WN380Amplifier(benchmark::State& state)
{
    bench::NoDenormals nd;
    auto amp = std::make_unique<WN380>();
    amp->PrepareToPlay(96000.0f, 256);
    for (unsigned i = 0; i < 8; ++i)
        amp->SetParameter(i, i == 3 || i == 4 ? 0.5f : 0.0f);
    amp->MemoryClear();
    const auto x = input(256);
    FrameBuffer in(256), out(256);
    for (std::size_t i = 0; i < 256; ++i)
        in[i] = float32x2_k(x[i], x[i]);
    for (auto _ : state)
    {
        amp->Process(in.data(), out.data(), 256, 2);
        benchmark::DoNotOptimize(out.data());
    }
    bench::reportRealTimeFactor(state, 256, 96000.0);
    reportMacs(state, 2 * kWN380Macs, 256);
}
BENCHMARK(BM_WN380Amplifier);
