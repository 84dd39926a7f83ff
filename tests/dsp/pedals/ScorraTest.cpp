/*
 * Runs the pedal beside a plain reference that does all its work one frame at a time, and requires
 * equal bits in both lanes. The reference shares the pedal's building blocks, so what is tested is
 * how the pedal groups frames, ramps and channels. Both sides take the same steps in the same
 * order: an optional rate change, new knob values, then one block. State is cleared only before
 * the first step, so a mismatch in anything carried over can show up in later steps.
 */
#include "pedals/scorra/Scorra.h"
#include "dsp/DspTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace plumo;

namespace {

// The overdrive written the plain way: every frame advances the ramps,
// recomputes the section coefficients and runs the network, then the sections,
// one channel after the other.
class FrameByFrameScorra
{
public:
    // The targets are filled first because clearing snaps the ramps to them.
    FrameByFrameScorra()
    {
        targets.fill(0.5f);
        MemoryClear();
    }

    // Sets rates only. Filter states and ramps are kept, so a change of rate in mid-stream goes on
    // from the old state.
    void PrepareToPlay(float rate)
    {
        for (auto& ch : channels)
        {
            ch.presence.SetPeriod(1.0f / rate);
            ch.contour.SetPeriod(1.0f / rate);
            for (auto& lp : ch.lowPass)
                lp.SetPeriod(1.0f / rate);
            ch.level.SetPeriod(1.0f / rate);
        }
        dcBlocker.Design(7.0, rate);
    }

    // Also ends any glide by snapping each ramp to its target, so targets must be set before this
    // call.
    void MemoryClear()
    {
        inputLowPass.Clear();
        dcBlocker.Clear();
        for (auto& ch : channels)
        {
            ch.network.Clear();
            ch.contour.Clear();
            for (auto& lp : ch.lowPass)
                lp.Clear();
            ch.presence.Clear();
            ch.level.Clear();
        }
        for (int k = 0; k < 4; ++k)
            ramps[k].Snap(targets[k]);
    }

    // Lanes at or above the used count pass through the input low-pass and the DC blocker only,
    // and their network and sections keep their old state until a later block uses them.
    void Process(const float32x2_k* in, float32x2_k* out, unsigned n, unsigned used)
    {
        // Runs even when n is 0, so an empty block still hands the new targets to the ramps.
        for (int k = 0; k < 4; ++k)
            ramps[k].StartBlock(targets[k], kRampFactor384);
        for (unsigned i = 0; i < n; ++i)
        {
            out[i] = inputLowPass.Process(in[i]);
            // Both channels share these values. Taking them inside the channel loop would advance
            // the ramps twice per stereo frame.
            const float level = ramps[0].Next();
            const float saturation = ramps[1].Next();
            const float presence = ramps[2].Next();
            const float contour = ramps[3].Next();
            for (unsigned c = 0; c < used; ++c)
            {
                Channel& ch = channels[c];
                // Coefficients are updated before the sections run, so each frame is filtered with
                // its own knob values.
                ch.contour.Update(contour);
                ch.presence.Update(presence);
                ch.level.Update(level);
                float y = ch.network.Process(out[i][c], saturation);
                y = ch.contour.Process(y);
                for (auto& lp : ch.lowPass)
                    y = lp.Process(y);
                y = ch.presence.Process(y);
                out[i][c] = ch.level.Process(y);
            }
            out[i] = dcBlocker.Process(out[i]);
        }
    }

    // Indexed like the ramps: 0 level, 1 saturation, 2 presence, 3 contour. Written directly by
    // the test and read at the next block start or clear.
    std::array<float, 4> targets{ };

private:
    struct Channel
    {
        ScorraLRUBlocks network;
        ScorraSpace::PresenceSection presence;
        ScorraSpace::ContourSection contour;
        std::array<ScorraSpace::StateVariableLowPass, 3> lowPass;
        ScorraSpace::LevelSection level;
    };
    std::array<LinearRamp, 4> ramps{ };
    std::array<Channel, 2> channels{ };
    DcBlocker dcBlocker;
    InputLowPass inputLowPass;
};

} // namespace

// Runs of frames, knobs at rest and ramping, mono blocks that leave lane 1's
// sections behind, blocks of one frame and a change of rate: the pedal gives
// the frame-by-frame result bit for bit.
TEST(Scorra, BlockProcessingMatchesFrameByFrame)
{
    test::ScopedNoDenormals noDenormals;
    struct Step
    {
        unsigned n;
        unsigned channels;
        std::array<float, 4> knobs; // Level, Saturation, Presence, Contour
        // Zero keeps the current rate.
        float rate = 0.0f;          // a new PrepareToPlay before the block
    };
    const std::array<float, 4> home{ 0.5f, 0.5f, 0.5f, 0.5f };
    const std::array<float, 4> turned{ 0.9f, 0.2f, 0.05f, 1.0f };
    const std::array<float, 4> levelOnly{ 0.3f, 0.2f, 0.05f, 1.0f };
    // The three one-frame blocks go stereo, mono, stereo, so lane 1 misses a single frame and must
    // resume from its older state. The empty step retargets Level from 0.3 to 0.9, and the next
    // block then plays at the new rate.
    const Step steps[] = {
        { 300, 2, home },
        { 1000, 2, turned },
        { 1, 2, home },
        { 1, 1, home },
        { 1, 2, home },
        { 257, 1, levelOnly },
        { 129, 2, levelOnly },
        { 0, 2, turned },
        { 128, 2, turned, 48000.0f },
        { 8192, 2, home },
        { 500, 1, turned },
        { 64, 2, turned },
        { 384, 2, { 0.0f, 1.0f, 1.0f, 0.0f } },
        { 8192, 2, { 1.0f, 0.0f, 0.0f, 0.5f } },
    };

    std::array<float, 4> stored = home;
    Scorra pedal(stored.data());
    FrameByFrameScorra reference;
    pedal.PrepareToPlay(96000.0f, 8192);
    reference.PrepareToPlay(96000.0f);
    for (unsigned k = 0; k < 4; ++k)
        pedal.SetParameter(k, home[k]);
    reference.targets = home;
    // Cleared after the knobs are set, so both sides begin at rest on the home values.
    pedal.MemoryClear();
    reference.MemoryClear();

    // Sized for the longest step and reused, so only the first n frames of each step are compared.
    auto in = test::makeFrames(8192), out = test::makeFrames(8192), expected = test::makeFrames(8192);
    unsigned t = 0;
    for (std::size_t s = 0; s < std::size(steps); ++s)
    {
        const Step& step = steps[s];
        if (step.rate > 0.0f)
        {
            pedal.PrepareToPlay(step.rate, 8192);
            reference.PrepareToPlay(step.rate);
        }
        for (unsigned k = 0; k < 4; ++k)
            pedal.SetParameter(k, step.knobs[k]);
        reference.targets = step.knobs;
        // The counter runs on across steps, which keeps the input continuous at block edges. The
        // lanes carry different signals, so swapped channels would show.
        for (unsigned i = 0; i < step.n; ++i, ++t)
            in[i] = float32x2_k(0.4f * float(std::sin(0.0071 * t) + 0.3 * std::sin(0.13 * t)),
                                0.25f * float(std::sin(0.0113 * t)));
        pedal.Process(in.data(), in.data(), out.data(), step.n, step.channels);
        reference.Process(in.data(), expected.data(), step.n, step.channels);
        for (unsigned i = 0; i < step.n; ++i)
        {
            ASSERT_EQ(out[i][0], expected[i][0]) << "step " << s << " frame " << i;
            // Checked in mono steps too, where lane 1 must hold the low-passed and DC-blocked
            // input.
            ASSERT_EQ(out[i][1], expected[i][1]) << "step " << s << " frame " << i;
        }
    }
}
