// A stereo device with one input carrying signal runs one lane through the
// chain. What the listener hears must not change: every model's first lane is
// the one of the two-lane render, and the whole chain gives what a mono
// device gives. Signal arriving on the second input turns its lane back on
// with a fade.
#include "host/DspProcessor.h"
#include "dsp/DspTestSupport.h"
#include "host/PreampConst.h"
#include "host/StompBoxConst.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>

using namespace plumo;
using plumo::quillon_plugin::DspProcessor;

namespace {

constexpr unsigned kBlock = 137; // not a divisor of the networks' runs
constexpr unsigned kFrames = 160 * kBlock;

unsigned slotBase(unsigned s) { return DspProcessor::kFirstPedal + StompBoxConst::kParamsPerSlot * s; }

// One pedal type in all eight slots, one amplifier, every knob of both at a
// value drawn from its range (the same draw for every rig built).
void buildRig(DspProcessor& dsp, int pedal, int amplifier, bool cabinet)
{
    std::mt19937 random(7u + static_cast<unsigned>(pedal * 3 + amplifier));
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto randomise = [&](unsigned index) {
        const auto* d = dsp.getProgramParamDescription(index);
        float v = d ? d->min + (d->max - d->min) * unit(random) : unit(random);
        if (d && d->step == 1.0f)
            v = std::nearbyint(v);
        dsp.setProgramParameter(index, v);
    };
    dsp.setProgramParameter(DspProcessor::kPreampType, static_cast<float>(amplifier));
    dsp.setProgramParameter(DspProcessor::kPreampOn, 1.0f);
    dsp.setProgramParameter(DspProcessor::kCabinetOn, cabinet ? 1.0f : 0.0f);
    dsp.setProgramParameter(DspProcessor::kRoomLevel, 0.5f);
    const auto pedalRange = StompBoxConst::kParamRanges[pedal];
    for (unsigned s = 0; s < StompBoxConst::kNumSlots; ++s)
    {
        dsp.setProgramParameter(slotBase(s), static_cast<float>(pedal));
        dsp.setProgramParameter(slotBase(s) + 1, 1.0f);
        for (unsigned k = pedalRange.begin; k < pedalRange.end; ++k)
            randomise(slotBase(s) + k);
    }
    const auto ampRange = PreampConst::kParamRanges[amplifier];
    for (unsigned k = ampRange.begin; k < ampRange.end; ++k)
        randomise(k);
}

float bass(unsigned j)
{
    const float t = static_cast<float>(j) / 96000.0f;
    return 0.4f * std::sin(2.0f * 3.14159265f * 55.0f * t) * (1.0f + 0.5f * std::sin(7.0f * t)) +
           0.1f * std::sin(2.0f * 3.14159265f * 440.0f * t);
}

// Renders kFrames of the bass on the first input (the second input silent
// when there is one) and returns both outputs. twoLanes keeps the chain on
// two lanes whatever the second input holds: the render before one lane was
// taken for a silent input.
std::array<std::vector<float>, 2> render(DspProcessor& dsp, int inputs, bool twoLanes)
{
    dsp.prepareToPlay(96000.0, static_cast<int>(kBlock), inputs, 2);
    std::vector<float> left(kBlock), right(kBlock, 0.0f);
    std::array<std::vector<float>, 2> out{ std::vector<float>(kFrames), std::vector<float>(kFrames) };
    for (unsigned done = 0; done < kFrames; done += kBlock)
    {
        for (unsigned j = 0; j < kBlock; ++j)
            left[j] = bass(done + j);
        const float* in[2] = { left.data(), right.data() };
        float* o[2] = { out[0].data() + done, out[1].data() + done };
        if (twoLanes)
        {
            dsp.suite().mSecondInputSilentFrames = 0;
            if (done == 0)
                dsp.suite().mCopyRamp.Snap(0.0f);
        }
        dsp.processReplacing(in, o, kBlock, 2);
    }
    return out;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

} // namespace

// Every pedal type (in all eight slots) with the amplifiers taken in turn, and
// every amplifier with an empty board: the first lane of one lane's render is
// the first lane of two lanes' render, bit for bit (the cabinet is off, as its
// room mixes the lanes).
TEST(SecondInputLane, OneLaneGivesTheTwoLaneRendersFirstLane)
{
    test::ScopedNoDenormals nd;
    struct Case
    {
        int pedal, amplifier;
    };
    std::vector<Case> cases;
    for (int t = 1; t <= StompBoxConst::kMaxType; ++t)
        cases.push_back({ t, t % (PreampConst::kMaxType + 1) });
    for (int a = 0; a <= PreampConst::kMaxType; ++a)
        cases.push_back({ 0, a });

    for (const Case c : cases)
    {
        DspProcessor two, one;
        buildRig(two, c.pedal, c.amplifier, false);
        buildRig(one, c.pedal, c.amplifier, false);
        const auto reference = render(two, 2, true);
        const auto oneLane = render(one, 2, false);
        EXPECT_TRUE(sameBits(oneLane[0], reference[0])) << "pedal " << c.pedal << " amplifier " << c.amplifier;
        float peak = 0.0f;
        for (float v : oneLane[0])
            peak = std::max(peak, std::abs(v));
        EXPECT_GT(peak, 1e-3f) << "pedal " << c.pedal << " amplifier " << c.amplifier; // the rig plays
        // The second output is the first lane's result through the cabinet.
        EXPECT_TRUE(sameBits(oneLane[1], oneLane[0])) << "pedal " << c.pedal << " amplifier " << c.amplifier;
    }
}

// With the cabinet and room, a stereo device whose second input is silent
// gives exactly what a mono device gives.
TEST(SecondInputLane, SilentSecondInputSoundsAsAMonoDevice)
{
    test::ScopedNoDenormals nd;
    DspProcessor stereo, mono;
    buildRig(stereo, StompBoxConst::kGrindel, 2, true);
    buildRig(mono, StompBoxConst::kGrindel, 2, true);
    const auto a = render(stereo, 2, false);
    const auto b = render(mono, 1, false);
    EXPECT_TRUE(sameBits(a[0], b[0]));
    EXPECT_TRUE(sameBits(a[1], b[1]));
}

// A neutral chain shows the second lane directly: the second input when it
// plays from the start, the copy of the first input while the second is
// silent, the second input once it carries signal (after a fade without a
// jump), and the copy again after the hold time of silence.
TEST(SecondInputLane, SecondInputTurnsItsLaneOnAndOffWithAFade)
{
    test::ScopedNoDenormals nd;
    DspProcessor dsp;
    dsp.setProgramParameter(DspProcessor::kPreampOn, 0.0f);
    dsp.setProgramParameter(DspProcessor::kCabinetOn, 0.0f);
    dsp.setProgramParameter(DspProcessor::kGateIntensity, 0.0f);
    constexpr unsigned n = 256;
    dsp.prepareToPlay(96000.0, n, 2, 2);
    std::vector<float> left(n), right(n), outL(n), outR(n);
    unsigned frame = 0;
    float lastRight = 0.0f, largestStep = 0.0f;
    auto block = [&](bool rightPlays) {
        for (unsigned j = 0; j < n; ++j)
        {
            left[j] = 0.5f * std::sin(0.01f * static_cast<float>(frame + j));
            right[j] = rightPlays ? -0.3f * std::sin(0.013f * static_cast<float>(frame + j)) : 0.0f;
        }
        const float* in[2] = { left.data(), right.data() };
        float* out[2] = { outL.data(), outR.data() };
        dsp.processReplacing(in, out, n, 2);
        for (unsigned j = 0; j < n; ++j)
        {
            largestStep = std::max(largestStep, std::abs(outR[j] - lastRight));
            lastRight = outR[j];
        }
        frame += n;
    };
    auto expectRight = [&](const std::vector<float>& expected, const char* what) {
        for (unsigned j = 0; j < n; ++j)
            ASSERT_NEAR(outR[j], expected[j], 1e-6f) << what << " frame " << j;
    };

    // Playing from the first block after the prepare step: two lanes at once
    // (there is nothing to fade from).
    // The slots' start-up switch still fades both lanes alike; a fade from
    // the copy would still be under way.
    for (int b = 0; b < 4; ++b)
        block(true);
    for (unsigned j = 0; j < n; ++j)
        ASSERT_NEAR(outR[j] * left[j], outL[j] * right[j], 1e-6f) << "second input playing from the start " << j;
    dsp.prepareToPlay(96000.0, n, 2, 2);
    for (int b = 0; b < 200; ++b) // start-up switches and fades come to rest
        block(false);
    expectRight(left, "silent second input");
    largestStep = 0.0f;
    for (int b = 0; b < 100; ++b) // each block covers 256/960 of the fade's remaining distance
        block(true);
    expectRight(right, "second input playing");
    const float stepWhileTurningOn = largestStep;
    block(false); // the second input stops (its own jump)
    largestStep = 0.0f;
    for (unsigned f = 0; f < 96000 + 100 * n; f += n)
        block(false);
    expectRight(left, "second input silent for the hold time");
    // Both inputs move by less than 0.01 per frame; a jump between the lanes
    // would be near 0.8.
    EXPECT_LT(stepWhileTurningOn, 0.05f);
    EXPECT_LT(largestStep, 0.05f);
}

// Through the cabinet (room off, so its lanes stay alike), the second lane
// takes over where the copy was: when the second input starts with the same
// signal as the first, the second output goes on following the first (the
// cabinet's second convolution continues from the first's past samples, not
// from its own stale ones).
TEST(SecondInputLane, CabinetSecondLaneContinuesFromTheCopy)
{
    test::ScopedNoDenormals nd;
    DspProcessor dsp;
    dsp.setProgramParameter(DspProcessor::kPreampOn, 0.0f);
    dsp.setProgramParameter(DspProcessor::kCabinetOn, 1.0f);
    dsp.setProgramParameter(DspProcessor::kRoomLevel, 0.0f);
    dsp.setProgramParameter(DspProcessor::kGateIntensity, 0.0f);
    constexpr unsigned n = 256;
    dsp.prepareToPlay(96000.0, n, 2, 2);
    std::vector<float> left(n), right(n), outL(n), outR(n);
    unsigned frame = 0;
    auto block = [&](bool rightPlays) {
        for (unsigned j = 0; j < n; ++j)
        {
            left[j] = 0.5f * std::sin(0.01f * static_cast<float>(frame + j));
            right[j] = rightPlays ? left[j] : 0.0f; // the same signal on both inputs
        }
        const float* in[2] = { left.data(), right.data() };
        float* out[2] = { outL.data(), outR.data() };
        dsp.processReplacing(in, out, n, 2);
        frame += n;
    };
    for (int b = 0; b < 200; ++b)
        block(false);
    for (unsigned j = 0; j < n; ++j)
        ASSERT_EQ(outR[j], outL[j]) << "one lane, frame " << j;
    float peak = 0.0f, largest = 0.0f;
    for (int b = 0; b < 8; ++b) // past the convolution's 2048 samples at 48 kHz
    {
        block(true);
        for (unsigned j = 0; j < n; ++j)
        {
            peak = std::max(peak, std::abs(outL[j]));
            largest = std::max(largest, std::abs(outR[j] - outL[j]));
        }
    }
    EXPECT_GT(peak, 0.05f);
    EXPECT_LT(largest, 1e-5f * peak);
}
