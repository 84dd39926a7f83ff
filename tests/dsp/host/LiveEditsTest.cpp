#include "dsp/DspTestSupport.h"
#include "host/DspProcessor.h"
#include "host/StompBoxConst.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace plumo;
using plumo::quillon_plugin::DspProcessor;

namespace {

constexpr unsigned kBlock = 256; // 128 frames at 48 kHz
constexpr unsigned kSlot = StompBoxConst::kParamsPerSlot;

// A plucked A1 into the first input of two (the second left silent, as on a
// stereo device with one instrument), at the internal rate.
std::vector<float> pluck()
{
    std::vector<float> s(96000);
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        const double t = static_cast<double>(i) / 96000.0;
        double v = 0.0;
        for (int h = 1; h <= 8; ++h)
            v += std::exp(-t * (1.5 + 1.2 * h)) / h * std::sin(2.0 * M_PI * h * 55.0 * t + 0.3 * h);
        const double attack = t < 0.003 ? 0.5 - 0.5 * std::cos(M_PI * t / 0.003) : 1.0;
        s[i] = static_cast<float>(0.3 * attack * v);
    }
    return s;
}

std::vector<float> render(DspProcessor& dsp, const std::vector<float>& signal, unsigned blocks)
{
    std::vector<float> result, first(kBlock), second(kBlock, 0.0f), left(kBlock), right(kBlock);
    for (unsigned b = 0; b < blocks; ++b)
    {
        for (unsigned j = 0; j < kBlock; ++j)
        {
            const std::size_t k = std::size_t{ b } * kBlock + j;
            first[j] = k < signal.size() ? signal[k] : 0.0f;
        }
        const float* in[2] = { first.data(), second.data() };
        float* out[2] = { left.data(), right.data() };
        dsp.processReplacing(in, out, kBlock, 2);
        result.insert(result.end(), left.begin(), left.end());
        result.insert(result.end(), right.begin(), right.end());
    }
    return result;
}

// An overdrive into the WN380 and a cabinet, one pedal on the board.
void startingRig(DspProcessor& dsp)
{
    dsp.setProgramParameter(DspProcessor::kPreampType, 2.0f);
    dsp.setProgramParameter(DspProcessor::kCabinetType, 6.0f);
    dsp.setProgramParameter(DspProcessor::kFirstPedal, 1.0f);
    dsp.setProgramParameter(DspProcessor::kNumberOfPedals, 1.0f);
}

enum Edit : unsigned
{
    kAmp = 1,
    kCabinet = 2,
    kOctave = 4,
    kFilterAndFuzz = 8,
    kReorder = 16,
};

// The edits as the pages write them: the amplifier, the cabinet, pedals
// added at the end of the chain (an octave pedal of the given type, the dual
// filter, the fuzz), the last one moved to the second place. A
// live rig runs silence for a while after each.
void applyEdits(DspProcessor& dsp, unsigned edits, float octave, bool live)
{
    const std::vector<float> silence;
    auto settle = [&] {
        if (live)
            render(dsp, silence, 150);
    };
    if (edits & kAmp)
    {
        dsp.setProgramParameter(DspProcessor::kPreampType, 0.0f);
        settle();
    }
    if (edits & kCabinet)
    {
        dsp.setProgramParameter(DspProcessor::kCabinetType, 7.0f);
        settle();
    }
    std::vector<float> added;
    if (edits & kOctave)
        added.push_back(octave);
    if (edits & kFilterAndFuzz)
        added.insert(added.end(), { 4.0f, 5.0f });
    for (std::size_t k = 0; k < added.size(); ++k)
    {
        dsp.setProgramParameter(DspProcessor::kFirstPedal + kSlot * static_cast<unsigned>(k + 1), added[k]);
        dsp.setProgramParameter(DspProcessor::kNumberOfPedals, static_cast<float>(k + 2));
        settle();
    }
    if ((edits & kReorder) && added.size() == 3)
    {
        std::vector<int> positions{ 0, 2, 3, 1, 4, 5, 6, 7 };
        dsp.setProgramParameter(DspProcessor::kPedalRouting,
                                static_cast<float>(DspProcessor::encodePedalRoutingValue(positions)));
        settle();
    }
}

} // namespace

// A rig edited while it runs sounds as the same values loaded into a fresh
// engine, whether or not a note rang out before the edits.
TEST(LiveEdits, SoundAsTheSameRigLoadedAfresh)
{
    test::ScopedNoDenormals noDenormals;
    const auto note = pluck();
    const std::vector<float> silence;
    struct Case
    {
        const char* name;
        unsigned edits;
        bool noteBefore;
        float octave;
    };
    constexpr unsigned kEvery = kAmp | kCabinet | kOctave | kFilterAndFuzz | kReorder;
    const Case cases[] = {
        { "amplifier switch, octave added", kAmp | kOctave, true, 7.0f },
        { "octave added after a note", kOctave, true, 7.0f },
        { "every edit after a note", kEvery, true, 7.0f },
        { "every edit, nothing played before", kEvery, false, 7.0f },
        { "three-voice octave added after a note", kOctave, true, 10.0f },
        { "every edit with the three-voice octave", kEvery, false, 10.0f },
    };
    for (const auto& c : cases)
    {
        DspProcessor live;
        live.prepareToPlay(96000.0, kBlock, 2, 2);
        startingRig(live);
        render(live, c.noteBefore ? note : silence, 500);
        applyEdits(live, c.edits, c.octave, true);
        render(live, silence, 400);
        const auto edited = render(live, note, 500);

        DspProcessor fresh;
        startingRig(fresh);
        applyEdits(fresh, c.edits, c.octave, false);
        fresh.prepareToPlay(96000.0, kBlock, 2, 2);
        render(fresh, silence, 400);
        const auto loaded = render(fresh, note, 500);

        float level = 0.0f, difference = 0.0f;
        for (std::size_t i = 0; i < edited.size(); ++i)
        {
            level = std::max(level, std::fabs(loaded[i]));
            difference = std::max(difference, std::fabs(edited[i] - loaded[i]));
        }
        EXPECT_GT(level, 0.01f) << c.name;
        EXPECT_LT(difference, 1e-4f) << c.name << ": " << 20.0 * std::log10(difference) << " dB";
    }
}
