#include "BenchSupport.h"

#include "blocks/AlignedAllocator.h"
#include "host/Preamp.h"
#include "host/StompBox.h"

using namespace plumo;

// Cost of the board's plumbing alone: an empty slot and the amplifier stage
// around whatever model is active, at 96 kHz in blocks of 256.
static void BM_EmptySlot(benchmark::State& state)
{
    bench::NoDenormals nd;
    StompBox slot;
    slot.SetParameter(1, 1.0f);
    slot.Prepare(96000.0f, 256);
    FrameBuffer io(256, float32x2_k(0.1f)), out(256), side(256);
    for (auto _ : state)
    {
        slot.Process(io.data(), out.data(), side.data(), 256, 2);
        benchmark::DoNotOptimize(out.data());
    }
    bench::reportRealTimeFactor(state, 256, 96000.0);
}
BENCHMARK(BM_EmptySlot);

static void BM_AmplifierStage(benchmark::State& state)
{
    bench::NoDenormals nd;
    Preamp amp;
    amp.SetParameter(1, 1.0f);
    amp.Prepare(96000.0f, 256);
    FrameBuffer io(256, float32x2_k(0.1f)), out(256);
    for (auto _ : state)
    {
        amp.Process(io.data(), out.data(), 256, 2);
        benchmark::DoNotOptimize(out.data());
    }
    bench::reportRealTimeFactor(state, 256, 96000.0);
}
BENCHMARK(BM_AmplifierStage);
