/*
 * Runs a preamp chain in one of two ways that give the same samples. Process first starts each
 * ramp's block; if none moves, a single SIMD loop carries each frame through all stages, otherwise
 * every stage runs over the block in turn. Both paths use the same state in the stage objects, so
 * they can alternate from block to block. A change to a stage's arithmetic therefore has to be
 * made in the resting loop too.
 */
#include "Ravelin.h"

#include "blocks/DspLaws.h"
#include "blocks/LanePair.h"

#include <algorithm>

namespace plumo::juce_plugin_template {

// Drive starts at 0, which SetParameter stores as pot value 1, the default of both drive filters.
const std::vector<ParamDescription> RZParamDescriptor = {
    switchParam("Input Pad", "RZ_InputPad", 0.0f),
    knobParam("Gain", "RZ_Gain", 0.5f),
    knobParam("Drive", "RZ_Drive", 0.0f),
    knobParam("Volume", "RZ_Volume", 0.5f),
    toneKnobParam("Treble", "RZ_Treble"),
    toneKnobParam("Bass", "RZ_Bass"),
    toneKnobParam("Mid Freq", "RZ_MidFreq"),
    toneKnobParam("Mid Level", "RZ_MidLevel"),
};

} // namespace plumo::juce_plugin_template

namespace plumo {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;


} // namespace

// Rate first, since snapping the pots derives coefficients from the rate terms.
Ravelin::Ravelin()
{
    SetRate_(mSampleRate);
    MemoryClear();
}

void Ravelin::SetRate_(float fs) noexcept
{
    mSampleRate = fs;
    mPreFilter.SetSampleRate(fs);
    mPostFilter.SetSampleRate(fs);
    mMid.SetSampleRate(fs);
    mToneStack.SetSampleRate(fs);
    mVolume.K = 2e-10f * fs;
    mDcIn.Design(6.0, fs);
    mDcOut.Design(6.0, fs);
}

// Changes rate terms only; filter states and ramp positions stay until MemoryClear.
void Ravelin::PrepareToPlay(float sampleRate, unsigned) { SetRate_(sampleRate); }

void Ravelin::SetParameter(unsigned index, float value)
{
    switch (index)
    {
    case kInputPad: mPadTarget.store(value > 0.5f ? kPadOn : 1.0f, kRelaxed); break;
    case kGain: mPreFilter.qTarget.store(value, kRelaxed); break;
    // One knob drives two filters with separate ramps, so both targets are stored. The pot runs
    // backwards: a drive of 0.25 stores 0.75 in each.
    case kDrive:
        mPreFilter.pTarget.store(1.0f - value, kRelaxed);
        mPostFilter.pTarget.store(1.0f - value, kRelaxed);
        break;
    case kVolume: mVolume.target.store(value, kRelaxed); break;
    case kTreble: mToneStack.trebleTarget.store(toneKnobToPot(value), kRelaxed); break;
    case kBass: mToneStack.bassTarget.store(toneKnobToPot(value), kRelaxed); break;
    case kMidFreq: mMid.freqTarget.store(toneKnobToPot(value), kRelaxed); break;
    case kMidLevel: mMid.levelTarget.store(toneKnobToPot(value), kRelaxed); break;
    default: break;
    }
}

// Snaps come first and settle the coefficients; then the histories are emptied, so the next block
// starts from silence at the current knob positions.
void Ravelin::MemoryClear()
{
    mPadRamp.Snap(mPadTarget.load(kRelaxed));
    mPreFilter.Snap();
    mPostFilter.Snap();
    mVolume.Snap();
    mMid.Snap();
    mToneStack.Snap();

    mInputLowPass.Clear();
    mDcIn.Clear();
    mDcOut.Clear();
    mPreFilter.ClearState();
    mPostFilter.ClearState();
    mLimiter.Clear();
    mClipper.Clear();
    mMid.ClearState();
    mToneStack.ClearState();
    mVolume.ClearState();
}

void Ravelin::Process(const float32x2_k* in, float32x2_k* out, unsigned n, unsigned channels)
{
    // In reference mode the short circuit skips StartBlock_; the stages start their own ramps in
    // ProcessByStage_.
    if (!mReference && StartBlock_())
        ProcessResting_(in, out, n, channels);
    else
        ProcessByStage_(in, out, n, channels);
}

// Starts the block of every ramp; true when none of them moves in it, so no
// coefficient changes within the block.
bool Ravelin::StartBlock_() noexcept
{
    // Every ramp is started before any is tested. Starting them inside the condition below would
    // let && skip the later ones as soon as one was moving.
    mPadRamp.StartBlock(mPadTarget.load(kRelaxed), kRampFactor384);
    mPreFilter.pots.StartBlock(mPreFilter.Targets());
    mMid.pots.StartBlock(mMid.Targets());
    mPostFilter.pots.StartBlock({ mPostFilter.pTarget.load(kRelaxed) });
    mToneStack.pots.StartBlock(mToneStack.Targets());
    mVolume.pots.StartBlock(mVolume.Targets());
    return mPadRamp.step == 0.0f && mPreFilter.pots.RestsForBlock() && mMid.pots.RestsForBlock()
        && mPostFilter.pots.RestsForBlock() && mToneStack.pots.RestsForBlock() && mVolume.pots.RestsForBlock();
}

void Ravelin::ProcessByStage_(const float32x2_k* in, float32x2_k* out, unsigned n, unsigned channels)
{
    // Only this loop reads in; from here on out is processed in place.
    for (unsigned i = 0; i < n; ++i)
        out[i] = mInputLowPass.Process(in[i]);

    // Needed here as well, because reference mode has not been through StartBlock_. Otherwise no
    // frame has advanced the ramp since it was started there.
    mPadRamp.StartBlock(mPadTarget.load(kRelaxed), kRampFactor384);
    for (unsigned i = 0; i < n; ++i)
        out[i] = mDcIn.Process(out[i] * mPadRamp.Next());

    mPreFilter.Process(out, n, channels);
    mMid.Process(out, n);

    mLimiter.ProcessBlock(out, n);

    mPostFilter.Process(out, n);

    for (unsigned i = 0; i < n; ++i)
        out[i] = mDcOut.Process(out[i]);

    mToneStack.Process(out, n);

    // With one lane in use (the pre-filter then leaves the second at 0) only
    // the first is clipped.
    const int clipped = channels == 1 ? 1 : 2;
    for (unsigned i = 0; i < n; ++i)
        out[i] = mClipper.Process(out[i], clipped);

    mVolume.Process(out, n);

    for (unsigned i = 0; i < n; ++i)
        out[i] *= kOutputLevel;
}

// The whole chain in one frame loop while no knob moves: every coefficient
// stays in a register, both lanes go through each operation together, and
// the stages' recursions, each waiting only on its own last frame, overlap.
// The operations and their order are those of the stage loops, lane by lane,
// so the results are their bits.
void Ravelin::ProcessResting_(const float32x2_k* in, float32x2_k* out, unsigned n, unsigned channels) noexcept
{
    using lanes::D2;
    using lanes::F2;
    const F2 zero;
    const F2 railLo(-15.0f), railHi(15.0f);

    // Works on a local copy of the filter's state, which Save writes back after the loop.
    InputLowPass::Run inputLowPass(mInputLowPass);
    // The ramp's step is 0, so one value serves the whole block.
    const F2 pad(mPadRamp.Next());
    const F2 dcInK(mDcIn.k), dcInNegK(mDcIn.negK), dcInP(mDcIn.p);
    F2 dcIn(mDcIn.s);

    // The pre-filter runs the first `channels` lanes; the others give 0 and
    // keep their state.
    auto& pre = mPreFilter;
    const unsigned active = std::min(channels, 2u);
    // The intrinsic lists the highest lane first. One active channel gives all ones in lane 0 and
    // zeros in lane 1; the two upper lanes are unused.
    const __m128 preOn = _mm_castsi128_ps(_mm_set_epi32(0, 0, active > 1 ? -1 : 0, active > 0 ? -1 : 0));
    const F2 preAx(pre.ax), preA1(pre.a1), preA2(pre.a2), preGain(pre.vGain), preAv(pre.av);
    const F2 preBx(pre.bx), preBv(pre.bv), preB2(pre.b2), pre2k0(2.0f * pre.k0), pre2k1(2.0f * pre.k1);
    // Reads exactly the two floats of the array, with no alignment demand, and zeroes the upper
    // half.
    F2 preS1(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(pre.s1)));
    F2 preS2(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(pre.s2)));

    const F2 midAx(mMid.ax), midA1(mMid.a1), midA2(mMid.a2), midBx(mMid.bx), midBy(mMid.by), midB2(mMid.b2);
    const F2 mid2k0(2.0f * mMid.k0), mid2k1(2.0f * mMid.k1), half(0.5f);
    F2 midS1(mMid.s1), midS2(mMid.s2);

    // The scale is 1 / 0.6, so small signals leave the limiter at their own level while large ones
    // approach 0.6.
    const F2 limScale(1.6666666f), one(1.0f), limLevel(0.6f);
    F2 limE(mLimiter.ePrev), limF(mLimiter.fPrev);

    const auto& post = mPostFilter;
    const F2 postC0(post.c0), postC1(post.c1), postC2(post.c2);
    const F2 postP0(post.P0), postP1(post.P1), postP2(post.P2), postP3(post.P3);
    const F2 postR0(post.R0), postR1(post.R1), postR2(post.R2), postR3(post.R3);
    const F2 post2kA(2.0f * post.kA), post2kB(2.0f * post.kB);
    F2 postS1(post.s1), postS2(post.s2);

    const F2 dcOutK(mDcOut.k), dcOutNegK(mDcOut.negK), dcOutP(mDcOut.p);
    F2 dcOut(mDcOut.s);

    const auto& tone = mToneStack;
    const F2 toneC0(tone.c0), toneC1(tone.c1), toneC2(tone.c2), toneC3(tone.c3);
    const F2 toneE(tone.e), toneD0(tone.d0), toneD1(tone.d1), toneD2(tone.d2), toneD3(tone.d3);
    const F2 toneF1(tone.f1), toneF2(tone.f2), toneF3(tone.f3);
    const F2 tone2k0(2.0f * tone.k0), tone2k1(2.0f * tone.k1), toneNeg2k2(-2.0f * tone.k2);
    F2 toneS1(tone.s1), toneS2(tone.s2), toneS3(tone.s3);

    // The clipper in double, both lanes at once; with one channel only the
    // first lane is clipped, the second gives 0 and keeps its state.
    using Clip = RZSpace::AntiderivativeClipper;
    // Tests for exactly one channel, as the stage path does, so any other count clips both lanes.
    // Two masks are needed because floats and doubles have different lane widths.
    const __m128 clipOn = _mm_castsi128_ps(_mm_set_epi32(0, 0, channels == 1 ? 0 : -1, -1));
    const __m128d clipOnD = _mm_castsi128_pd(_mm_set_epi64x(channels == 1 ? 0 : -1, -1));
    const F2 clipGain(Clip::kGain), clipLo(-15.0f), clipHi(15.0f);
    // railOffset is 0.5 * 15 * 15 = 112.5. It joins the straight part of the antiderivative to the
    // parabola at the rail, where both give 112.5.
    const D2 rail(Clip::kRail), railD(-Clip::kRail), halfD(0.5), railOffset(0.5 * Clip::kRail * Clip::kRail);
    const __m128d minDelta = _mm_set1_pd(Clip::kMinDelta);
    F2 clipT(_mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(mClipper.tPrev)));
    D2 clipF(_mm_loadu_pd(mClipper.FPrev));

    const F2 volG0(mVolume.g0), volG1(mVolume.g1), volNeg2K(-2.0f * mVolume.K);
    F2 vol(mVolume.s);
    const F2 level(kOutputLevel);

    // Within a stage the output is formed from the old states before these are overwritten; that
    // order is part of the filter's recursion.
    for (unsigned i = 0; i < n; ++i)
    {
        // Input low-pass, pad, DC blocker.
        const F2 xin = inputLowPass.Step(F2(in[i])) * pad;
        const F2 x0 = xin * dcInK + dcIn;
        dcIn = x0 * dcInP + xin * dcInNegK;

        // Driven gain stage.
        const F2 u0 = x0 * preAx + preS1 * preA1 + preS2 * preA2;
        const F2 v0 = lanes::clamp(preGain * u0, railLo, railHi);
        // The select keeps a disabled lane's state as it was, matching the scalar loop that skips
        // the lane. preS2 does not read preS1, so updating that first is harmless.
        preS1 = lanes::select(preOn, pre2k0 * (u0 - v0 + preAv * v0) - preS1, preS1);
        preS2 = lanes::select(preOn, pre2k1 * (preBx * x0 + preBv * v0 + preB2 * preS2) - preS2, preS2);
        // Clears disabled lanes, so the later stages receive silence there.
        const F2 x1(_mm_and_ps(preOn, v0.v));

        // Mid section, its output held to the rails.
        const F2 u1 = lanes::clamp(x1 * midAx + midS1 * midA1 + midS2 * midA2, railLo, railHi);
        // Halving each term before the sum follows the operation order that the matching bits
        // depend on.
        midS1 = (u1 * half + x1 * half) * mid2k0 - midS1;
        midS2 = (u1 * midBy + x1 * midBx + midS2 * midB2) * mid2k1 - midS2;

        // Soft limiter.
        const F2 e = u1 * limScale;
        const F2 f(_mm_sqrt_ps((one + e * e).v));
        // Averages e / sqrt(1 + e * e) between two frames to reduce aliasing. Its antiderivative
        // is f, and (f - limF) / (e - limE) equals (limE + e) / (limF + f), which needs no
        // fallback for equal inputs. A steady e of 0.75 has f = 1.25 and gives 1.5 / 2.5 * 0.6 =
        // 0.36.
        const F2 x2 = ((limE + e) / (limF + f)) * limLevel;
        limE = e;
        limF = f;

        // Drive filter.
        const F2 y3 = x2 * postC0 + postS1 * postC1 + postS2 * postC2;
        const F2 vA = x2 * postP0 + y3 * postP1 + postS1 * postP2 + postS2 * postP3;
        // Reads postS1, so that state may be replaced only after this line.
        const F2 vB = x2 * postR0 + y3 * postR1 + postS1 * postR2 + postS2 * postR3;
        postS1 = vA * post2kA - postS1;
        postS2 = vB * post2kB - postS2;

        // DC blocker.
        const F2 x4 = y3 * dcOutK + dcOut;
        dcOut = x4 * dcOutP + y3 * dcOutNegK;

        // Bass and treble.
        const F2 y5 = x4 * toneC0 + toneS1 * toneC1 + toneS2 * toneC2 + toneS3 * toneC3;
        // Reads toneS2 and toneS3 from the previous frame, so it has to come before their updates.
        toneS1 = (y5 * toneE + x4 * toneD0 + toneS1 * toneD1 + toneS2 * toneD2 + toneS3 * toneD3) * tone2k0 - toneS1;
        toneS2 = (y5 * toneF1 + x4 * toneF2 + toneS2 * toneF3) * tone2k1 - toneS2;
        toneS3 = y5 * toneNeg2k2 - toneS3;

        // Clipper: the divided difference of the antiderivative in double.
        const F2 t = clipGain * y5;
        const D2 td(t);
        const D2 at = lanes::abs(td);
        // Both branches are computed and the mask picks per lane: t = 10 gives 50 from the
        // parabola, t = 20 gives 300 - 112.5 = 187.5 from the line.
        const D2 F = lanes::select(_mm_cmple_pd(at.v, rail.v), halfD * td * td, rail * at - railOffset);
        const D2 d = td - D2(clipT);
        // Going from t = 10 to t = 20 gives (187.5 - 50) / 10 = 13.75, a blend of the clipped and
        // unclipped part. Equal inputs make this 0 / 0 in their lane; the select below discards
        // that result.
        const D2 quotient = lanes::clamp(D2((F - clipF) / d), railD, rail);
        // Formed in single precision and only then widened, as the scalar clipper does for steps
        // below kMinDelta.
        const D2 mean(lanes::clamp((clipT + t) * half, clipLo, clipHi));
        const __m128d steep = _mm_cmpge_pd(lanes::abs(d).v, minDelta);
        const F2 x6(_mm_and_ps(clipOn, lanes::select(steep, quotient, mean).ToFloat().v));
        // A lane that is off keeps its last input and antiderivative. The two must stay a matching
        // pair, or the next divided difference would be wrong.
        clipT = lanes::select(clipOn, t, clipT);
        clipF = lanes::select(clipOnD, F, clipF);

        // Volume and output level.
        const F2 y7 = x6 * volG0 + vol * volG1;
        // Uses the new output y7 with the old state, so it follows the line above.
        vol = y7 * volNeg2K - vol;
        (y7 * level).Store(out[i]);
    }

    // Every local state goes back to its stage, since the next block may take the stage path. A
    // state added to the loop needs its store here too, or it would jump back at the next block.
    inputLowPass.Save(mInputLowPass);
    dcIn.Store(mDcIn.s);
    // Writes two floats only, the full size of the array.
    _mm_storel_pi(reinterpret_cast<__m64*>(pre.s1), preS1.v);
    _mm_storel_pi(reinterpret_cast<__m64*>(pre.s2), preS2.v);
    midS1.Store(mMid.s1);
    midS2.Store(mMid.s2);
    limE.Store(mLimiter.ePrev);
    limF.Store(mLimiter.fPrev);
    postS1.Store(mPostFilter.s1);
    postS2.Store(mPostFilter.s2);
    dcOut.Store(mDcOut.s);
    toneS1.Store(mToneStack.s1);
    toneS2.Store(mToneStack.s2);
    toneS3.Store(mToneStack.s3);
    _mm_storel_pi(reinterpret_cast<__m64*>(mClipper.tPrev), clipT.v);
    _mm_storeu_pd(mClipper.FPrev, clipF.v);
    vol.Store(mVolume.s);
}

} // namespace plumo
