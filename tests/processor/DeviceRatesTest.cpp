// Every device rate and block size a sound card offers, through the
// processor's block path: the chain receives exactly the 96 kHz frames the
// device time asks for, and a steady tone comes out as the same steady tone
// (a dropped or repeated piece of a block would show at once).
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plumo;
using plumo::juce_plugin_template::PluginProcessor;
using plumo::quillon_plugin::DspProcessor;

namespace {

class FrameCounter : public PluginProcessor
{
public:
    using PluginProcessor::PluginProcessor;
    long long internalFrames = 0;

protected:
    void processSegment_(int start, int frames) override
    {
        internalFrames += frames;
        PluginProcessor::processSegment_(start, frames);
    }
};

// Largest deviation of x from the best-fitting sine of frequency w (radians
// per frame), relative to that sine's amplitude; the amplitude goes to *amp.
double residualOfSineFit(const std::vector<float>& x, std::size_t first, double w, double* amp)
{
    double ss = 0, sc = 0, cc = 0, xs = 0, xc = 0;
    for (std::size_t i = first; i < x.size(); ++i)
    {
        const double s = std::sin(w * double(i)), c = std::cos(w * double(i));
        ss += s * s;
        sc += s * c;
        cc += c * c;
        xs += x[i] * s;
        xc += x[i] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (xs * cc - xc * sc) / det, b = (xc * ss - xs * sc) / det;
    *amp = std::hypot(a, b);
    double worst = 0;
    for (std::size_t i = first; i < x.size(); ++i)
        worst = std::max(worst, std::abs(x[i] - (a * std::sin(w * double(i)) + b * std::cos(w * double(i)))));
    return worst / *amp;
}

} // namespace

TEST(DeviceRates, ExactFrameCountsAndASteadyToneAtEveryRateAndBlockSize)
{
    test::TempFolders folders;
    for (double rate : { 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        FrameCounter p(folders.paths());
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add(juce::AudioChannelSet::mono());
        layout.outputBuses.add(juce::AudioChannelSet::stereo());
        ASSERT_TRUE(p.setBusesLayout(layout));
        auto& dsp = *p.dspProcessor;
        dsp.setProgramParameter(DspProcessor::kPreampOn, 0.0f);
        dsp.setProgramParameter(DspProcessor::kCabinetOn, 0.0f);
        dsp.setProgramParameter(DspProcessor::kGateIntensity, 0.0f);

        for (int block = 16; block <= 8192; block *= 2)
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, blocks of " << block);
            p.setRateAndBufferSizeDetails(rate, block);
            p.prepareToPlay(rate, block);
            p.internalFrames = 0;

            const int blocks = std::max(8, static_cast<int>(0.3 * rate) / block);
            const double w = 2.0 * M_PI * 997.0 / rate;
            juce::AudioBuffer<float> buffer(2, block);
            juce::MidiBuffer midi;
            std::vector<float> left, right;
            left.reserve(static_cast<std::size_t>(blocks * block));
            right.reserve(left.capacity());
            long long t = 0;
            for (int b = 0; b < blocks; ++b)
            {
                for (int i = 0; i < block; ++i)
                    buffer.setSample(0, i, static_cast<float>(0.5 * std::sin(w * double(t + i))));
                buffer.clear(1, 0, block);
                p.processBlock(buffer, midi);
                ASSERT_EQ(buffer.getNumSamples(), block);
                left.insert(left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + block);
                right.insert(right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + block);
                t += block;
            }

            // The chain ran at exactly 96 kHz of device time, up to the
            // converter's fixed lag of a few frames.
            const double expected = double(t) * 96000.0 / rate;
            EXPECT_NEAR(double(p.internalFrames), expected, 16.0);

            // Past the start-up (converter lag and output fade), one sine.
            const auto first = static_cast<std::size_t>(std::max(0.1 * rate, 2.0 * block));
            ASSERT_LT(first + static_cast<std::size_t>(0.05 * rate), left.size());
            double amp = 0;
            EXPECT_LT(residualOfSineFit(left, first, w, &amp), 1e-3);
            EXPECT_NEAR(amp, 0.5, 0.01);
            EXPECT_EQ(left, right); // mono material in both lanes
        }
    }
}
