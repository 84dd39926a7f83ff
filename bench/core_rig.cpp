// Whole rigs through PluginProcessor::processBlock: mono input, stereo
// output, a device at 48 kHz with blocks of 128, so the converter runs.
#include "BenchSupport.h"

#include "StompBoxConst.h"
#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>

using namespace plumo;
using plumo::juce_plugin_template::PluginProcessor;
using plumo::quillon_plugin::DspProcessor;

namespace {

// One measured configuration: amplifier goes to kPreampType, the position of a pedal in the list
// is its slot number, and roomLevel goes to kRoomLevel.
struct Rig
{
    int amplifier;
    std::vector<int> pedals; // in slot order
    float roomLevel;
};

juce::File benchFolder()
{
    return juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("quillon-bench");
}

void runRig(benchmark::State& state, const Rig& rig)
{
    // Declared first so that JUCE's message manager exists before the processor is built and is
    // still there when it is destroyed.
    juce::ScopedJuceInitialiser_GUI juce;
    plumo::juce_plugin_template::ProcessorPaths paths;
    paths.preferenceFolder = benchFolder().getChildFile("prefs");
    paths.skinsFolder = benchFolder().getChildFile("skins");
    paths.factoryPresets = benchFolder().getChildFile("factory");
    paths.userPresets = benchFolder().getChildFile("user");
    PluginProcessor processor(paths);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::mono());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    processor.setBusesLayout(layout);

    auto& dsp = *processor.dspProcessor;
    dsp.setProgramParameter(DspProcessor::kPreampType, static_cast<float>(rig.amplifier));
    dsp.setProgramParameter(DspProcessor::kPreampOn, 1.0f);
    dsp.setProgramParameter(DspProcessor::kCabinetOn, 1.0f);
    dsp.setProgramParameter(DspProcessor::kRoomLevel, rig.roomLevel);
    for (std::size_t s = 0; s < rig.pedals.size(); ++s)
    {
        // Slot blocks lie 54 parameters apart: the pedal's type goes to the first index and 1.0 to
        // the next. Slot 0 writes 33 and 34, slot 7 writes 411 and 412.
        dsp.setProgramParameter(33 + 54 * static_cast<unsigned>(s), static_cast<float>(rig.pedals[s]));
        dsp.setProgramParameter(33 + 54 * static_cast<unsigned>(s) + 1, 1.0f);
    }
    constexpr int block = 128;
    processor.setRateAndBufferSizeDetails(48000.0, block);
    processor.prepareToPlay(48000.0, block);

    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    double phase = 0.0;
    // processBlock works in place, so the buffer holds the last output and must be refilled before
    // each call. The phase carries on across blocks, which keeps the 55 Hz tone free of jumps; its
    // slow swell peaks at 0.3 * 1.5 = 0.45. Channel 1 is cleared because output was left in it.
    auto fill = [&] {
        for (int i = 0; i < block; ++i)
        {
            buffer.setSample(0, i, static_cast<float>(0.3 * std::sin(phase) * (1.0 + 0.5 * std::sin(phase * 0.01))));
            phase += 2.0 * M_PI * 55.0 / 48000.0;
        }
        buffer.clear(1, 0, block);
    };
    // 200 blocks of 128 frames are about 0.53 s of audio, run before timing starts.
    for (int b = 0; b < 200; ++b) // switches and fades come to rest
    {
        fill();
        processor.processBlock(buffer, midi);
    }
    for (auto _ : state)
    {
        fill();
        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    bench::reportRealTimeFactor(state, block, 48000.0);
}

using namespace plumo::StompBoxConst;

void BM_HeaviestRig(benchmark::State& state)
{
    runRig(state, { 2,
                    { kSubtavoDeluxe, kGrindel, kScorra, kHVNCompressorDeluxe, kSwirlodon, kDualvane, kOrbisel,
                      kBrashford },
                    0.5f });
}

void BM_TypicalRig(benchmark::State& state) { runRig(state, { 0, { kWN260, kScorra, kSwirlodon }, 0.3f }); }

// With no pedals the slot loop does nothing, but runRig still switches the amplifier and the
// cabinet on.
void BM_EmptyRig(benchmark::State& state) { runRig(state, { 0, {}, 0.0f }); }

} // namespace

BENCHMARK(BM_HeaviestRig)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypicalRig)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyRig)->Unit(benchmark::kMicrosecond);
// Expands to main(), so a program can link only one file that has this line.
BENCHMARK_MAIN();
