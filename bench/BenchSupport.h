#pragma once

#include <benchmark/benchmark.h>
#include <xmmintrin.h>

namespace plumo::bench {

// Reports the real-time factor: seconds of audio processed per second of CPU.
inline void reportRealTimeFactor(benchmark::State& state, double framesPerIteration, double sampleRate)
{
    state.counters["realtime_x"] =
        benchmark::Counter(framesPerIteration / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

struct NoDenormals
{
    NoDenormals() { _mm_setcsr(_mm_getcsr() | 0x8040); }
};

} // namespace plumo::bench
