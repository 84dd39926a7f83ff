// The audio thread next to a busy message thread: while parameters move,
// pedals switch, the chain order changes, programs and user impulse responses
// load,
// every device block runs without allocating and without a call that can
// block. Under ThreadSanitizer (-DQUILLON_TSAN=ON) the same test checks the
// hand-over of every value between the two threads.
#include "support/AllocationCounter.h"
#include "ProcessorTestSupport.h"
#include "WaitCounter.h"
#include "presets/ProgramFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <mutex>
#include <random>
#include <thread>

using namespace plumo;
using plumo::juce_plugin_template::PluginProcessor;
using plumo::juce_plugin_template::ProgramFile;
using plumo::quillon_plugin::DspProcessor;

namespace {

// The audio thread fills this through a reference and the test reads it after join(), so the plain
// fields need no atomics. Results are collected here instead of asserted in the loop, because a
// failing assertion would itself allocate.
struct AudioThreadReport
{
    std::size_t allocations = 0;
    std::size_t waits = 0;
    int blocks = 0;
    bool finite = true;
};

} // namespace

// Control case for the test below: one uncontended lock must count as one wait and the unlock as
// none. Otherwise a counter that saw nothing would make the zero expected there meaningless.
TEST(EngineThreads, WaitCounterSeesALock)
{
    if (!test::WaitCounter::available())
        GTEST_SKIP() << "the sanitizer owns the lock functions";
    std::mutex m;
    test::WaitCounter::arm();
    m.lock();
    m.unlock();
    EXPECT_EQ(test::WaitCounter::disarm(), 1u);
}

TEST(EngineThreads, AudioThreadNeitherAllocatesNorWaitsWhileTheMessageThreadChangesEverything)
{
    test::TempFolders folders;
    PluginProcessor p(folders.paths());
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::mono());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    ASSERT_TRUE(p.setBusesLayout(layout));
    constexpr int block = 128;
    p.setRateAndBufferSizeDetails(48000.0, block); // the converter runs
    p.prepareToPlay(48000.0, block);

    auto& apvts = *p.apvtsManager;
    // Indices without a parameter are skipped, so the list holds no null pointers. The size check
    // after it also keeps random() % program.size() below from dividing by zero.
    std::vector<juce::RangedAudioParameter*> program;
    for (unsigned i = 0; i < DspProcessor::kNumProgramParams; ++i)
        if (auto* param = apvts.getProgramParameter(apvts.getProgramParameterIdFromParamIndex(i)))
            program.push_back(param);
    ASSERT_GT(program.size(), 400u);
    auto programParam = [&](unsigned index) {
        return apvts.getProgramParameter(apvts.getProgramParameterIdFromParamIndex(index));
    };
    // A slot spans 54 values, with the type at offset 0 and the switch at offset 1: slot 2 gives
    // kFirstPedal + 109. Switching the pedals on first starts the run with their code active in
    // the audio thread.
    for (unsigned s = 0; s < 8; ++s)
        if (auto* on = programParam(DspProcessor::kFirstPedal + 54 * s + 1))
            on->setValueNotifyingHost(1.0f);

    std::atomic<bool> stop{ false };
    AudioThreadReport report;
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, block);
        juce::MidiBuffer midi;
        // Storage is reserved before the counters start, because a buffer growing in addEvent()
        // inside the loop would be counted as an allocation of the audio thread.
        midi.ensureSize(4096);
        std::mt19937 random(7);
        double phase = 0.0;
        // Both counters start on the audio thread itself, after its setup. The message thread goes
        // on allocating meanwhile, so the expected zeros hold only if its activity is not counted.
        test::ScopedAllocationCheck allocations;
        test::WaitCounter::arm();
        while (!stop.load())
        {
            for (int i = 0; i < block; ++i)
            {
                buffer.setSample(0, i, static_cast<float>(0.4 * std::sin(phase)));
                phase += 2.0 * M_PI * 61.7 / 48000.0;
            }
            buffer.clear(1, 0, block);
            midi.clear();
            // Controllers and program changes arrive with the audio.
            if (random() % 4 == 0)
            {
                // The % 128 keeps both data bytes within MIDI's 7 bits, and % block keeps the
                // event inside this block.
                const juce::uint8 cc[] = { 0xb0, static_cast<juce::uint8>(random() % 128),
                                           static_cast<juce::uint8>(random() % 128) };
                midi.addEvent(cc, 3, static_cast<int>(random() % block));
            }
            if (random() % 64 == 0)
            {
                const juce::uint8 pc[] = { 0xc0, static_cast<juce::uint8>(random() % 128) };
                midi.addEvent(pc, 2, static_cast<int>(random() % block));
            }
            p.processBlock(buffer, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < block; ++i)
                    report.finite = report.finite && std::isfinite(buffer.getSample(c, i));
            ++report.blocks;
        }
        report.waits = test::WaitCounter::disarm();
        report.allocations = allocations.count();
    });

    // The message thread: knobs, pedal types, chain order, amplifier and
    // cabinet, user responses, whole programs; timers run in between
    // (synchronisation, program-change requests).
    std::mt19937 random(11);
    ProgramFile defaultProgram, snapshot;
    p.getDefaultProgram(defaultProgram);
    p.getProgram(snapshot);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> ir(2048);
    const auto end = juce::Time::getMillisecondCounter() + 3000;
    for (int round = 0; juce::Time::getMillisecondCounter() < end; ++round)
    {
        for (int k = 0; k < 20; ++k)
            program[random() % program.size()]->setValueNotifyingHost(unit(random));
        for (unsigned s = 0; s < 8; ++s)
            if (random() % 4 == 0)
                if (auto* type = programParam(DspProcessor::kFirstPedal + 54 * s))
                    type->setValueNotifyingHost(unit(random));
        if (auto* routing = programParam(DspProcessor::kPedalRouting); routing && round % 3 == 0)
            routing->setValueNotifyingHost(unit(random));
        if (round % 5 == 0)
        {
            for (std::size_t j = 0; j < ir.size(); ++j)
                ir[j] = std::exp(-0.003f * static_cast<float>(j)) * (unit(random) - 0.5f);
            p.dspProcessor->setProgramDataParameter("User_IR_Param", "/tmp/room.wav", ir.data(), ir.size());
        }
        // Rounds 20, 100 and 180 load the default program, rounds 60 and 140 the snapshot, which
        // is read back after each load. Round 60 therefore reloads what the processor held right
        // after the load of round 20.
        if (round % 40 == 20)
        {
            EXPECT_TRUE(p.setProgram(round % 80 == 20 ? defaultProgram : snapshot));
            p.getProgram(snapshot);
        }
        p.setProgramValue_(DspProcessor::kGateIntensity, unit(random)); // a change from the DSP side
        p.requestSynchronisation();
        // This thread is the message thread, so timers and posted messages get their turn while it
        // dispatches for these 5 ms.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    stop.store(true);
    audio.join();

    // A minimum number of blocks keeps the zero counts from passing merely because the audio
    // thread hardly ran.
    EXPECT_GT(report.blocks, 100);
    EXPECT_EQ(report.allocations, 0u);
    EXPECT_EQ(report.waits, 0u);
    EXPECT_TRUE(report.finite);
}
