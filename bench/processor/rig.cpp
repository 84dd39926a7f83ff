// Whole rigs through PluginProcessor::processBlock, a device at 48 kHz with
// blocks of 128, so the converter runs: a mono input with stereo output, and
// as shipped, a stereo device with one input connected (the second silent).
#include "BenchSupport.h"

#include "cabinet/CabinetConstant.h"
#include "networks/GrindelLRUBlocks.h"
#include "networks/ScorraLRUBlocks.h"
#include "networks/WN380LRUBlocks.h"
#include "host/StompBoxConst.h"
#include "pedals/subtavo_deluxe/PitchShifter.h"
#include "processor/PluginProcessor.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace plumo;
using plumo::juce_plugin_template::PluginProcessor;
using plumo::quillon_plugin::DspProcessor;

namespace {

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

// The multiply-adds one second of the heaviest rig needs (mono input, so one
// lane through the networks and the convolution), counted from the loop sizes
// of the code: the products of the three networks, the convolution, the
// converter both ways, the cabinet's resampler and band-limiting filters,
// the room and the pitch-shifter bank. The small filters of the pedals and
// amplifier (each a few tens per frame) are left out: they add a few per cent.
struct MacItem
{
    const char* what;
    double perSecond;
};

std::vector<MacItem> heaviestRigMacs(const PluginProcessor& p)
{
    constexpr double r96 = 96000.0, r48 = 48000.0;
    // Per block of each network and frame: the state update (states x
    // features), the read-out (features x states; Scorra's reads out before
    // and after the update) and the mixing products (features x features;
    // WN380's two layers).
    constexpr double grindel = GrindelLRUBlocks::kBlocks * (2.0 * GrindelLRUBlocks::kFeatures * GrindelLRUBlocks::kStates +
                                                            GrindelLRUBlocks::kFeatures * GrindelLRUBlocks::kFeatures);
    // Scorra's run of 64 frames reads out 65 states.
    constexpr double scorra =
        ScorraLRUBlocks::kBlocks * ((1.0 + 65.0 / 64.0) * ScorraLRUBlocks::kFeatures * ScorraLRUBlocks::kStates +
                                    ScorraLRUBlocks::kFeatures * ScorraLRUBlocks::kFeatures);
    constexpr double wn380 = WN380LRUBlocks::kBlocks * (2.0 * WN380LRUBlocks::kFeatures * WN380LRUBlocks::kStates +
                                                        2.0 * WN380LRUBlocks::kFeatures * WN380LRUBlocks::kFeatures);
    const auto* conv = p.getConverter();
    // Each converted frame blends two neighbouring phase filters.
    const double convIn = conv ? 2.0 * conv->InputConverter().GetTapsPerPhase() : 0.0;
    const double convOut = conv ? 2.0 * conv->OutputConverter().GetTapsPerPhase() : 0.0;
    using namespace CabinetConstant;
    // Per band at the bank's quarter rate: two sections (7), the all-pass (1),
    // two table lookups (2), the single-sideband product (2) and the sum (1),
    // one lane's bank; around the bank two sixth-order low-passes (15 each) and
    // the Up filter (8), both lanes side by side.
    constexpr unsigned bands = SubtavoDlxSpace::PitchShifter::kBands;
    const double bank = bands * 13.0 * r96 / 4.0 + 2.0 * (2.0 * 15.0 + 8.0) * r96;
    return {
        { "networks (Grindel, Scorra, WN380)", (grindel + scorra + wn380) * r96 },
        { "cabinet convolution", double(kIrLength) * r48 },
        { "converter 48 -> 96 kHz (1 lane)", convIn * r96 },
        { "converter 96 -> 48 kHz (2 lanes)", 2.0 * convOut * r48 },
        { "cabinet resampler (2 lanes)", 2.0 * 2.0 * double(kResamplerTaps) * r48 },
        { "cabinet band-limiting (2 x 6 sections, 2 lanes)", 2.0 * 2.0 * 6.0 * 5.0 * r96 },
        { "room (early taps and tank)", 64.0 * r48 },
        { "pitch-shifter bank (1 lane)", bank },
    };
}

// realTime: seconds of audio per CPU second that the rig reached.
void reportFloor(benchmark::State& state, const PluginProcessor& p, double realTime)
{
    const auto items = heaviestRigMacs(p);
    double total = 0.0;
    for (const auto& item : items)
        total += item.perSecond;
    const double peak = bench::fmaPeak();
    const double floorRealTime = peak / total; // seconds of audio per CPU second at the peak
    state.counters["rig_macs_per_audio_s"] = total;
    state.counters["floor_realtime_x"] = floorRealTime;
    state.counters["fraction_of_floor"] = realTime / floorRealTime;
    static bool printed = false;
    if (!printed)
    {
        printed = true;
        std::printf("Multiply-adds per second of audio, heaviest rig:\n");
        for (const auto& item : items)
            std::printf("  %-48s %8.1f M\n", item.what, item.perSecond * 1e-6);
        std::printf("  %-48s %8.1f M\n", "total", total * 1e-6);
        std::printf("One core's single-precision FMA peak: %.1f G multiply-adds per second (best of the run so far)\n",
                peak * 1e-9);
        std::printf("Floor: %.4f of a core, a real-time factor of %.1f; half of it: %.1f\n", total / peak,
                    floorRealTime, floorRealTime / 2.0);
    }
}

enum class Inputs
{
    Mono,           // a mono input bus
    StereoOneInput, // a stereo input bus, the second input silent (as shipped)
    StereoBoth,     // a stereo input bus, both inputs playing
};

void runRig(benchmark::State& state, const Rig& rig, Inputs inputs = Inputs::Mono, bool floor = false)
{
    juce::ScopedJuceInitialiser_GUI juce;
    plumo::juce_plugin_template::ProcessorPaths paths;
    paths.preferenceFolder = benchFolder().getChildFile("prefs");
    paths.skinsFolder = benchFolder().getChildFile("skins");
    paths.factoryPresets = benchFolder().getChildFile("factory");
    paths.userPresets = benchFolder().getChildFile("user");
    PluginProcessor processor(paths);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(inputs == Inputs::Mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    processor.setBusesLayout(layout);

    auto& dsp = *processor.dspProcessor;
    dsp.setProgramParameter(DspProcessor::kPreampType, static_cast<float>(rig.amplifier));
    dsp.setProgramParameter(DspProcessor::kPreampOn, 1.0f);
    dsp.setProgramParameter(DspProcessor::kCabinetOn, 1.0f);
    dsp.setProgramParameter(DspProcessor::kRoomLevel, rig.roomLevel);
    for (std::size_t s = 0; s < rig.pedals.size(); ++s)
    {
        dsp.setProgramParameter(33 + 54 * static_cast<unsigned>(s), static_cast<float>(rig.pedals[s]));
        dsp.setProgramParameter(33 + 54 * static_cast<unsigned>(s) + 1, 1.0f);
    }
    constexpr int block = 128;
    processor.setRateAndBufferSizeDetails(48000.0, block);
    processor.prepareToPlay(48000.0, block);

    juce::AudioBuffer<float> buffer(2, block);
    juce::MidiBuffer midi;
    // Four seconds of the input computed ahead, so that the measured loop
    // holds only the processor's own work.
    std::vector<float> tone(4 * 48000);
    for (std::size_t i = 0; i < tone.size(); ++i)
    {
        const double phase = 2.0 * M_PI * 55.0 / 48000.0 * double(i);
        tone[i] = static_cast<float>(0.3 * std::sin(phase) * (1.0 + 0.5 * std::sin(phase * 0.01)));
    }
    std::size_t position = 0;
    auto fill = [&] {
        buffer.copyFrom(0, 0, tone.data() + position, block);
        position = (position + block) % tone.size();
        if (inputs == Inputs::StereoBoth)
            for (int i = 0; i < block; ++i)
                buffer.setSample(1, i, 0.8f * buffer.getSample(0, i));
        else
            buffer.clear(1, 0, block);
    };
    for (int b = 0; b < 200; ++b) // switches and fades come to rest
    {
        fill();
        processor.processBlock(buffer, midi);
    }
    const double cpu0 = bench::threadCpuSeconds();
    for (auto _ : state)
    {
        fill();
        processor.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
    }
    const double cpu = bench::threadCpuSeconds() - cpu0;
    bench::reportRealTimeFactor(state, block, 48000.0);
    if (floor && cpu > 0.0)
        reportFloor(state, processor, double(block) * double(state.iterations()) / 48000.0 / cpu);
}

using namespace plumo::StompBoxConst;

const Rig kHeaviest{ 2,
                     { kSubtavoDeluxe, kGrindel, kScorra, kHVNCompressorDeluxe, kSwirlodon, kDualvane, kOrbisel,
                       kBrashford },
                     0.5f };
const Rig kTypical{ 0, { kWN260, kScorra, kSwirlodon }, 0.3f };
// The chain set side by side with the Linux peer (scripts/compare-peer.sh).
const Rig kComparable{ 0, { kSubtavo, kHVNCompressor, kScorra, kGrindel, kSwirlodon, kOrbisel }, 0.5f };

void BM_HeaviestRig(benchmark::State& state) { runRig(state, kHeaviest, Inputs::Mono, true); }
void BM_TypicalRig(benchmark::State& state) { runRig(state, kTypical); }
void BM_EmptyRig(benchmark::State& state) { runRig(state, { 0, {}, 0.0f }); }

// As shipped: a stereo device with one input connected.
void BM_HeaviestRigOneOfTwoInputs(benchmark::State& state) { runRig(state, kHeaviest, Inputs::StereoOneInput); }
void BM_ComparableRigOneOfTwoInputs(benchmark::State& state) { runRig(state, kComparable, Inputs::StereoOneInput); }
// Both inputs playing: two lanes through the chain.
void BM_HeaviestRigTwoInputs(benchmark::State& state) { runRig(state, kHeaviest, Inputs::StereoBoth); }
void BM_ComparableRigTwoInputs(benchmark::State& state) { runRig(state, kComparable, Inputs::StereoBoth); }

} // namespace

BENCHMARK(BM_HeaviestRig)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TypicalRig)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyRig)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeaviestRigOneOfTwoInputs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComparableRigOneOfTwoInputs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeaviestRigTwoInputs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ComparableRigTwoInputs)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
