/*
 * Times amplifier models on their own, without the host stage around them. Each benchmark picks a
 * model type and its parameter table, and runModel prepares the model, applies the defaults,
 * clears its state and then processes one fixed block over and over. The real-time factor is
 * reported after the loop, when the benchmark's timer has stopped.
 */
#include "BenchSupport.h"

#include "blocks/AlignedAllocator.h"
#include "amps/qv/QVPreamp.h"
#include "amps/ravelin/Ravelin.h"

#include <cmath>
#include <vector>

using namespace plumo;

namespace {

constexpr unsigned kBlock = 256;

// One amplifier model at 96 kHz in blocks of 256 with its knobs at rest,
// fed a bass-like tone; the argument is the channel count.
template <typename Model>
void runModel(benchmark::State& state, const std::vector<juce_plugin_template::ParamDescription>& table)
{
    bench::NoDenormals nd;
    const unsigned channels = static_cast<unsigned>(state.range(0));
    Model amp;
    amp.PrepareToPlay(96000.0f, kBlock);
    // The position in the table is the parameter's index, so the table must be in the model's own
    // order.
    for (unsigned i = 0; i < table.size(); ++i)
        amp.SetParameter(i, table[i].defaultValue);
    amp.MemoryClear();
    FrameBuffer in(kBlock), out(kBlock);
    for (unsigned i = 0; i < kBlock; ++i)
    {
        const float x = 0.5f * std::sin(2.0f * 3.14159265f * 82.5f * float(i) / 96000.0f);
        // In stereo the second lane is the inverted tone, so the lanes differ; in mono it is zero.
        in[i] = float32x2_k(x, channels == 2 ? -x : 0.0f);
    }
    for (auto _ : state)
    {
        amp.Process(in.data(), out.data(), kBlock, channels);
        benchmark::DoNotOptimize(out.data());
    }
    bench::reportRealTimeFactor(state, kBlock, 96000.0);
}

void BM_Ravelin(benchmark::State& state) { runModel<Ravelin>(state, juce_plugin_template::RZParamDescriptor); }
void BM_QVPreamp(benchmark::State& state) { runModel<QVPreamp>(state, juce_plugin_template::QVParamDescriptor); }

} // namespace

BENCHMARK(BM_Ravelin)->Arg(1)->Arg(2);
BENCHMARK(BM_QVPreamp)->Arg(1)->Arg(2);
