/*
 * Runs the distortion chain frame by frame: low-pass, DC blocker, gain stage, soft clipper, Kick
 * filter, volume, coupling and rail clip. SetParameter only stores targets, which Process picks up
 * for a block. During a block the filter states live in local Run objects and return to the
 * members at its end. MemoryClear resets the states and then snaps the ramps to their targets.
 */
#include "Brashford.h"

#include <cmath>

namespace plumo::juce_plugin_template {
// Listed in the order of the case numbers in SetParameter.
const std::vector<ParamDescription> BrashfordParamDescriptor = {
    knobParam("Gain", "Brashford_Gain", 0.5f),
    switchParam("Kick", "Brashford_Kick", 0.0f),
    knobParam("Shape", "Brashford_Shape", 0.5f),
    knobParam("Master", "Brashford_Master", 0.5f),
};
}

namespace plumo {

Brashford::Brashford(float* param) : StompBoxBase(param)
{
    MemoryClear();
}

void Brashford::SetParameter(unsigned index, float value)
{
    switch (index)
    {
    case 0:
        mGainShape.SetGainResistance(100000.0f * value);
        break;
    case 1:
    {
        // Rounds to the nearest integer, ties to even by default, so 0.5 is still off and 0.6 is
        // on.
        const bool on = std::nearbyint(value) != 0.0f;
        mKick.store(on, std::memory_order_relaxed);
        mKickStage.SetTarget(on ? 1.0f : 0.0f);
        break;
    }
    case 2:
        // Runs backwards: 0 gives 10 kOhm and 1 gives 0 ohms.
        mGainShape.SetShapeResistance(10000.0f - 10000.0f * value);
        break;
    case 3:
        mMaster.SetTarget(value);
        break;
    default:
        break;
    }
}

// The block size is not needed, because Process keeps no work buffers.
void Brashford::PrepareToPlay(float sampleRate, unsigned)
{
    mGainShape.Prepare(sampleRate);
    mKickStage.Prepare(sampleRate);
    mMaster.Prepare(sampleRate);
    mOutputCoupling.Prepare(sampleRate);
    mDcBlocker.Design(7.0, sampleRate);
}

void Brashford::MemoryClear()
{
    mInputLowPass.Clear();
    mDcBlocker.Clear();
    mGainShape.Clear();
    mSoftClipper.Clear();
    mKickStage.Clear();
    mMaster.Clear();
    mOutputCoupling.Clear();
    mRailClipper.Clear();
    // Without these snaps the first block after a reset could glide from old control positions.
    mGainShape.Snap();
    mKickStage.Snap();
    mMaster.Snap();
}

void Brashford::Process(const float32x2_k* in, const float32x2_k*, float32x2_k* out, unsigned n, unsigned)
{
    using namespace BrashfordSpace;
    using lanes::F2;

    // Read once, so the drive holds for the whole block and switches at once, while the Kick
    // filter glides. The second argument is the reciprocal of the first (1 / 7.182667 = 0.139224);
    // change them together.
    if (mKick.load(std::memory_order_relaxed))
        mSoftClipper.SetDrive(5.250802f, 0.19044709f);
    else
        mSoftClipper.SetDrive(7.182667f, 0.13922405f);

    // Every stage is a recursion that waits on its own last frame; run side
    // by side in one frame loop, with the state in registers, they overlap.
    InputLowPass::Run lowPass(mInputLowPass);
    const F2 dcK(mDcBlocker.k), dcNegK(mDcBlocker.negK), dcP(mDcBlocker.p);
    F2 dc(mDcBlocker.s);
    GainShape::Run gainShape(mGainShape);
    SoftClipper::Run softClipper(mSoftClipper);
    Kick::Run kick(mKickStage);
    Master::Run master(mMaster);
    OutputCoupling::Run coupling(mOutputCoupling);
    RailClipper::Run rail(mRailClipper);

    for (unsigned i = 0; i < n; ++i)
    {
        const F2 filtered = lowPass.Step(F2(in[i]));
        // One-pole high-pass written out in registers. With negK as -k, a constant input settles
        // at x = p * x, which is 0.
        const F2 x = filtered * dcK + dc;
        dc = x * dcP + filtered * dcNegK;
        const F2 y = coupling.Step(master.Step(kick.Step(softClipper.Step(gainShape.Step(x)))));
        rail.Step(y).Store(out[i]);
    }

    // Each state must be written back, or its stage would start the next block from an outdated
    // state.
    lowPass.Save(mInputLowPass);
    dc.Store(mDcBlocker.s);
    gainShape.Save();
    softClipper.Save(mSoftClipper);
    kick.Save();
    master.Save();
    coupling.Save(mOutputCoupling);
    rail.Save(mRailClipper);
}

} // namespace plumo
