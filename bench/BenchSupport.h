#pragma once

#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <ctime>

namespace plumo::bench {


struct NoDenormals
{
    NoDenormals() { _mm_setcsr(_mm_getcsr() | 0x8040); }
};

// CPU time of the calling thread: what a rig costs whatever else the
// machine runs.
inline double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Single-precision fused multiply-adds per CPU second that one core can issue:
// twelve independent chains of the widest FMA the processor has (a plain
// multiply and add on four lanes without FMA).
namespace detail {
#define QUILLON_FMA_RATE(V, LANES, SET1, FMA)                                                                  \
    constexpr int kChains = 12;                                                                              \
    V acc[kChains];                                                                                          \
    for (auto& a : acc)                                                                                      \
        a = SET1(1.0f);                                                                                      \
    const V mul = SET1(0.999999f), add = SET1(1e-7f);                                                         \
    const long iterations = 5000000;                                                                         \
    const double t0 = threadCpuSeconds();                                                                    \
    for (long i = 0; i < iterations; ++i)                                                                    \
        for (auto& a : acc)                                                                                  \
            a = FMA(a, mul, add);                                                                            \
    const double secs = threadCpuSeconds() - t0;                                                             \
    float sink = 0.0f;                                                                                       \
    for (auto& a : acc)                                                                                      \
    {                                                                                                        \
        float lanes[LANES];                                                                                  \
        std::memcpy(lanes, &a, sizeof lanes);                                                                \
        sink += lanes[0];                                                                                    \
    }                                                                                                        \
    benchmark::DoNotOptimize(sink);                                                                          \
    return double(iterations) * kChains * LANES / secs;

__attribute__((target("avx512f"))) inline double fmaPeak512() { QUILLON_FMA_RATE(__m512, 16, _mm512_set1_ps, _mm512_fmadd_ps) }
__attribute__((target("avx2,fma"))) inline double fmaPeak256() { QUILLON_FMA_RATE(__m256, 8, _mm256_set1_ps, _mm256_fmadd_ps) }
inline __m128 mulAdd128(__m128 a, __m128 b, __m128 c) { return _mm_add_ps(_mm_mul_ps(a, b), c); }
inline double fmaPeak128() { QUILLON_FMA_RATE(__m128, 4, _mm_set1_ps, mulAdd128) }
#undef QUILLON_FMA_RATE
} // namespace detail

inline double measureFmaPeak()
{
    if (__builtin_cpu_supports("avx512f"))
        return detail::fmaPeak512();
    if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
        return detail::fmaPeak256();
    return detail::fmaPeak128();
}

// The best of the peaks measured so far in this process: nine measurements at
// the first call, one more at every later call (other load on the machine
// only ever lowers a measurement).
inline double fmaPeak()
{
    static double best = 0.0;
    for (int i = best == 0.0 ? 9 : 1; i > 0; --i)
        best = std::max(best, measureFmaPeak());
    return best;
}

// The core every real-time factor is also given for: the factor scales with
// the core's FMA peak, measured in the same run.
inline constexpr double kReferencePeak = 103e9;

// Reports the real-time factor (seconds of audio processed per second of CPU),
// the FMA peak measured in the same run, and the factor on a core of
// kReferencePeak.
inline void reportRealTimeFactor(benchmark::State& state, double framesPerIteration, double sampleRate)
{
    const double peak = fmaPeak();
    state.counters["realtime_x"] =
        benchmark::Counter(framesPerIteration / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["fma_peak"] = peak;
    state.counters["realtime_x_103G"] = benchmark::Counter(framesPerIteration / sampleRate * kReferencePeak / peak,
                                                           benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace plumo::bench
