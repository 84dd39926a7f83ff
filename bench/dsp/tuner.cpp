#include "BenchSupport.h"

#include "tuner/Tuner.h"

#include <cmath>

// The tuner's feed at 96 kHz for a 48 kHz device with 512-frame blocks
// (internal blocks of 1024, one analysis per block).
static void BM_TunerFeed(benchmark::State& state)
{
    plumo::bench::NoDenormals nd;
    plumo::Tuner tuner;
    tuner.Prepare(96000.0f, 1024);
    tuner.Reset();
    tuner.SetEnabled(true);
    std::size_t frame = 0;
    for (auto _ : state)
    {
        float* m = tuner.MonoInput();
        for (unsigned i = 0; i < 1024; ++i, ++frame)
            m[i] = 0.3f * std::sin(0.0072f * float(frame % 87266));
        tuner.Feed(1024);
        benchmark::DoNotOptimize(tuner.GetPeriod());
    }
    plumo::bench::reportRealTimeFactor(state, 1024, 96000.0);
}
BENCHMARK(BM_TunerFeed);
