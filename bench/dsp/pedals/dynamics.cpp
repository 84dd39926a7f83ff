/*
 * Times the compressors and the envelope filter on noise. Each benchmark pairs a model class with
 * its StompBoxType, and runPedal uses the type to find the model's range in the slot's parameter
 * array. The class and the type must therefore name the same pedal.
 */
#include "BenchSupport.h"

#include "blocks/AlignedAllocator.h"
#include "host/StompBoxConst.h"
#include "pedals/dualvane/Dualvane.h"
#include "pedals/hvn_compressor/HVNCompressor.h"
#include "pedals/hvn_compressor_deluxe/HVNCompressorDeluxe.h"
#include "pedals/wn260/WN260.h"

#include <array>
#include <random>

using namespace plumo;

namespace {

// One pedal at 96 kHz in blocks of 256 stereo frames, activated as the slot
// does it with its default knob values, fed with noise loud enough to keep
// the compressors compressing and the envelope filter moving.
template <typename Model>
void runPedal(benchmark::State& state, StompBoxConst::StompBoxType type)
{
    bench::NoDenormals nd;
    constexpr unsigned kBlock = 256;
    // Sized for a whole slot and indexed by slot-wide numbers; only the entries of this model's
    // range are set to 0.5.
    std::array<float, StompBoxConst::kParamsPerSlot> params{};
    const auto range = StompBoxConst::kParamRanges[type];
    for (unsigned i = range.begin; i < range.end; ++i)
        params[i] = 0.5f;
    Model model(params.data() + range.begin);
    model.PrepareToPlay(96000.0f, kBlock);
    // The model counts its knobs from 0: with a range of 10 to 14, params[10] becomes knob 0 and
    // params[13] knob 3.
    for (unsigned i = range.begin; i < range.end; ++i)
        model.SetParameter(i - range.begin, params[i]);
    model.MemoryClear();

    // The fixed seed gives every run the same noise.
    std::mt19937 rng(5);
    std::normal_distribution<float> noise(0.0f, 0.3f);
    FrameBuffer in(16 * kBlock), out(kBlock);
    for (auto& f : in)
        f = float32x2_k(noise(rng), noise(rng));
    unsigned at = 0;
    for (auto _ : state)
    {
        const float32x2_k* block = in.data() + at * kBlock;
        model.Process(block, block, out.data(), kBlock, 2);
        benchmark::DoNotOptimize(out.data());
        // Steps through the 16 prepared blocks and wraps, so the noise repeats after 4096 frames,
        // about 43 ms.
        at = (at + 1) % 16;
    }
    bench::reportRealTimeFactor(state, kBlock, 96000.0);
}

} // namespace

static void BM_WN260(benchmark::State& s) { runPedal<WN260>(s, StompBoxConst::kWN260); }
static void BM_Dualvane(benchmark::State& s) { runPedal<Dualvane>(s, StompBoxConst::kDualvane); }
static void BM_HVNCompressor(benchmark::State& s) { runPedal<HVNCompressor>(s, StompBoxConst::kHVNCompressor); }
static void BM_HVNCompressorDeluxe(benchmark::State& s)
{
    runPedal<HVNCompressorDeluxe>(s, StompBoxConst::kHVNCompressorDeluxe);
}
BENCHMARK(BM_WN260);
BENCHMARK(BM_Dualvane);
BENCHMARK(BM_HVNCompressor);
BENCHMARK(BM_HVNCompressorDeluxe);
