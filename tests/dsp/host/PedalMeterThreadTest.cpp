// The pedal meters read the active model's gain reduction from a timer
// thread while the audio thread runs the slot and the message thread changes
// the pedal type. Run under ThreadSanitizer this shows the meter read is free
// of data races; in any build it shows the read never sees garbage.

#include "host/DspProcessor.h"
#include "dsp/DspTestSupport.h"
#include "host/StompBox.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using namespace plumo;

TEST(PedalMeterThreads, MeterReadsWhilePedalsSwitch)
{
    constexpr unsigned kBlock = 256;
    StompBox slot;
    slot.SetParameter(1, 1.0f);
    slot.SetParameter(10, 1.0f); // WN260 Comp: threshold -38 dB
    slot.SetParameter(33, 1.0f); // HVNCompressor Threshold: -32 dB
    slot.SetParameter(46, 1.0f); // HVNCompressorDeluxe Threshold: -39 dB
    slot.Prepare(96000.0f, kBlock); // message thread, before audio runs
    slot.ClearActive();

    std::atomic<bool> stop{ false };
    std::atomic<long> blocks{ 0 };
    std::atomic<long> badReads{ 0 };
    std::atomic<float> largest{ 0.0f };

    std::thread audio([&] {
        test::ScopedNoDenormals nd;
        FrameBuffer io(kBlock), out(kBlock), side(kBlock);
        long frame = 0;
        while (!stop.load())
        {
            for (unsigned i = 0; i < kBlock; ++i, ++frame)
                io[i] = side[i] = float32x2_k((frame & 1) ? -0.5f : 0.5f);
            slot.Process(io.data(), out.data(), side.data(), kBlock, 2);
            blocks.fetch_add(1);
        }
    });

    std::thread meter([&] {
        while (!stop.load())
        {
            const float v = slot.GetActive()->GetStatus(0);
            if (!std::isfinite(v) || v < -1e-3f || v > 200.0f)
                badReads.fetch_add(1);
            if (v > largest.load())
                largest.store(v);
        }
    });

    // Message thread: cycle through the compressors, the envelope filter and
    // the empty slot, leaving each long enough to fade in and compress.
    const int types[] = { 3, 9, 11, 4, 0, 11, 3, 9 };
    for (int round = 0; round < 2; ++round)
        for (const int t : types)
        {
            slot.SetParameter(0, float(t));
            const long until = blocks.load() + 300;
            while (blocks.load() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    stop.store(true);
    audio.join();
    meter.join();

    EXPECT_EQ(badReads.load(), 0);
    // Some compressor was seen reducing the gain by the meter thread.
    EXPECT_GT(largest.load(), 5.0f);
    EXPECT_EQ(slot.GetPendingType(), 9);
}

// The same through the engine: the meters read every slot through
// getPedalStatus while the audio thread runs whole blocks and the message
// thread changes the pedal types.
TEST(PedalMeterThreads, EngineMeterReadsWhilePedalsSwitch)
{
    using quillon_plugin::DspProcessor;
    constexpr std::size_t kBlock = 256;
    DspProcessor dsp;
    dsp.setProgramParameter(DspProcessor::kPreampOn, 0.0f);
    dsp.setProgramParameter(DspProcessor::kCabinetOn, 0.0f);
    dsp.setProgramParameter(DspProcessor::kGateIntensity, 0.0f);
    dsp.setProgramParameter(DspProcessor::kNumberOfPedals, 8.0f);
    dsp.setProgramParameter(DspProcessor::kAllPedalsOn, 1.0f);
    auto slotValue = [](unsigned slot, unsigned k) { return DspProcessor::kFirstPedal + 54 * slot + k; };
    for (unsigned s = 0; s < 8; ++s)
    {
        dsp.setProgramParameter(slotValue(s, 1), 1.0f);
        dsp.setProgramParameter(slotValue(s, 10), 1.0f);
        dsp.setProgramParameter(slotValue(s, 33), 1.0f);
        dsp.setProgramParameter(slotValue(s, 46), 1.0f);
    }
    dsp.prepareToPlay(96000.0, static_cast<int>(kBlock), 2, 2);

    std::atomic<bool> stop{ false };
    std::atomic<long> blocks{ 0 };
    std::atomic<long> badReads{ 0 };
    std::atomic<float> largest{ 0.0f };

    std::thread audio([&] {
        test::ScopedNoDenormals nd;
        std::vector<float> left(kBlock), right(kBlock), outL(kBlock), outR(kBlock);
        const float* in[] = { left.data(), right.data() };
        float* out[] = { outL.data(), outR.data() };
        long frame = 0;
        while (!stop.load())
        {
            for (std::size_t i = 0; i < kBlock; ++i, ++frame)
                left[i] = right[i] = (frame & 1) ? -0.5f : 0.5f;
            dsp.processReplacing(in, out, kBlock, 2);
            blocks.fetch_add(1);
        }
    });

    std::thread meter([&] {
        while (!stop.load())
            for (unsigned s = 0; s < 8; ++s)
            {
                const float v = dsp.getPedalStatus(s, 0);
                if (!std::isfinite(v) || v < -1e-3f || v > 200.0f)
                    badReads.fetch_add(1);
                if (v > largest.load())
                    largest.store(v);
            }
    });

    const int types[] = { 3, 9, 11, 4, 0 };
    for (int round = 0; round < 2; ++round)
        for (unsigned step = 0; step < 5; ++step)
        {
            for (unsigned s = 0; s < 8; ++s)
                dsp.setProgramParameter(slotValue(s, 0), float(types[(step + s) % 5]));
            const long until = blocks.load() + 300;
            while (blocks.load() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    stop.store(true);
    audio.join();
    meter.join();

    EXPECT_EQ(badReads.load(), 0);
    EXPECT_GT(largest.load(), 5.0f);
}
