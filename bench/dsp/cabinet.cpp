/*
 * Times the cabinet stage in stereo, in mono and switched off, and its long convolution alone. The
 * stage benchmarks share a configured Cabinet and a two-lane test signal, and process the same
 * block in each iteration. The convolution benchmark drives the FIR filter directly and keeps its
 * own CPU clock, because it needs the multiply-add rate as a plain number to set against the FMA
 * peak.
 */
#include "BenchSupport.h"

#include "blocks/AlignedAllocator.h"
#include "cabinet/Cabinet.h"
#include "cabinet/SIMDFIRFilterFloat.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace plumo;

namespace {

constexpr unsigned kBlock = 512; // frames at 96 kHz

// Builds a cabinet ready to process; on is the target of the stage's switch, 1 for running and 0
// for off.
std::unique_ptr<Cabinet> cabinet(float on)
{
    auto c = std::make_unique<Cabinet>();
    c->mOnTarget = on;
    c->mType = 5;
    c->mIrGain = 1.0f;
    c->mDirectGain = 0.5f;
    c->mReverb.mWetTarget = 0.45f;
    c->mReverb.mDryTarget = 0.85f;
    c->mReverb.mReverbTime = 0.3f;
    // Takes no argument, so the new time must already be in mReverbTime.
    c->mReverb.UpdateReverbTime();
    c->PrepareToPlay(96000.0f, kBlock);
    c->MemoryClear();
    return c;
}

// The lanes carry different tones, about 153 Hz and 199 Hz at 96 kHz.
FrameBuffer signal96(unsigned n)
{
    FrameBuffer f(n);
    for (unsigned i = 0; i < n; ++i)
        f[i] = float32x2_k(0.3f * std::sin(0.01f * float(i)), 0.3f * std::sin(0.013f * float(i)));
    return f;
}

// Counter whose value is CPU seconds per second of audio.
benchmark::Counter costPerAudioSecond(double framesPerIteration, double rate)
{
    // The rate is audio seconds per CPU second, and kInvert turns it over. A block of 512 frames
    // at 96 kHz is 5.33 ms of audio; if it takes 53.3 us, the rate is 100 and the counter shows
    // 0.01.
    return benchmark::Counter(framesPerIteration / rate,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

// The whole stage, stereo, at 96 kHz in blocks of 512 frames.
static void BM_CabinetStereo(benchmark::State& state)
{
    bench::NoDenormals nd;
    auto c = cabinet(1.0f);
    const FrameBuffer in = signal96(kBlock);
    FrameBuffer out(kBlock);
    for (int i = 0; i < 200; ++i) // past the first fade
        c->Process(in.data(), out.data(), kBlock, 2);
    for (auto _ : state)
    {
        c->Process(in.data(), out.data(), kBlock, 2);
        benchmark::DoNotOptimize(out.data());
    }
    bench::reportRealTimeFactor(state, kBlock, 96000.0);
    state.counters["cpu_s_per_audio_s"] = costPerAudioSecond(kBlock, 96000.0);
}
BENCHMARK(BM_CabinetStereo);

static void BM_CabinetMono(benchmark::State& state)
{
    bench::NoDenormals nd;
    auto c = cabinet(1.0f);
    const FrameBuffer in = signal96(kBlock);
    FrameBuffer out(kBlock);
    // 200 blocks are about 1.07 s of audio, left out of the timing as in the stereo case.
    for (int i = 0; i < 200; ++i)
        c->Process(in.data(), out.data(), kBlock, 1);
    for (auto _ : state)
    {
        c->Process(in.data(), out.data(), kBlock, 1);
        benchmark::DoNotOptimize(out.data());
    }
    bench::reportRealTimeFactor(state, kBlock, 96000.0);
    state.counters["cpu_s_per_audio_s"] = costPerAudioSecond(kBlock, 96000.0);
}
BENCHMARK(BM_CabinetMono);

static void BM_CabinetOff(benchmark::State& state)
{
    bench::NoDenormals nd;
    auto c = cabinet(0.0f);
    const FrameBuffer in = signal96(kBlock);
    FrameBuffer out(kBlock);
    for (auto _ : state)
    {
        c->Process(in.data(), out.data(), kBlock, 2);
        benchmark::DoNotOptimize(out.data());
    }
    bench::reportRealTimeFactor(state, kBlock, 96000.0);
}
BENCHMARK(BM_CabinetOff);

// One lane of the 2048-tap convolution at 48 kHz in blocks of 256 samples:
// multiply-adds per second and their share of one core's FMA peak.
static void BM_Convolution2048(benchmark::State& state)
{
    bench::NoDenormals nd;
    // 512 frames at 96 kHz last as long as 256 at 48 kHz, hence half of kBlock.
    constexpr std::size_t kLength = CabinetConstant::kIrLength, kN = kBlock / 2;
    SIMDFIRFilterFloat fir(kLength);
    fir.Prepare(kN);
    std::vector<float> taps(kLength), x(kN), y(kN);
    // A decaying sine: the envelope falls from 1 to about 0.002 at the last of 2048 taps.
    for (std::size_t i = 0; i < kLength; ++i)
        taps[i] = std::exp(-0.003f * float(i)) * std::sin(0.05f * float(i));
    for (std::size_t i = 0; i < kN; ++i)
        x[i] = std::sin(0.02f * float(i));
    const double t0 = bench::threadCpuSeconds();
    for (auto _ : state)
    {
        fir.Process(taps.data(), x.data(), y.data(), kN);
        benchmark::DoNotOptimize(y.data());
    }
    const double secs = bench::threadCpuSeconds() - t0;
    // Called only after secs is taken, since measuring the peak burns CPU time on this same
    // thread.
    const double peak = bench::fmaPeak();
    // Each output sample needs one multiply-add per tap: 2048 * 256 = 524288 per iteration.
    const double macs = double(kLength) * kN;
    const double macRate = macs * double(state.iterations()) / secs;
    state.counters["mac_per_s"] = macRate;
    state.counters["fma_peak_per_s"] = peak;
    state.counters["fraction_of_fma_peak"] = macRate / peak;
    // Cost of the stage's convolution for one second of stereo audio:
    // two lanes of 48000 samples.
    state.counters["conv_cpu_s_per_stereo_s"] =
        benchmark::Counter(double(kN) / (2.0 * 48000.0), benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}
BENCHMARK(BM_Convolution2048);
