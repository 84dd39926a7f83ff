// The sample-rate converter alone: a 48 kHz device (one input, two outputs)
// to the chain's 96 kHz and back, in device blocks of 128, with nothing in
// between; its multiply-adds against one core's FMA peak.
#include "BenchSupport.h"

#include "processor/FsConverterWrapper.h"

#include <cmath>

using plumo::juce_plugin_template::CFsConverterWrapper;
using plumo::juce_plugin_template::CFsConvListener;

namespace {

// Writes the input lane into both output lanes, as a mono rig would.
struct MonoToStereo : CFsConvListener
{
    void OnFsConvProcessBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        if (buffer.getNumChannels() > 1)
            buffer.copyFrom(1, 0, buffer, 0, 0, buffer.getNumSamples());
    }
};

void BM_Converter48k(benchmark::State& state)
{
    plumo::bench::NoDenormals nd;
    constexpr int block = 128;
    MonoToStereo listener;
    CFsConverterWrapper conv(listener, 1, 2);
    conv.SetInternalSampleRate(96000.0f);
    conv.SetHostSampleRate(48000.0f);
    conv.Prepare(block);
    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    for (int i = 0; i < block; ++i)
        buffer.setSample(0, i, 0.3f * std::sin(0.01f * float(i)));
    const double cpu0 = plumo::bench::threadCpuSeconds();
    for (auto _ : state)
    {
        conv.Process(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(1));
    }
    const double cpu = plumo::bench::threadCpuSeconds() - cpu0;
    plumo::bench::reportRealTimeFactor(state, block, 48000.0);
    // Each converted frame blends two neighbouring phase filters.
    const double macsPerSecond = 2.0 * conv.InputConverter().GetTapsPerPhase() * 96000.0 +
                                 2.0 * 2.0 * conv.OutputConverter().GetTapsPerPhase() * 48000.0;
    const double audio = double(block) * double(state.iterations()) / 48000.0;
    state.counters["macs_per_audio_s"] = macsPerSecond;
    state.counters["fraction_of_fma_peak"] = cpu > 0.0 ? macsPerSecond * audio / cpu / plumo::bench::fmaPeak() : 0.0;
}

} // namespace

BENCHMARK(BM_Converter48k);
