#pragma once

#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <cstring>
#include <ctime>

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
// multiply and add on four lanes without FMA). Measured once per process.
namespace detail {
#define QUILLON_FMA_RATE(V, LANES, SET1, FMA)                                                                  \
    constexpr int kChains = 12;                                                                              \
    V acc[kChains];                                                                                          \
    for (auto& a : acc)                                                                                      \
        a = SET1(1.0f);                                                                                      \
    const V mul = SET1(0.999999f), add = SET1(1e-7f);                                                         \
    const long iterations = 20000000;                                                                        \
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

inline double fmaPeak()
{
    static const double peak = [] {
        if (__builtin_cpu_supports("avx512f"))
            return detail::fmaPeak512();
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
            return detail::fmaPeak256();
        return detail::fmaPeak128();
    }();
    return peak;
}

} // namespace plumo::bench
