#pragma once

#include "LruNetworkTables.h"

#include <immintrin.h>

#include <cmath>

// Building blocks of the recurrent networks, run over a run of frames at a
// time. The blocks of a network feed one another without feedback from a
// later block to an earlier one, so each block can take the whole run before
// the next starts: the products become small matrix-matrix products and only
// the diagonal state recurrence stays sequential (and runs across the states).
//
// Storage is frame-major: frame t's vector starts at t * stride. Feature
// vectors are padded to kLanes floats (zeros beyond the network's width) so
// that every product over features fills whole vector registers.
//
// Every element is computed with the same fused multiply-adds in the same
// order whatever the instruction set, the run length or the frame's place in
// the run, so the code gives the same bits on every processor and for every
// block size. The functions are forced inline so that each network's run,
// built once per instruction set (LRU_ISA_VARIANTS), holds one copy of them.
#define LRU_INLINE __attribute__((always_inline)) inline

namespace plumo::lru {

// The instruction sets a network's run is built for, the widest the processor
// has being chosen when the network is constructed. (A plain choice rather
// than the compiler's resolver functions, which the sanitizers cannot run.)
enum class Isa
{
    Baseline,
    V3, // AVX2 and FMA
    V4  // AVX-512
};

inline Isa WidestIsa() noexcept
{
    __builtin_cpu_init();
#if defined(__clang__) && __clang_major__ < 16
    // Older clang knows no level names here (the fuzz build uses clang): the
    // levels' defining features instead.
    const bool v3 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")
                    && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
    const bool v4 = v3 && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")
                    && __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq")
                    && __builtin_cpu_supports("avx512vl");
#else
    const bool v4 = __builtin_cpu_supports("x86-64-v4");
    const bool v3 = __builtin_cpu_supports("x86-64-v3");
#endif
    if (v4)
        return Isa::V4;
    if (v3)
        return Isa::V3;
    return Isa::Baseline;
}

template <typename Fn>
Fn PickForIsa(Isa isa, Fn v4, Fn v3, Fn baseline) noexcept
{
    switch (isa)
    {
    case Isa::V4:
        return v4;
    case Isa::V3:
        return v3;
    default:
        return baseline;
    }
}

// Declares a network's run: RunBody<W>, its three builds and the pointer to
// the one chosen. Params is the parenthesised parameter list.
#define LRU_ISA_DECLARATIONS(Class, Params) \
    template <int W>                        \
    void RunBody Params noexcept;           \
    void RunV4 Params noexcept;             \
    void RunV3 Params noexcept;             \
    void RunBaseline Params noexcept;       \
    using RunFn = void(Class::*) Params noexcept

// Defines Class::RunV4, RunV3 and RunBaseline, each the inline
// Class::RunBody<W> built for its instruction set, W being its vector width in
// floats. Params is the parenthesised parameter list, Args the matching
// argument list.
#define LRU_ISA_VARIANTS(Class, Params, Args)                                                              \
    __attribute__((target("arch=x86-64-v4"))) void Class::RunV4 Params noexcept { RunBody<16> Args; } \
    __attribute__((target("arch=x86-64-v3"))) void Class::RunV3 Params noexcept { RunBody<8> Args; }  \
    void Class::RunBaseline Params noexcept { RunBody<4> Args; }

constexpr int kLanes = 16; // padded feature stride
constexpr int kRun = 64;   // frames per pass over the blocks

// W floats as a single value (W being the vector width of the instruction
// set a run is built for), for the element-wise steps the compiler would
// otherwise leave scalar. (Only ever inlined, so the vector-argument ABI
// warning does not apply.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
template <int W>
struct Vec
{
    typedef float type __attribute__((vector_size(W * sizeof(float))));
};

template <int W>
LRU_INLINE typename Vec<W>::type Load(const float* p) noexcept
{
    typename Vec<W>::type v;
    __builtin_memcpy(&v, p, sizeof(v));
    return v;
}

template <int W>
LRU_INLINE void Store(float* p, const typename Vec<W>::type& v) noexcept
{
    __builtin_memcpy(p, &v, sizeof(v));
}
#pragma GCC diagnostic pop

template <int R, int C, int LDX, int TT, int LDY>
LRU_INLINE void ProductTile(const float* __restrict m, const float* __restrict x, float* __restrict y) noexcept
{
    float acc[TT][R];
#pragma GCC unroll 16
    for (int t = 0; t < TT; ++t)
#pragma GCC unroll 64
        for (int r = 0; r < R; ++r)
            acc[t][r] = 0.0f;
    for (int c = 0; c < C; ++c)
    {
        const float* col = m + c * R;
#pragma GCC unroll 16
        for (int t = 0; t < TT; ++t)
        {
            const float xc = x[t * LDX + c];
#pragma GCC unroll 64
            for (int r = 0; r < R; ++r)
                acc[t][r] = std::fma(col[r], xc, acc[t][r]);
        }
    }
#pragma GCC unroll 16
    for (int t = 0; t < TT; ++t)
#pragma GCC unroll 64
        for (int r = 0; r < R; ++r)
            y[t * LDY + r] = acc[t][r];
}

// Frames per tile of a product with R rows on vectors of W floats: as many
// as keep the accumulators in registers (16 of the 32 registers with 16-float
// vectors, 8 of the 16 otherwise), at most 8.
template <int R, int W>
constexpr int TileFrames()
{
    constexpr int budget = W >= 16 ? 16 : 8;
    constexpr int perFrame = (R + W - 1) / W;
    return budget / perFrame < 1 ? 1 : budget / perFrame > 8 ? 8 : budget / perFrame;
}

// y[t] = M x[t] for every frame: M is R x C column-major, x frames have stride
// LDX (only their first C entries are read), y frames have stride LDY (only
// their first R entries are written). W is the vector width in floats of the
// instruction set the caller is built for.
template <int W, int R, int C, int LDX, int LDY = R>
LRU_INLINE void Product(const float* __restrict m, const float* __restrict x, float* __restrict y, int frames) noexcept
{
    constexpr int TT = TileFrames<R, W>();
    int t = 0;
    for (; t + TT <= frames; t += TT)
        ProductTile<R, C, LDX, TT, LDY>(m, x + t * LDX, y + t * LDY);
    for (; t < frames; ++t)
        ProductTile<R, C, LDX, 1, LDY>(m, x + t * LDX, y + t * LDY);
}

// y[t] = M x[t] + b over the first R features, M being R x C (with R =
// kLanes, a padded matrix whose rows beyond the network's width are zero).
template <int W, int C, int R = kLanes>
LRU_INLINE void Affine(const float* __restrict m, const float* __restrict b, const float* __restrict x,
                       float* __restrict y, int frames) noexcept
{
    Product<W, R, C, kLanes, kLanes>(m, x, y, frames);
    for (int t = 0; t < frames; ++t)
        for (int j = 0; j < R; ++j)
            y[t * kLanes + j] += b[j];
}

// The diagonal recurrence over a run: states[0] holds the state before the
// run; states[t + 1] = lambda * states[t] + gamma * bu[t].
template <int N>
LRU_INLINE void Scan(const float* __restrict lambda, const float* __restrict gamma, const float* __restrict bu,
                     float* __restrict states, int frames) noexcept;

// Scan with the state held in registers from frame to frame (read back from
// the frame's store, it waits on store forwarding every frame), on vectors of
// 16 and of 8 floats: the same multiply and fused multiply-add per element.
// Called, not inlined, from the runs built for the instruction sets that have
// them.
template <int N>
__attribute__((target("avx512f"))) void Scan16(const float* __restrict lambda, const float* __restrict gamma,
                                               const float* __restrict bu, float* __restrict states,
                                               int frames) noexcept
{
    static_assert(N % 16 == 0, "whole vectors of states");
    constexpr int K = N / 16;
    __m512 s[K], l[K], g[K];
    for (int k = 0; k < K; ++k)
    {
        s[k] = _mm512_loadu_ps(states + 16 * k);
        l[k] = _mm512_loadu_ps(lambda + 16 * k);
        g[k] = _mm512_loadu_ps(gamma + 16 * k);
    }
    for (int t = 0; t < frames; ++t)
        for (int k = 0; k < K; ++k)
        {
            s[k] = _mm512_fmadd_ps(l[k], s[k], _mm512_mul_ps(g[k], _mm512_loadu_ps(bu + t * N + 16 * k)));
            _mm512_storeu_ps(states + (t + 1) * N + 16 * k, s[k]);
        }
}

template <int N>
__attribute__((target("avx2,fma"))) void Scan8(const float* __restrict lambda, const float* __restrict gamma,
                                               const float* __restrict bu, float* __restrict states,
                                               int frames) noexcept
{
    static_assert(N % 8 == 0, "whole vectors of states");
    constexpr int K = N / 8;
    __m256 s[K], l[K], g[K];
    for (int k = 0; k < K; ++k)
    {
        s[k] = _mm256_loadu_ps(states + 8 * k);
        l[k] = _mm256_loadu_ps(lambda + 8 * k);
        g[k] = _mm256_loadu_ps(gamma + 8 * k);
    }
    for (int t = 0; t < frames; ++t)
        for (int k = 0; k < K; ++k)
        {
            s[k] = _mm256_fmadd_ps(l[k], s[k], _mm256_mul_ps(g[k], _mm256_loadu_ps(bu + t * N + 8 * k)));
            _mm256_storeu_ps(states + (t + 1) * N + 8 * k, s[k]);
        }
}

template <int N>
LRU_INLINE void Scan(const float* __restrict lambda, const float* __restrict gamma, const float* __restrict bu,
                     float* __restrict states, int frames) noexcept
{
    for (int t = 0; t < frames; ++t)
    {
        const float* prev = states + t * N;
        float* next = states + (t + 1) * N;
        const float* in = bu + t * N;
        for (int r = 0; r < N; ++r)
            next[r] = std::fma(lambda[r], prev[r], gamma[r] * in[r]);
    }
}

// The first block's input: u[t] = x[t] * w_in, padded.
template <int F>
LRU_INLINE void InputFeatures(const float* __restrict wIn, const float* __restrict x, float* __restrict u,
                              int frames) noexcept
{
    for (int t = 0; t < frames; ++t)
        for (int j = 0; j < kLanes; ++j)
            u[t * kLanes + j] = j < F ? x[t] * wIn[j] : 0.0f;
}

// y = scale * (w_out . u[t]), summed feature by feature.
template <int F>
LRU_INLINE void Readout(const float* __restrict wOut, float scale, const float* __restrict u, float* __restrict y,
                        int frames) noexcept
{
    for (int t = 0; t < frames; ++t)
    {
        float s = 0.0f;
        for (int j = 0; j < F; ++j)
            s = std::fma(wOut[j], u[t * kLanes + j], s);
        y[t] = scale * s;
    }
}

// Copies an R x C column-major matrix into kLanes x C with zero rows below R.
template <int R, int C>
inline void PadRows(const float* src, float* dst) noexcept
{
    for (int c = 0; c < C; ++c)
        for (int r = 0; r < kLanes; ++r)
            dst[c * kLanes + r] = r < R ? src[c * R + r] : 0.0f;
}

template <int F>
inline void PadVector(const float* src, float* dst) noexcept
{
    for (int j = 0; j < kLanes; ++j)
        dst[j] = src != nullptr && j < F ? src[j] : 0.0f;
}

// The padded read-out, direct and mixing tables of one block.
template <int N, int Layers>
struct PaddedBlock
{
    alignas(64) float c[kLanes * N];
    alignas(64) float direct[kLanes];
    alignas(64) float mix[Layers][kLanes * kLanes];
    alignas(64) float bias[Layers][kLanes];
    alignas(64) float gainScale[kLanes], gainOffset[kLanes], biasScale[kLanes], biasOffset[kLanes];
};

template <int F, int N, int Layers>
inline void PadBlock(const LruNetworkTables::Block& b, const float* const (&mixTables)[Layers],
                     PaddedBlock<N, Layers>& p) noexcept
{
    PadRows<F, N>(b.c_matrix, p.c);
    PadVector<F>(b.direct, p.direct);
    for (int l = 0; l < Layers; ++l)
    {
        for (float& v : p.mix[l])
            v = 0.0f;
        PadRows<F, F>(mixTables[l], p.mix[l]);
        PadVector<F>(mixTables[l] + F * F, p.bias[l]);
    }
    PadVector<F>(b.gain_scale, p.gainScale);
    PadVector<F>(b.gain_offset, p.gainOffset);
    PadVector<F>(b.bias_scale, p.biasScale);
    PadVector<F>(b.bias_offset, p.biasOffset);
}

// The state part of one block over a run: bu = B u, the recurrence from the
// stored state (which ends as the run's last state), and the read-out C x of
// the first `readouts` states of the run (states[0] being the one before it)
// into the first R features of each frame, c being R x N (with R = kLanes,
// the padded read-out).
template <int W, int F, int N, int R = kLanes>
LRU_INLINE void StatePass(const LruNetworkTables::Block& b, const float* __restrict c, float* __restrict state,
                          const float* __restrict u, float* __restrict bu, float* __restrict states,
                          float* __restrict cx, int frames, int readouts) noexcept
{
    Product<W, N, F, kLanes>(b.b_matrix, u, bu, frames);
    for (int r = 0; r < N; ++r)
        states[r] = state[r];
    if constexpr (W >= 16)
        Scan16<N>(b.decay, b.input_gain, bu, states, frames);
    else if constexpr (W == 8)
        Scan8<N>(b.decay, b.input_gain, bu, states, frames);
    else
        Scan<N>(b.decay, b.input_gain, bu, states, frames);
    for (int r = 0; r < N; ++r)
        state[r] = states[frames * N + r];
    Product<W, R, N, N, kLanes>(c, states, cx, readouts);
}

// The direct path of block k for a run: block 0 holds delta * w_in, applied
// to the (scaled) input sample x; later blocks apply delta to their input
// features u.
LRU_INLINE void Direct(int k, const float* __restrict direct, const float* __restrict x, const float* __restrict u,
                       float* __restrict d, int frames) noexcept
{
    if (k == 0)
        for (int t = 0; t < frames; ++t)
            for (int j = 0; j < kLanes; ++j)
                d[t * kLanes + j] = x[t] * direct[j];
    else
        for (int t = 0; t < frames; ++t)
            for (int j = 0; j < kLanes; ++j)
                d[t * kLanes + j] = direct[j] * u[t * kLanes + j];
}

} // namespace plumo::lru
