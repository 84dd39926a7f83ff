/*
 * Times the modulation pedals through one template, which takes the pedal type and its knob count,
 * sets all knobs to 0.5, clears the state and loops over a fixed stereo block.
 */
#include "BenchSupport.h"

#include "blocks/AlignedAllocator.h"
#include "pedals/orbisel/Orbisel.h"
#include "pedals/swirlodon/Swirlodon.h"

#include <cmath>

using namespace plumo;

// Each modulation pedal alone at 96 kHz in blocks of 256, default knobs, on a
// bass-like tone.
template <typename Model, unsigned Knobs>
static void BM_ModulationPedal(benchmark::State& state)
{
    bench::NoDenormals nd;
    float params[Knobs];
    for (float& p : params)
        p = 0.5f;
    Model pedal(params);
    pedal.PrepareToPlay(96000.0f, 256);
    for (unsigned k = 0; k < Knobs; ++k)
        pedal.SetParameter(k, params[k]);
    pedal.MemoryClear();
    FrameBuffer in(256), out(256);
    // 0.0036 radians per frame is about 55 Hz at 96 kHz.
    for (unsigned i = 0; i < 256; ++i)
        in[i] = float32x2_k(0.3f * std::sin(0.0036f * float(i)));
    for (auto _ : state)
    {
        pedal.Process(in.data(), in.data(), out.data(), 256, 2);
        benchmark::DoNotOptimize(out.data());
    }
    bench::reportRealTimeFactor(state, 256, 96000.0);
}
// The number sizes the params array and bounds the SetParameter loop, so it must match the pedal's
// knobs.
BENCHMARK_TEMPLATE(BM_ModulationPedal, Orbisel, 2)->Name("BM_Orbisel");
BENCHMARK_TEMPLATE(BM_ModulationPedal, Swirlodon, 4)->Name("BM_Swirlodon");
