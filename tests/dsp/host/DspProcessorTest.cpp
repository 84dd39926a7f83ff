/*
 * Drives the processor the way a host does, through indexed parameter writes, prepareToPlay and
 * block calls, then checks the audio that comes out or the state those writes left in the suite
 * behind it. Parameter tests read that state directly, with no audio running. Audio tests set the
 * knobs, prepare, run enough blocks for the fades to settle and compare the result. The noise gate
 * is also tested alone, with unit signals, so that its output equals its gain.
 */
#include "host/DspProcessor.h"
#include "dsp/DspTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

using namespace plumo;
using plumo::quillon_plugin::DspProcessor;

namespace {

// Planar channel buffers with the pointer arrays the block call takes. The pointers refer to the
// vectors' own storage, so growing a channel after construction, or copying an Io, leaves them
// pointing at the wrong memory.
struct Io
{
    std::vector<std::vector<float>> in, out;
    std::vector<const float*> inPtrs;
    std::vector<float*> outPtrs;

    // Outputs start at -99 so that a channel the processor fails to write stands out from silence.
    Io(int inputs, int outputs, std::size_t n)
        : in(static_cast<std::size_t>(inputs), std::vector<float>(n)),
          out(static_cast<std::size_t>(outputs), std::vector<float>(n, -99.0f))
    {
        for (auto& c : in)
            inPtrs.push_back(c.data());
        for (auto& c : out)
            outPtrs.push_back(c.data());
    }
};

// Empty slots, amplifier and cabinet off, gate open: nothing but the input and
// output scaling.
void makeNeutral(DspProcessor& dsp)
{
    dsp.setProgramParameter(DspProcessor::kPreampOn, 0.0f);
    dsp.setProgramParameter(DspProcessor::kCabinetOn, 0.0f);
    // At intensity 0 the gate's floor is 1, so even a closed gate lets the signal through
    // unchanged.
    dsp.setProgramParameter(DspProcessor::kGateIntensity, 0.0f);
}

// Feeds the same input block each time and keeps only the last output. The output count comes from
// the buffers, not from the prepared layout, so a mono rig can still be handed two arrays.
void run(DspProcessor& dsp, Io& io, std::size_t n, int blocks)
{
    for (int b = 0; b < blocks; ++b)
        dsp.processReplacing(io.inPtrs.data(), io.outPtrs.data(), n, static_cast<int>(io.outPtrs.size()));
}

} // namespace

TEST(DspProcessor, IndexMapWritesAndTheirEffects)
{
    DspProcessor dsp;
    // The checks below look at targets and pending values right after a write. Nothing is prepared
    // or processed in this test, so no fade moves them in between.
    auto& s = dsp.suite();

    // The return value tells whether the stored value changed, hence true for the first write and
    // false for the repeat.
    EXPECT_TRUE(dsp.setProgramParameter(467, 3.0f));
    EXPECT_FALSE(dsp.setProgramParameter(467, 3.0f));
    EXPECT_EQ(dsp.getProgramParameter(467), 3.0f);
    EXPECT_TRUE(dsp.setProgramParameter(467, std::numeric_limits<float>::quiet_NaN())); // NaN always changes
    // Index 468 is the last program parameter. Writes beyond the end throw, while reads beyond it
    // return 0.
    EXPECT_THROW(dsp.setProgramParameter(469, 1.0f), std::out_of_range);
    EXPECT_THROW(dsp.setGlobalParameter(10, 1.0f), std::out_of_range);
    EXPECT_EQ(dsp.getProgramParameter(1000), 0.0f);
    EXPECT_EQ(dsp.getGlobalParameter(10), 0.0f);

    struct GainCase { unsigned index; float db; float gain; };
    // Decibels become linear gain as 10^(dB/20): 6 dB gives 1.995 and -36 dB gives 0.0158. Below
    // -36 the cabinet volume is a true mute, so -36.5 gives 0 rather than 0.015.
    for (const GainCase c : { GainCase{ 29, -36.0f, 0.015848932f }, GainCase{ 29, -36.5f, 0.0f },
                              GainCase{ 30, 0.0f, 1.0f }, GainCase{ 30, 6.0f, 1.9952623f } })
    {
        dsp.setProgramParameter(c.index, c.db);
        const float g = c.index == 29 ? s.mCabinet.mIrGain.load() : s.mCabinet.mDirectGain.load();
        EXPECT_NEAR(g, c.gain, 1e-6f) << c.index << " " << c.db;
    }

    struct RoomCase { float v, level, wet, dry; };
    // The level is cut to hundredths and clamped to 0..1, so 0.999 becomes 0.99 and 1.7 becomes 1.
    // The low cases fit wet = 1.5 x level and dry = 1 - level / 2: 0.25 gives 0.375 and 0.875. The
    // case at 0.99 fits wet = 0.5 + level / 2 and dry = 1.5 x (1 - level), which gives 0.995 and
    // 0.015.
    for (const RoomCase c : { RoomCase{ 0.999f, 0.99f, 0.995f, 0.015f }, RoomCase{ 0.25f, 0.25f, 0.375f, 0.875f },
                              RoomCase{ 0.29f, 0.29f, 0.435f, 0.855f }, RoomCase{ 1.7f, 1.0f, 1.0f, 0.0f },
                              RoomCase{ -0.3f, 0.0f, 0.0f, 1.0f } })
    {
        dsp.setProgramParameter(31, c.v);
        EXPECT_NEAR(s.mCabinet.mReverb.mReverbLevel.load(), c.level, 1e-6f) << c.v;
        EXPECT_NEAR(s.mCabinet.mReverb.mWetTarget.load(), c.wet, 1e-6f) << c.v;
        EXPECT_NEAR(s.mCabinet.mReverb.mDryTarget.load(), c.dry, 1e-6f) << c.v;
        // The raw value is kept without truncation or clamping. Cabinet parameters start at index
        // 27, so index 31 is entry 4.
        EXPECT_EQ(s.mCabinet.mParams[4].load(), c.v);
    }
    // Every room level step of the knob survives the truncation.
    for (int i = 0; i <= 100; ++i)
    {
        // Products such as 29 * 0.01f are not exact, so a plain cut to hundredths could land one
        // step low. The tolerance is far smaller than a step, so a lost step fails.
        dsp.setProgramParameter(31, static_cast<float>(i) * 0.01f);
        EXPECT_NEAR(s.mCabinet.mReverb.mReverbLevel.load(), static_cast<float>(i) * 0.01f, 1e-6f) << i;
    }

    dsp.setProgramParameter(32, 250.0f);
    EXPECT_FLOAT_EQ(s.mCabinet.mReverb.mReverbTime.load(), 0.25f);

    // A cabinet type write always restarts the fade, even for the same type.
    s.mCabinet.mFadeTarget.store(1.0f);
    // The target was set to 1 just before, so the 0 checked below can come only from this write.
    // The value 2.5 selects type 2, not 3.
    dsp.setProgramParameter(28, 2.5f);
    EXPECT_EQ(s.mCabinet.mType.load(), 2);
    EXPECT_EQ(s.mCabinet.mFadeTarget.load(), 0.0f);
    s.mCabinet.mFadeTarget.store(1.0f);
    // Differs from the stored 2.5 but selects the same type, which separates a changed value from
    // a changed type.
    dsp.setProgramParameter(28, 2.4f);
    EXPECT_EQ(s.mCabinet.mType.load(), 2);
    EXPECT_EQ(s.mCabinet.mFadeTarget.load(), 0.0f);

    dsp.setProgramParameter(27, 0.4f);
    EXPECT_EQ(s.mCabinet.mOnTarget.load(), 0.0f);
    dsp.setProgramParameter(27, 0.6f);
    EXPECT_EQ(s.mCabinet.mOnTarget.load(), 1.0f);

    // Unlike the cabinet switch above, this target takes the value as it is, with no rounding to 0
    // or 1.
    dsp.setProgramParameter(465, 0.5f);
    EXPECT_EQ(s.mStompBoxes.mAllOnTarget.load(), 0.5f);

    dsp.setProgramParameter(466, 0.2f);
    EXPECT_NEAR(s.mGate.GetFloor(), 0.25f, 1e-6f);

    // Pedal slot values reach their slot.
    dsp.setProgramParameter(33 + 54 * 3 + 1, 0.0f);
    // Each slot owns 54 parameters from index 33, so slot 3 starts at 195, with the type at offset
    // 0 and the switch at offset 1. Eight slots end at 464, just before the board switch at 465.
    EXPECT_EQ(s.mStompBoxes.slots[3].GetOnTarget(), 0.0f);
    dsp.setProgramParameter(33 + 54 * 3 + 0, 5.0f);
    // A type write only marks the model as pending; the block call makes the actual switch.
    EXPECT_EQ(s.mStompBoxes.slots[3].GetPendingType(), 5);
    dsp.setProgramParameter(0, 2.0f);
    EXPECT_EQ(s.mPreamp.GetPendingType(), 2);

    using Order = std::array<std::uint8_t, 8>;
    auto order = [&] { return StompBoxes::UnpackOrder(s.mStompBoxes.mOrder.load()); };
    // Eight slots have 8! = 40320 orders, numbered 0 to 40319, and the last one is the full
    // reversal.
    dsp.setProgramParameter(468, 40319.0f);
    EXPECT_EQ(order(), (Order{ 7, 6, 5, 4, 3, 2, 1, 0 }));
    // One past the last order: the parameter stores the number, but the chain keeps its previous
    // order.
    dsp.setProgramParameter(468, 40320.0f);
    EXPECT_EQ(dsp.getProgramParameter(468), 40320.0f);
    EXPECT_EQ(order(), (Order{ 7, 6, 5, 4, 3, 2, 1, 0 }));
    // The number ranks the positions given to the slots, not the chain itself. 5760 = 1 x 5040 + 1
    // x 720 puts slot 0 at position 1, slot 1 at position 2 and slot 2 at position 0, so the chain
    // reads 2, 0, 1.
    dsp.setProgramParameter(468, 5760.0f);
    EXPECT_EQ(order(), (Order{ 2, 0, 1, 3, 4, 5, 6, 7 }));
    dsp.setProgramParameter(468, 0.0f);
    EXPECT_EQ(order(), (Order{ 0, 1, 2, 3, 4, 5, 6, 7 }));

    // Tuner switch follows the rounded global value.
    dsp.setGlobalParameter(8, 0.5f);
    // Exactly one half still rounds down to off.
    EXPECT_FALSE(s.mTuner.IsEnabled());
    dsp.setGlobalParameter(8, 0.51f);
    EXPECT_TRUE(s.mTuner.IsEnabled());
}

TEST(DspProcessor, NeutralRigPassesInputForEveryLayout)
{
    test::ScopedNoDenormals nd;
    struct Layout { int in, out; };
    for (const Layout layout : { Layout{ 1, 1 }, Layout{ 1, 2 }, Layout{ 2, 2 } })
    {
        DspProcessor dsp;
        makeNeutral(dsp);
        dsp.prepareToPlay(96000.0, 256, layout.in, layout.out);
        // Two output buffers even for the mono layout, so that the clearing of the spare array can
        // be checked.
        Io io(layout.in, 2, 256);
        for (std::size_t j = 0; j < 256; ++j)
        {
            io.in[0][j] = 0.5f * std::sin(0.01f * static_cast<float>(j));
            // A different level, frequency and phase on the right, so swapped or mixed lanes would
            // show.
            if (layout.in == 2)
                io.in[1][j] = -0.25f * std::cos(0.013f * static_cast<float>(j));
        }
        // 200 blocks of 256 frames are about 0.53 s at 96 kHz.
        run(dsp, io, 256, 200); // start-up switches and fades come to rest
        run(dsp, io, 256, 1);
        for (std::size_t j = 0; j < 256; ++j)
        {
            EXPECT_NEAR(io.out[0][j], io.in[0][j], 1e-7f) << layout.in << layout.out << " " << j;
            if (layout.out == 2)
            {
                // Mono material reaches the cabinet, and so the output, in both lanes.
                const float right = layout.in == 2 ? io.in[1][j] : io.in[0][j];
                EXPECT_NEAR(io.out[1][j], right, 1e-7f) << layout.in << layout.out << " " << j;
            }
            else
            {
                EXPECT_EQ(io.out[1][j], 0.0f); // a mono device's second array is cleared
            }
        }
    }
}

TEST(DspProcessor, ZeroFrameCallCompletesAPendingSwitchAndUnpreparedDoesNothing)
{
    DspProcessor dsp;
    makeNeutral(dsp);
    dsp.prepareToPlay(48000.0, 512, 1, 2);
    // Prepared for 512 frames, the processor works with an internal block of 1024, the size used
    // in the calls below.
    EXPECT_EQ(dsp.getInternalBlockSize(), 1024u);
    Io io(1, 2, 1024);
    run(dsp, io, 1024, 4);
    auto& slot = dsp.suite().mStompBoxes.slots[0];
    dsp.setProgramParameter(33, float(StompBoxConst::kOrbisel));
    run(dsp, io, 1024, 1); // fades to rest at 0
    // The fade has finished, yet the old model is still active: the swap waits for the next block
    // call.
    EXPECT_NE(slot.GetActive(), slot.GetModel(StompBoxConst::kOrbisel));
    // A call with no frames carries out the swap without producing any audio.
    dsp.processReplacing(io.inPtrs.data(), io.outPtrs.data(), 0, 2);
    EXPECT_EQ(slot.GetActive(), slot.GetModel(StompBoxConst::kOrbisel));

    dsp.releaseResources();
    std::fill(io.out[0].begin(), io.out[0].end(), -5.0f);
    // Same length as before, so the input pointers stay valid. The input is not silent, so any
    // processing would overwrite the -5 marker.
    io.in[0].assign(1024, 0.3f);
    run(dsp, io, 1024, 1);
    EXPECT_EQ(io.out[0][0], -5.0f);
    // Prepared again, so that the null outputs are met by a running processor and not by the
    // unprepared early exit.
    dsp.prepareToPlay(48000.0, 512, 1, 2);
    dsp.processReplacing(io.inPtrs.data(), nullptr, 1024, 0); // null outputs: nothing
}

// Three pedals that do not commute (fuzz, phaser, octave) in slots 0, 1 and 2,
// chained 2, 0, 1 by routing 5760, must sound exactly like the same pedals
// placed in that order in slots 0 to 2 with the identity routing, and unlike
// the pedals taken in slot order.
TEST(DspProcessor, RoutingRunsSlotsInChainOrder)
{
    test::ScopedNoDenormals nd;
    using StompBoxConst::kGrindel;
    using StompBoxConst::kOrbisel;
    using StompBoxConst::kSubtavo;
    // Renders about 1.07 s through a fresh processor, so no filter or fade state carries over
    // between the three versions.
    auto render = [](std::array<int, 3> types, float routing) {
        DspProcessor dsp;
        makeNeutral(dsp);
        for (unsigned s = 0; s < 3; ++s)
        {
            dsp.setProgramParameter(33 + 54 * s, float(types[s]));
            dsp.setProgramParameter(33 + 54 * s + 1, 1.0f);
        }
        dsp.setProgramParameter(DspProcessor::kPedalRouting, routing);
        dsp.prepareToPlay(96000.0, 512, 1, 1);
        Io io(1, 1, 512);
        std::vector<float> out;
        for (int b = 0; b < 200; ++b)
        {
            for (std::size_t j = 0; j < 512; ++j)
            {
                // Time counts from the first block, which keeps the tones continuous across block
                // borders.
                const float t = static_cast<float>(b * 512 + int(j)) / 96000.0f;
                io.in[0][j] = 0.3f * std::sin(2.0f * 3.1415927f * 82.4f * t) + 0.1f * std::sin(2.0f * 3.1415927f * 220.0f * t);
            }
            run(dsp, io, 512, 1);
            out.insert(out.end(), io.out[0].begin(), io.out[0].end());
        }
        return out;
    };
    // Routing 5760 runs slot 2, then 0, then 1: Subtavo, Grindel, Orbisel, the same sequence the
    // reference has in slots 0 to 2.
    const auto routed = render({ kGrindel, kOrbisel, kSubtavo }, 5760.0f);
    const auto reference = render({ kSubtavo, kGrindel, kOrbisel }, 0.0f);
    const auto slotOrder = render({ kGrindel, kOrbisel, kSubtavo }, 0.0f);

    float peak = 0.0f, sameOrder = 0.0f, otherOrder = 0.0f;
    for (std::size_t i = 0; i < routed.size(); ++i)
    {
        peak = std::max(peak, std::fabs(reference[i]));
        sameOrder = std::max(sameOrder, std::fabs(routed[i] - reference[i]));
        otherOrder = std::max(otherOrder, std::fabs(routed[i] - slotOrder[i]));
    }
    // Without real signal the comparison below would pass on two silent renders.
    EXPECT_GT(peak, 0.05f);
    EXPECT_LE(sameOrder, 1e-6f * peak) << sameOrder << " of " << peak;
    // Shows that order matters for these pedals; otherwise the match above would prove nothing
    // about routing.
    EXPECT_GT(otherOrder, 0.1f * peak) << otherOrder << " of " << peak;
}

TEST(DspProcessor, UserResponseLoad)
{
    DspProcessor dsp;
    auto& cab = dsp.suite().mCabinet;

    // Independent K-weighting in double precision.
    auto weightedEnergy = [&](const float* ir) {
        const double b[2][3] = { { 1.5351249, -2.6916962, 1.1983929 }, { 1.0, -2.0, 1.0 } };
        const double a[2][2] = { { -1.6906593, 0.7324808 }, { -1.9900475, 0.9900723 } };
        std::vector<double> x(ir, ir + 2048);
        // The two sections run in series: each overwrites x with its output, which the next one
        // reads, and starts from zero history.
        for (int sct = 0; sct < 2; ++sct)
        {
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            for (auto& v : x)
            {
                const double y = b[sct][0] * v + b[sct][1] * x1 + b[sct][2] * x2 - a[sct][0] * y1 - a[sct][1] * y2;
                x2 = x1;
                x1 = v;
                y2 = y1;
                y1 = y;
                v = y;
            }
        }
        double e = 0;
        for (double v : x)
            e += v * v;
        return e;
    };

    std::vector<float> longIr(4096);
    for (std::size_t j = 0; j < longIr.size(); ++j)
        longIr[j] = std::exp(-0.002f * static_cast<float>(j)) * std::sin(0.05f * static_cast<float>(j));
    dsp.setProgramDataParameter("User_IR_Param", "/tmp/x.wav", longIr.data(), longIr.size());
    EXPECT_TRUE(cab.mUserIrValid.load());
    EXPECT_EQ(cab.mFadeTarget.load(), 0.0f);
    // The load scales the response so that the root of its weighted energy is 0.3548, which is -9
    // dB.
    EXPECT_NEAR(std::sqrt(weightedEnergy(cab.UserIr())), 0.3548134, 1e-4);
    // Only the first 2048 samples were used: their ratio is kept.
    EXPECT_NEAR(cab.UserIr()[100] / cab.UserIr()[200], longIr[100] / longIr[200], 1e-4f);

    std::vector<float> shortIr{ 0.5f, -0.25f, 0.125f, 0, 0, 0, 0, 0, 0, 0.01f };
    dsp.setProgramDataParameter("", "", shortIr.data(), shortIr.size());
    EXPECT_NEAR(std::sqrt(weightedEnergy(cab.UserIr())), 0.3548134, 1e-4);
    for (std::size_t j = 10; j < 2048; ++j)
        ASSERT_EQ(cab.UserIr()[j], 0.0f);

    auto allZero = [&] {
        // A NaN also compares unequal to zero, so one left in the response makes this return
        // false.
        for (std::size_t j = 0; j < 2048; ++j)
            if (cab.UserIr()[j] != 0.0f)
                return false;
        return true;
    };
    // Zero energy gives no usable scale; the result must be zeros and not the NaN of a division by
    // zero.
    std::vector<float> zeros(300, 0.0f);
    dsp.setProgramDataParameter("", "", zeros.data(), zeros.size());
    EXPECT_TRUE(allZero());
    // One NaN among usable samples must not reach the stored response, which stays at zero.
    shortIr[3] = std::numeric_limits<float>::quiet_NaN();
    dsp.setProgramDataParameter("", "", shortIr.data(), shortIr.size());
    EXPECT_TRUE(allZero());
    dsp.setProgramDataParameter("", "", nullptr, 0);
    EXPECT_TRUE(allZero());
}

TEST(NoiseGate, IntensityLawsAndIndependentLanes)
{
    struct Case { float v, floor, sensitivity; };
    // The floors fit (1 - v / 0.4)^2 up to 0.4 and are 0 from there on: 0.2 gives 0.25. Intensity
    // 1.5 behaves as 1.
    const Case cases[] = {
        { 0.0f, 1.0f, 0.875f }, { 0.2f, 0.25f, 0.5750f }, { 0.4f, 0.0f, 0.34166f },
        { 0.5f, 0.0f, 0.25000f }, { 1.0f, 0.0f, 0.041656494f }, { 1.5f, 0.0f, 0.041656494f },
    };
    for (const auto& c : cases)
    {
        NoiseGate g;
        g.SetIntensity(c.v);
        EXPECT_NEAR(g.GetFloor(), c.floor, 1e-5f) << c.v;
        EXPECT_NEAR(g.GetSensitivity(), c.sensitivity, 1e-4f) << c.v;
    }
    // Opening thresholds: about -71, -60 and -44.6 dB of full scale.
    struct Threshold { float v, db; };
    for (const Threshold t : { Threshold{ 0.0f, -71.0f }, Threshold{ 0.5f, -60.2f }, Threshold{ 1.0f, -44.6f } })
    {
        NoiseGate g;
        g.SetIntensity(t.v);
        // The threshold is the level whose product with 4096 and the sensitivity is 1. At 0.5 the
        // sensitivity is 0.25, so it is 1/1024, or -60.2 dB; a smaller sensitivity means a higher
        // threshold.
        EXPECT_NEAR(20.0f * std::log10(1.0f / (4096.0f * g.GetSensitivity())), t.db, 0.2f) << t.v;
    }

    // Intensity 1: the left lane plays above the threshold and opens; the
    // right lane is silent and stays closed.
    NoiseGate g;
    g.SetIntensity(1.0f);
    g.Prepare(96000.0f);
    g.Clear();
    // The left lane is at -40 dB, above the threshold of -44.6 dB. The gate listens to this buffer
    // and applies its gain to the other.
    FrameBuffer detector(64, float32x2_k(0.01f, 0.0f));
    FrameBuffer io(64, float32x2_k(1.0f, 1.0f));
    for (int b = 0; b < 16; ++b) // the gain moves by 2 x 0.01 of the distance per frame
    {
        // The gain is applied in place, so without the refill it would compound from block to
        // block. With ones going in, the output is the gain itself.
        std::fill(io.begin(), io.end(), float32x2_k(1.0f, 1.0f));
        g.Process(detector.data(), io.data(), 64);
    }
    // After 1024 frames the remaining distance is 0.98^1024, about 1e-9, well inside the
    // tolerance.
    EXPECT_NEAR(io[63][0], 1.0f, 1e-4f);
    EXPECT_EQ(io[63][1], 0.0f);

    // Intensity 0 passes everything exactly.
    NoiseGate open;
    open.SetIntensity(0.0f);
    open.Prepare(96000.0f);
    open.Clear();
    FrameBuffer silent(64);
    FrameBuffer signal(64, float32x2_k(0.7f, -0.3f));
    // The detector is silent, so the gate never opens; the signal survives because the floor is 1.
    open.Process(silent.data(), signal.data(), 64);
    EXPECT_EQ(signal[10][0], 0.7f);
    EXPECT_EQ(signal[10][1], -0.3f);
}

// After a note of 0.5 stops, the gate at intensity 1 stays open while its
// opening envelope (falling 60 dB in 101.6 ms) is above the threshold of
// -44.6 dB (65.4 ms), then closes with it; the shrinking closing speed keeps
// the tail moving. Below intensity 0.4 it only attenuates, down to its floor.
TEST(NoiseGate, ClosesAfterTheInputStops)
{
    auto tail = [](float intensity) {
        NoiseGate g;
        g.SetIntensity(intensity);
        g.Prepare(96000.0f);
        g.Clear();
        // 96 frames are one millisecond at 96 kHz, so loop counts and indices into the result read
        // as milliseconds.
        FrameBuffer note(96, float32x2_k(0.5f, 0.0f)), silence(96);
        FrameBuffer io(96);
        for (int ms = 0; ms < 200; ++ms)
        {
            std::fill(io.begin(), io.end(), float32x2_k(1.0f, 1.0f));
            g.Process(note.data(), io.data(), 96);
        }
        std::vector<float> gain; // at the end of each millisecond after the note
        for (int ms = 0; ms < 1000; ++ms)
        {
            std::fill(io.begin(), io.end(), float32x2_k(1.0f, 1.0f));
            g.Process(silence.data(), io.data(), 96);
            gain.push_back(io[95][0]);
        }
        return gain;
    };
    auto db = [](float g) { return 20.0f * std::log10(g); };

    const auto closing = tail(1.0f);
    // The note is at -6 dB, 38.6 dB above the threshold, and falling 60 dB in 101.6 ms takes 65.4
    // ms to cover that. After 60 ms the gate is therefore still open.
    EXPECT_GE(closing[59], 0.9999f);
    // Index 166 is the end of millisecond 167, that is 65.4 + 101.6, when the gain has fallen by
    // 60 dB.
    EXPECT_NEAR(db(closing[166]), -60.0f, 2.0f);
    EXPECT_LT(db(closing[499]), -120.0f);
    for (std::size_t ms = 1; ms < closing.size(); ++ms)
        ASSERT_LE(closing[ms], closing[ms - 1]) << ms;
    // Strictly lower, so a tail that stalls at some small gain fails here, though the loop above
    // would accept it.
    EXPECT_LT(closing[999], closing[899]);

    const auto attenuating = tail(0.2f);
    EXPECT_NEAR(attenuating[999], 0.25f, 1e-4f);
}

TEST(DspProcessor, NoAllocationWhileSwitchingPedalsAmplifierAndRouting)
{
    test::ScopedNoDenormals nd;
    DspProcessor dsp;
    // Preparing comes before the allocation check starts, so memory taken here is not counted.
    dsp.prepareToPlay(96000.0, 512, 2, 2);
    Io io(2, 2, 512);
    for (std::size_t j = 0; j < 512; ++j)
        io.in[0][j] = io.in[1][j] = 0.3f * std::sin(0.02f * static_cast<float>(j));
    std::size_t allocations = 0;
    {
        test::ScopedAllocationCheck check;
        for (int round = 0; round < 12; ++round)
        {
            for (unsigned s = 0; s < 8; ++s)
            {
                // Over the 12 rounds each slot steps through types 0 to 11, and within a round the
                // eight slots hold different types.
                dsp.setProgramParameter(33 + 54 * s, float((round + s) % 12));
                dsp.setProgramParameter(33 + 54 * s + 1, 1.0f);
            }
            dsp.setProgramParameter(0, float(round % 3));
            dsp.setProgramParameter(28, float(round % 20));
            // The largest value is 11 x 3001 = 33011, still a valid order number.
            dsp.setProgramParameter(468, float(round * 3001));
            // Eight blocks, about 43 ms, give the fades time to reach the switches inside the
            // counted region.
            run(dsp, io, 512, 8);
        }
        // Read before the scope ends and checked outside it, so the assertion's own memory use
        // cannot count.
        allocations = check.count();
    }
    EXPECT_EQ(allocations, 0u);
    for (float v : io.out[0])
        ASSERT_TRUE(std::isfinite(v));
}
