// The whole chain under abuse, swept over every pedal model in every slot and
// over every amplifier: silence stays silence, a burst of non-finite or tiny
// values is forgotten after a clear, and random knob automation at any block
// size never produces a non-finite or runaway sample.
#include "host/DspProcessor.h"
#include "dsp/DspTestSupport.h"
#include "host/PreampConst.h"
#include "host/StompBoxConst.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>

using namespace plumo;
using plumo::quillon_plugin::DspProcessor;

namespace {

constexpr double kRate = 96000.0;
constexpr unsigned kMaxBlock = 4096;
constexpr unsigned kSettleFrames = 2 * 96000;

struct RigCase
{
    int pedal; // in all eight slots; 0 leaves the board empty
    int amplifier;
};

std::string caseName(const testing::TestParamInfo<RigCase>& info)
{
    return "Pedal" + std::to_string(info.param.pedal) + "Amp" + std::to_string(info.param.amplifier);
}

// Every pedal type with the amplifiers taken in turn, then each amplifier
// with an empty board.
std::vector<RigCase> allCases()
{
    std::vector<RigCase> cases;
    for (int t = 1; t <= StompBoxConst::kMaxType; ++t)
        cases.push_back({ t, t % (PreampConst::kMaxType + 1) });
    for (int a = 0; a <= PreampConst::kMaxType; ++a)
        cases.push_back({ 0, a });
    return cases;
}

class EngineSweep : public testing::TestWithParam<RigCase>
{
protected:
    void SetUp() override
    {
        const auto rig = GetParam();
        dsp.setProgramParameter(DspProcessor::kPreampType, static_cast<float>(rig.amplifier));
        dsp.setProgramParameter(DspProcessor::kPreampOn, 1.0f);
        dsp.setProgramParameter(DspProcessor::kCabinetOn, 1.0f);
        dsp.setProgramParameter(DspProcessor::kRoomLevel, 0.5f);
        for (unsigned s = 0; s < StompBoxConst::kNumSlots; ++s)
        {
            dsp.setProgramParameter(slotBase(s), static_cast<float>(rig.pedal));
            dsp.setProgramParameter(slotBase(s) + 1, 1.0f);
        }
        dsp.prepareToPlay(kRate, static_cast<int>(kMaxBlock), 1, 2);
        for (auto& c : out)
            c.assign(kMaxBlock, 0.0f);
        in.assign(kMaxBlock, 0.0f);
    }

    static unsigned slotBase(unsigned s) { return DspProcessor::kFirstPedal + StompBoxConst::kParamsPerSlot * s; }

    // Runs `frames` frames in blocks of `block`; fill writes the input of a
    // block, check sees every output block.
    template <typename Fill, typename Check>
    void run(unsigned frames, unsigned block, Fill&& fill, Check&& check)
    {
        const float* inputs[1] = { in.data() };
        float* outputs[2] = { out[0].data(), out[1].data() };
        for (unsigned done = 0; done < frames; done += block)
        {
            const unsigned n = std::min(block, frames - done);
            fill(done, n);
            dsp.processReplacing(inputs, outputs, n, 2);
            check(n);
        }
    }

    void runSilence(unsigned frames, unsigned block = 512)
    {
        run(frames, block, [&](unsigned, unsigned n) { std::fill(in.begin(), in.begin() + n, 0.0f); },
            [](unsigned) {});
    }

    float peakOfLastBlock(unsigned n) const
    {
        float peak = 0.0f;
        for (const auto& c : out)
            for (unsigned j = 0; j < n; ++j)
                peak = std::max(peak, std::isfinite(c[j]) ? std::abs(c[j]) : std::numeric_limits<float>::infinity());
        return peak;
    }

    // Every knob of the active pedals and amplifier to a random value inside
    // its range; now and then a switch flips or the chain order changes.
    void randomiseKnobs(std::mt19937& random)
    {
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        auto randomise = [&](unsigned index) {
            // A model whose table is still to come takes values in 0..1.
            const auto* d = dsp.getProgramParamDescription(index);
            float v = d ? d->min + (d->max - d->min) * unit(random) : unit(random);
            if (d && d->step == 1.0f)
                v = std::nearbyint(v);
            dsp.setProgramParameter(index, v);
        };
        const auto rig = GetParam();
        const auto pedalRange = StompBoxConst::kParamRanges[rig.pedal];
        for (unsigned s = 0; s < StompBoxConst::kNumSlots; ++s)
            for (unsigned k = pedalRange.begin; k < pedalRange.end; ++k)
                randomise(slotBase(s) + k);
        const auto ampRange = PreampConst::kParamRanges[rig.amplifier];
        for (unsigned k = ampRange.begin; k < ampRange.end; ++k)
            randomise(k);
        for (unsigned k = DspProcessor::kIrVolume; k <= DspProcessor::kReverbTime; ++k)
            randomise(k);
        if (random() % 16 == 0)
            dsp.setProgramParameter(slotBase(random() % 8) + 1, static_cast<float>(random() % 2));
        if (random() % 16 == 0)
            dsp.setProgramParameter(DspProcessor::kPedalRouting, static_cast<float>(random() % 40320));
    }

    test::ScopedNoDenormals noDenormals; // as the processor's block path runs
    DspProcessor dsp;
    std::vector<float> in;
    std::array<std::vector<float>, 2> out;
};

// A limit above what eight models of a kind in a row reach with random knobs
// (eight compressors with their output gains up come to about +50 dB) and
// far below what an unstable filter or a runaway network reaches within a few
// milliseconds; and the level below which the output counts as silent
// (-110 dB).
constexpr float kBound = 1000.0f;
constexpr float kSilence = 3.2e-6f;

} // namespace

TEST_P(EngineSweep, SilenceInSilenceOutAfterTransients)
{
    // Switches, fades and start-up transients die out: the slowest is the
    // bias step of eight drive pedals in a row through their DC blockers.
    runSilence(kSettleFrames);
    float peak = 0.0f;
    run(9600, 480, [&](unsigned, unsigned n) { std::fill(in.begin(), in.begin() + n, 0.0f); },
        [&](unsigned n) { peak = std::max(peak, peakOfLastBlock(n)); });
    EXPECT_LT(peak, kSilence);
}

TEST_P(EngineSweep, NonFiniteBurstThenClearIsFiniteAndSilentAgain)
{
    runSilence(static_cast<unsigned>(kRate / 4));
    const float burst[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), 1e-40f, -1e-39f, 3.0e38f, 0.5f };
    run(4096, 256, [&](unsigned done, unsigned n) {
        for (unsigned j = 0; j < n; ++j)
            in[j] = burst[(done + j) % std::size(burst)];
    }, [](unsigned) {});

    dsp.prepareToPlay(kRate, static_cast<int>(kMaxBlock), 1, 2); // the host's stop and start
    runSilence(kSettleFrames);
    float peak = 0.0f;
    run(9600, 480, [&](unsigned, unsigned n) { std::fill(in.begin(), in.begin() + n, 0.0f); },
        [&](unsigned n) { peak = std::max(peak, peakOfLastBlock(n)); });
    EXPECT_LT(peak, kSilence);

    // And the rig plays again.
    float playing = 0.0f;
    run(19200, 480, [&](unsigned done, unsigned n) {
        for (unsigned j = 0; j < n; ++j)
            in[j] = 0.3f * std::sin(2.0f * 3.14159265f * 110.0f * static_cast<float>(done + j) / 96000.0f);
    }, [&](unsigned n) { playing = std::max(playing, peakOfLastBlock(n)); });
    EXPECT_TRUE(std::isfinite(playing));
    EXPECT_GT(playing, 1e-3f);
}

TEST_P(EngineSweep, RandomAutomationAtEveryBlockSizeStaysFiniteAndBounded)
{
    std::mt19937 random(0x5eed0 + static_cast<unsigned>(GetParam().pedal * 8 + GetParam().amplifier));
    std::uniform_real_distribution<float> noise(-0.2f, 0.2f);
    float phase = 0.0f;
    for (unsigned block : { 1u, 7u, 64u, 128u, 1024u, 4096u })
    {
        const unsigned frames = std::max(4 * block, 12000u);
        unsigned sinceChange = 0;
        float peak = 0.0f;
        bool finite = true;
        run(frames, block, [&](unsigned, unsigned n) {
            // Knobs move about every 600 frames whatever the block size.
            sinceChange += n;
            if (sinceChange >= 600)
            {
                sinceChange = 0;
                randomiseKnobs(random);
            }
            for (unsigned j = 0; j < n; ++j)
            {
                phase += 2.0f * 3.14159265f * 82.4f / 96000.0f;
                if (phase > 6.2831853f)
                    phase -= 6.2831853f;
                in[j] = 0.7f * std::sin(phase) + noise(random);
            }
        }, [&](unsigned n) {
            for (const auto& c : out)
                for (unsigned j = 0; j < n; ++j)
                {
                    finite = finite && std::isfinite(c[j]);
                    peak = std::max(peak, std::abs(c[j]));
                }
        });
        EXPECT_TRUE(finite) << "block " << block;
        EXPECT_LE(peak, kBound) << "block " << block;
        RecordProperty("peak_block_" + std::to_string(block), std::to_string(peak));
    }
}

INSTANTIATE_TEST_SUITE_P(EveryModel, EngineSweep, testing::ValuesIn(allCases()), caseName);
