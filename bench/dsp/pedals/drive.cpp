/*
 * Times three drive pedals, two of them in mono as well as stereo. The benchmarks differ only in
 * the pedal type and channel count they hand to runDrivePedal, which prepares the pedal, sets its
 * four knobs, clears its state and loops over one fixed block.
 */
#include "BenchSupport.h"

#include "blocks/AlignedAllocator.h"
#include "pedals/brashford/Brashford.h"
#include "pedals/grindel/Grindel.h"
#include "pedals/scorra/Scorra.h"

#include <array>
#include <cmath>

using namespace plumo;

namespace {

// One drive pedal at 96 kHz in stereo blocks of 256 frames of a 55 Hz tone,
// knobs at their middle positions.
template <typename Pedal>
void runDrivePedal(benchmark::State& state, unsigned channels)
{
    bench::NoDenormals nd;
    std::array<float, 4> stored{ 0.5f, 0.5f, 0.5f, 0.5f };
    // The pedal is given a pointer into stored, which is declared first and so outlives it.
    Pedal pedal(stored.data());
    pedal.PrepareToPlay(96000.0f, 256);
    for (unsigned i = 0; i < 4; ++i)
        pedal.SetParameter(i, stored[i]);
    pedal.MemoryClear();
    FrameBuffer in(256), out(256);
    // 256 frames hold about 0.15 of a 55 Hz cycle, and every iteration gets this same stretch.
    for (unsigned i = 0; i < 256; ++i)
        in[i] = float32x2_k(0.3f * float(std::sin(2.0 * M_PI * 55.0 * i / 96000.0)));
    for (auto _ : state)
    {
        pedal.Process(in.data(), in.data(), out.data(), 256, channels);
        benchmark::DoNotOptimize(out.data());
    }
    bench::reportRealTimeFactor(state, 256, 96000.0);
}

} // namespace

static void BM_Brashford(benchmark::State& state) { runDrivePedal<Brashford>(state, 2); }
BENCHMARK(BM_Brashford);

static void BM_Scorra(benchmark::State& state) { runDrivePedal<Scorra>(state, 2); }
BENCHMARK(BM_Scorra);

static void BM_ScorraMono(benchmark::State& state) { runDrivePedal<Scorra>(state, 1); }
BENCHMARK(BM_ScorraMono);

static void BM_Grindel(benchmark::State& state) { runDrivePedal<Grindel>(state, 2); }
BENCHMARK(BM_Grindel);

static void BM_GrindelMono(benchmark::State& state) { runDrivePedal<Grindel>(state, 1); }
BENCHMARK(BM_GrindelMono);
