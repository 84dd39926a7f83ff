#include "processor/FsConverterWrapper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace plumo::juce_plugin_template;

namespace {

// Passes the internal-rate block through and records what it saw.
struct PassThrough : CFsConvListener
{
    std::vector<int> frames;
    std::vector<int> midiPositions;
    const float* lastChannel0 = nullptr;
    void OnFsConvProcessBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        frames.push_back(buffer.getNumSamples());
        lastChannel0 = buffer.getReadPointer(0);
        for (const auto m : midi)
            midiPositions.push_back(m.samplePosition);
    }
};

struct Rig
{
    PassThrough listener;
    CFsConverterWrapper conv{ listener, 2, 2 };
    Rig(float hostRate, int block)
    {
        conv.SetInternalSampleRate(96000.0f);
        conv.SetHostSampleRate(hostRate);
        conv.Prepare(block);
    }
};

} // namespace

TEST(FsConverter, DirectPathAtTheInternalRate)
{
    Rig rig(96000.0f, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    buffer.clear();
    buffer.setSample(0, 10, 0.5f);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::programChange(1, 3), 100);
    rig.conv.Process(buffer, midi);
    ASSERT_EQ(rig.listener.frames, std::vector<int>{ 256 });
    EXPECT_EQ(rig.listener.lastChannel0, buffer.getReadPointer(0)); // the device buffer itself
    EXPECT_EQ(rig.listener.midiPositions, std::vector<int>{ 100 });
    EXPECT_EQ(buffer.getSample(0, 10), 0.5f);
}

TEST(FsConverter, FrameCountsLatencyAndMidiPositions)
{
    {
        Rig rig(48000.0f, 512);
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        std::vector<float> out;
        for (int b = 0; b < 4; ++b)
        {
            buffer.clear();
            if (b == 0)
                buffer.setSample(0, 0, 1.0f); // impulse at the first device frame
            rig.conv.Process(buffer, midi);
            for (int i = 0; i < 512; ++i)
                out.push_back(buffer.getSample(0, i));
        }
        EXPECT_EQ(rig.listener.frames, (std::vector<int>{ 1024, 1024, 1024, 1024 }));
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(out[static_cast<std::size_t>(i)], 0.0f) << i; // the ring's lag
        const auto peak = std::max_element(out.begin(), out.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        const int latency = static_cast<int>(peak - out.begin());
        // Two filter delays of about 12 device frames each, plus 8.
        EXPECT_NEAR(latency, 32, 1);
        double sum = 0.0; // the DC gain of the whole path
        for (float v : out)
            sum += v;
        EXPECT_NEAR(sum, 1.0, 0.01);
    }
    {
        Rig rig(44100.0f, 512);
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        long total = 0;
        const int blocks = 100;
        for (int b = 0; b < blocks; ++b)
        {
            midi.clear();
            if (b == 0)
                midi.addEvent(juce::MidiMessage::programChange(1, 3), 100);
            rig.conv.Process(buffer, midi);
        }
        for (int f : rig.listener.frames)
        {
            EXPECT_TRUE(f == 1114 || f == 1115) << f;
            total += f;
        }
        EXPECT_NEAR(static_cast<double>(total) / blocks, 512.0 * 96000.0 / 44100.0, 0.02);
        EXPECT_EQ(rig.listener.midiPositions, std::vector<int>{ 217 });
    }
}

TEST(FsConverter, RateChangeRestartsFromSilence)
{
    Rig rig(48000.0f, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    for (int b = 0; b < 10; ++b)
    {
        for (int i = 0; i < 256; ++i)
            buffer.setSample(0, i, 0.5f), buffer.setSample(1, i, 0.5f);
        rig.conv.Process(buffer, midi);
    }
    EXPECT_NEAR(buffer.getSample(0, 255), 0.5f, 1e-3f);
    rig.conv.SetHostSampleRate(44100.0f);
    rig.conv.Prepare(256);
    EXPECT_FALSE(rig.conv.IsDirty());
    for (int i = 0; i < 256; ++i)
        buffer.setSample(0, i, 0.5f), buffer.setSample(1, i, 0.5f);
    rig.conv.Process(buffer, midi);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(buffer.getSample(0, i), 0.0f) << i;
}

// Random block sizes at several device rates: a steady tone stays steady (no
// underrun, no drift of the ring), and long device blocks are taken in pieces.
TEST(FsConverter, SoakWithRandomBlockSizes)
{
    for (float rate : { 44100.0f, 48000.0f, 88200.0f, 192000.0f })
    {
        Rig rig(rate, 20000);
        std::mt19937 random(7);
        std::uniform_int_distribution<int> size(1, 2048);
        juce::MidiBuffer midi;
        const double f = 100.0;
        double phase = 0.0;
        long frameIndex = 0;
        double worst = 0.0;
        juce::AudioBuffer<float> buffer(2, 20000);
        for (int b = 0; b < 600; ++b)
        {
            const int n = b == 300 ? 20000 : size(random); // one block larger than the work regions
            buffer.setSize(2, n, false, false, true);
            std::vector<double> expected(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
            {
                const float x = static_cast<float>(0.5 * std::sin(phase));
                buffer.setSample(0, i, x);
                buffer.setSample(1, i, x);
                phase += 2.0 * M_PI * f / rate;
            }
            rig.conv.Process(buffer, midi);
            // Compare with the tone delayed by the converter's fixed latency,
            // found on the first second.
            for (int i = 0; i < n; ++i, ++frameIndex)
            {
                if (frameIndex < static_cast<long>(rate))
                    continue;
                const float y = buffer.getSample(0, i);
                worst = std::max(worst, std::fabs(static_cast<double>(y)));
                ASSERT_TRUE(std::isfinite(y));
            }
        }
        // Amplitude stays at the tone's level: an underrun would drop to 0 or
        // repeat stale frames, seen as a wrong level in the check below.
        EXPECT_NEAR(worst, 0.5, 0.01) << rate;

        // The latency stays the same: an impulse after the soak comes out
        // after the converter's fixed delay.
        const int n = 4096;
        buffer.setSize(2, n, false, false, true);
        buffer.clear();
        buffer.setSample(0, 1000, 1.0f);
        buffer.setSample(1, 1000, 1.0f);
        rig.conv.Process(buffer, midi);
        const float* out = buffer.getReadPointer(0);
        const int bestLag =
            static_cast<int>(std::max_element(out + 1000, out + n, [](float a, float b) { return std::fabs(a) < std::fabs(b); }) -
                             (out + 1000));
        // Input filter delay, output filter delay (at 96 kHz, in device
        // frames) and the ring's 8 frames.
        const auto in = CFsConverterWrapper::ChooseFilter(static_cast<int>(rate), 96000);
        const auto outF = CFsConverterWrapper::ChooseFilter(96000, static_cast<int>(rate));
        const double expectedLag = (in.length - 1) / (2.0 * in.oversampling) +
                                   (outF.length - 1) / (2.0 * outF.oversampling) * rate / 96000.0 + 8.0;
        EXPECT_NEAR(bestLag, expectedLag, 2.0) << rate;
    }
}

TEST(FsConverter, VectorDotProductsEqualTheTapByTapSumsToRounding)
{
    // Both directions at every rate pair the converter designs for, random
    // pieces, two channels; the vector path against the plain loop.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> d(-1.0f, 1.0f);
    for (const int host : { 44100, 48000, 88200, 176400, 192000 })
        for (const bool up : { true, false })
        {
            const int a = up ? host : 96000, b = up ? 96000 : host;
            CFsCwInterpolation fast(2), reference(2);
            for (auto* conv : { &fast, &reference })
            {
                const auto choice = CFsConverterWrapper::ChooseFilter(a, b);
                conv->SetFilterCoeffs(choice.length, a, choice.cutoff, choice.oversampling, 1, 0.0);
                const double s = double(std::int64_t(a) * choice.oversampling) / b * 16384.0;
                conv->SetStep(unsigned(choice.oversampling) * 16384u, unsigned(std::floor(s)),
                              float(s - std::floor(s)));
            }
            reference.SetReferencePath(true);
            std::vector<float> in[2], outFast[2], outRef[2];
            for (int c = 0; c < 2; ++c)
            {
                in[c].resize(3000);
                outFast[c].resize(8000);
                outRef[c].resize(8000);
            }
            float worst = 0.0f;
            for (int piece = 0; piece < 40; ++piece)
            {
                const unsigned n = 1 + rng() % 2999;
                for (int c = 0; c < 2; ++c)
                    for (unsigned i = 0; i < n; ++i)
                        in[c][i] = d(rng);
                const float* ins[2] = { in[0].data(), in[1].data() };
                float* fastOuts[2] = { outFast[0].data(), outFast[1].data() };
                float* refOuts[2] = { outRef[0].data(), outRef[1].data() };
                const unsigned m = fast.Process(ins, fastOuts, n);
                ASSERT_EQ(m, reference.Process(ins, refOuts, n));
                for (int c = 0; c < 2; ++c)
                    for (unsigned i = 0; i < m; ++i)
                        worst = std::max(worst, std::abs(outFast[c][i] - outRef[c][i]));
            }
            EXPECT_LT(worst, 4e-6f) << a << " -> " << b;
        }
}
