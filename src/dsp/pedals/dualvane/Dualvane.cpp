/*
 * Sweeps two filters with a signal's level and mixes them, working in chunks of at most 64 frames.
 * PrepareToPlay derives the rate-dependent coefficients that Process needs, and MemoryClear
 * empties the signal states without touching those coefficients. Process loads the states into
 * registers, packs the up path beside the down path so that one instruction serves both, and
 * writes the states back at the end. Knob values come from the slot's stored parameters, while the
 * switch arrives through an atomic flag.
 */
#include "Dualvane.h"

#include "DualvaneLaws.h"

#include <algorithm>
#include <cmath>

namespace plumo::juce_plugin_template {
// The Velocity names hold an ideographic space (U+3000) between the words.
const std::vector<ParamDescription> DualvaneParamDescriptor = {
    knobParam("Blend", "Dualvane_Blend", 1.0f),
    knobParam("Threshold", "Dualvane_Threshold", 0.15f),
    knobParam("Velocity\xE3\x80\x80" "Down", "Dualvane_VelocityDown", 0.5f),
    knobParam("Velocity\xE3\x80\x80" "Up", "Dualvane_VelocityUp", 0.5f),
    switchParam("Side Chain", "Dualvane_SideChainOn", 0.0f, 0.0f),
};
}

namespace plumo {

// The slot must already hold its values, because both ramps start from them here.
Dualvane::Dualvane(float* param) noexcept : StompBoxBase(param)
{
    mBlendRamp.Snap(LoadValue(mParam + 0));
    mThresholdRamp.Snap(LoadValue(mParam + 1));
}

Dualvane::~Dualvane() = default;

// Rounding decides the switch: 0.6 turns it on, while 0.5 rounds to even under the default mode
// and leaves it off.
void Dualvane::SetParameter(unsigned index, float value)
{
    // Blend, Threshold and both Velocity values are read from the slot's
    // stored values by Process.
    if (index == 4)
        mSideChainOn.store(std::nearbyint(value) != 0.0f, std::memory_order_relaxed);
}

void Dualvane::PrepareToPlay(float sampleRate, unsigned)
{
    mSampleRate = sampleRate;
    mDownFilter.Prepare(sampleRate);
    mUpFilter.Prepare(sampleRate);
    mUpLag.Prepare(sampleRate, 4e-6f);
    mDownLag.Prepare(sampleRate, 4e-6f);
    mDownPost.Prepare(sampleRate, 9.4e-9f);
    mUpPost.Prepare(sampleRate, 9.4e-9f);
    mOutC1 = sampleRate * 4.4e-7f;
    mOutC2 = sampleRate * 2e-10f;
    mInDc.Design(6.0, sampleRate);
    mSideDc.Design(6.0, sampleRate);
    mOutDc.Design(6.0, sampleRate);
    const float r = 1.0f / sampleRate;
    // A factor of 10^(-a / fs) falls by 60 dB in 3 / a seconds: 50 ms for the peak decay, 10 ms
    // for attack and smoothing, 150 ms for release.
    mEnvDecay = std::pow(10.0f, -60.0f * r);
    mEnvAttack = std::pow(10.0f, -300.0f * r);
    mEnvRelease = std::pow(10.0f, -20.0f * r);
    mEnvSmooth = std::pow(10.0f, -300.0f * r);
}

void Dualvane::MemoryClear()
{
    mDownFilter.Clear();
    mUpFilter.Clear();
    mUpLag.Clear();
    mDownLag.Clear();
    mDownPost.Clear();
    mUpPost.Clear();
    mOutS1 = mOutS2 = float32x2_k{};
    mEnvPeak = mEnvLevel = mEnvSmoothed = float32x2_k{};
    mClipper.Clear();
    mInDc.Clear();
    mSideDc.Clear();
    mOutDc.Clear();
    // Snapping lets the next block start at the stored knob values instead of gliding from those
    // before the clear.
    mBlendRamp.Snap(LoadValue(mParam + 0));
    mThresholdRamp.Snap(LoadValue(mParam + 1));
}

void Dualvane::Process(const float32x2_k* in, const float32x2_k* side, float32x2_k* out, unsigned n,
                       unsigned channels)
{
    using namespace DualvaneSpace;
    using lanes::F2;

    mBlendRamp.StartBlock(LoadValue(mParam + 0), kRampFactor384);
    mThresholdRamp.StartBlock(LoadValue(mParam + 1), kRampFactor384);
    const bool sideChain = mSideChainOn.load(std::memory_order_relaxed);

    constexpr float g1 = 5e-6f;
    constexpr float g2 = 3.0120482e-6f;
    const float c1 = mOutC1;
    const float c2 = mOutC2;
    // This is (c1 + g1) * (c2 + g2) multiplied out, with 1.50602412e-11 standing for g1 * g2;
    // change the three constants together.
    const float outDen = g1 * c2 + 1.50602412e-11f + c1 * (c2 + g2);

    float lastThreshold = mThresholdRamp.current;
    float detector = detectorGain(lastThreshold);

    // The up and down paths run side by side: up in lanes 0-1, down in lanes
    // 2-3. The Velocity knobs are read once per block.
    const RcStage::Terms upLag = mUpLag.TermsFor(velocityResistance(LoadValue(mParam + 3)));
    // The parameters run Down, Up but the lanes run up, down, so index 3 belongs to the first pair
    // and index 2 to the second.
    const RcStage::Terms downLag = mDownLag.TermsFor(velocityResistance(LoadValue(mParam + 2)));
    const RcStage::Terms lag{ lanes::pack(upLag.r, downLag.r), lanes::pack(upLag.den, downLag.den),
                              lanes::pack(upLag.twoC, downLag.twoC) };
    const RcStage::Terms upPost = mUpPost.TermsFor(20000.0f);
    const RcStage::Terms downPost = mDownPost.TermsFor(20000.0f);
    const RcStage::Terms post{ lanes::pack(upPost.r, downPost.r), lanes::pack(upPost.den, downPost.den),
                               lanes::pack(upPost.twoC, downPost.twoC) };
    const FilterStage::Terms upTerms = mUpFilter.MakeTerms();
    const FilterStage::Terms downTerms = mDownFilter.MakeTerms();
    const FilterStage::Terms terms{ lanes::pack(upTerms.c1, downTerms.c1),
                                    lanes::pack(upTerms.c2, downTerms.c2),
                                    lanes::pack(upTerms.c2PlusC1, downTerms.c2PlusC1),
                                    lanes::pack(upTerms.u, downTerms.u),
                                    lanes::pack(upTerms.denFixed, downTerms.denFixed),
                                    lanes::pack(upTerms.minusTwoC1, downTerms.minusTwoC1),
                                    lanes::pack(upTerms.twoC2, downTerms.twoC2),
                                    lanes::pack(upTerms.minusTwoC3, downTerms.minusTwoC3) };

    const F2 one(1.0f), clipLevel(4.5f), minusClipLevel(-4.5f), inputScale(5e-6f);
    const F2 envDecay(mEnvDecay), envAttack(mEnvAttack), envRelease(mEnvRelease), envSmooth(mEnvSmooth);
    const F2 outC1(c1), outG1(g1), outC1G1(c1 + g1), outTwoC1(2.0f * c1), outG1C1(g1 * c1),
        outMinusTwoC2(-2.0f * c2), outDenominator(outDen);
    const F2 inK(mInDc.k), inNegK(mInDc.negK), inP(mInDc.p);
    const F2 sideK(mSideDc.k), sideNegK(mSideDc.negK), sideP(mSideDc.p);
    const F2 outK(mOutDc.k), outNegK(mOutDc.negK), outP(mOutDc.p);

    // The whole state in registers for the block.
    F2 inDc(mInDc.s), sideDc(mSideDc.s), outDc(mOutDc.s);
    F2 envPeak(mEnvPeak), envLevel(mEnvLevel), envSmoothed(mEnvSmoothed);
    F2 lagS = lanes::pack(F2(mUpLag.s), F2(mDownLag.s));
    F2 postS = lanes::pack(F2(mUpPost.s), F2(mDownPost.s));
    const FilterStage::State upState = mUpFilter.Load(), downState = mDownFilter.Load();
    FilterStage::State filter{ lanes::pack(upState.m, downState.m), lanes::pack(upState.l, downState.l),
                               lanes::pack(upState.k, downState.k) };
    F2 outS1(mOutS1), outS2(mOutS2);
    Clipper::State clip = mClipper.Load();

    // Nothing after the lags feeds back into the envelope, so each chunk runs
    // in three passes: the envelope and the lags, the exponentials alone,
    // then the filters and the output.
    constexpr unsigned kChunk = 64;
    // Four floats per frame keep every frame's slot on the 16-byte boundary that the aligned load
    // and store require.
    alignas(16) float powers[4 * kChunk];
    float32x2_k inputs[kChunk];

    // A block of 150 frames runs as 64, 64 and 22; the states carry over from chunk to chunk in
    // registers.
    for (unsigned done = 0; done < n;)
    {
        const unsigned m = std::min(kChunk, n - done);
        const float32x2_k* chunkIn = in + done;
        const float32x2_k* chunkSide = side + done;
        float32x2_k* chunkOut = out + done;

        for (unsigned i = 0; i < m; ++i)
        {
            const F2 xi(chunkIn[i]);
            const F2 x = xi * inK + inDc;
            inDc = x * inP + xi * inNegK;
            // The filter pass takes its input from this copy. Since a chunk's input and side
            // frames are all read before its output is written, out may be the same buffer as
            // either.
            x.Store(inputs[i]);

            const F2 qi(chunkSide[i]);
            const F2 q = qi * sideK + sideDc;
            sideDc = q * sideP + qi * sideNegK;

            const float t = mThresholdRamp.Next();
            // The gain costs a double division, so it is recomputed only when the ramp has moved.
            if (t != lastThreshold)
            {
                lastThreshold = t;
                detector = detectorGain(t);
            }
            const F2 source = sideChain ? q : x;

            // The absolute value rectifies the signal and cancels the detector's negative sign.
            // The cap at 1 bounds the envelope, and so the exponents: at Threshold 0 an input of
            // 0.1 gives about 0.18, at Threshold 1 anything above 1/30 saturates.
            const F2 e = lanes::min(lanes::abs(F2(detector) * source), one);
            // The peak jumps up at once and otherwise decays by a fixed factor per frame.
            const F2 p = lanes::max(envDecay * envPeak, e);
            envPeak = p;
            const F2 s = envLevel;
            // The coefficient is the share of the old distance that remains, chosen per lane:
            // release when the peak is at or below the level, attack when above.
            const F2 coef = lanes::select(_mm_cmple_ps(p.v, s.v), envRelease, envAttack);
            envLevel = p + coef * (s - p);
            envSmoothed = envLevel + envSmooth * (envSmoothed - envLevel);

            const F2 v = RcStage::Step(lag, lanes::pack(envSmoothed, envSmoothed), lagS);
            _mm_store_ps(powers + 4 * i, resistanceExponents(v).v);
        }

        // Frame i holds up left, up right, down left, down right from powers[4 * i], so even
        // indexes are the first channel.
        if (channels == 1)
            // The second lane's conductances are the first's: one call per
            // resistance, the second lane kept finite for when it is used.
            for (unsigned j = 0; j < 4 * m; j += 2)
                powers[j] = powers[j + 1] = std::exp2(powers[j]);
        else
            for (unsigned j = 0; j < 4 * m; ++j)
                powers[j] = std::exp2(powers[j]);

        for (unsigned i = 0; i < m; ++i)
        {
            const F2 g = conductancesFromPowers(F2(_mm_load_ps(powers + 4 * i)));
            // The scale equals the 5e-6 conductance in FilterStage::MakeTerms, which makes the
            // filter's DC gain -1; changing one alone shifts the bass level.
            const F2 xs = F2(inputs[i]) * inputScale;
            const F2 sf = FilterStage::Step(terms, filter, lanes::pack(xs, xs), g);
            // The clamp acts after the filter has updated its own states, so it limits what the
            // post stage sees but not the resonance.
            const F2 pf = RcStage::Step(post, lanes::clamp(sf, minusClipLevel, clipLevel), postS);

            const float b = mBlendRamp.Next();
            // Up gets b and down 1 - b: at b = 0.25 the mix is a quarter up and three quarters
            // down.
            const F2 weighted = pf * lanes::fromQuad(b, b, 1.0f - b, 1.0f - b);
            const F2 a = lanes::lowPair(weighted) + lanes::highPair(weighted);

            // Both results below need the states from before this frame, so they are copied before
            // outS1 is overwritten.
            const F2 s1 = outS1;
            const F2 s2 = outS2;
            const F2 w = a + (s1 - outC1 * a) / outC1G1;
            outS1 = outTwoC1 * w - s1;
            // For a constant input r settles at 0, since w settles at a. In the passband the gain
            // is close to -g1 / g2, about -1.66, which undoes the filter's inversion.
            const F2 r = (outG1 * s1 - outG1C1 * a - outC1G1 * s2) / outDenominator;
            outS2 = outMinusTwoC2 * r - s2;

            const F2 y = r * outK + outDc;
            outDc = y * outP + r * outNegK;
            // Clipping comes last because the DC blocker can push peaks past the limit again.
            Clipper::Step(clip, y).Store(chunkOut[i]);
        }
        done += m;
    }

    inDc.Store(mInDc.s);
    sideDc.Store(mSideDc.s);
    outDc.Store(mOutDc.s);
    envPeak.Store(mEnvPeak);
    envLevel.Store(mEnvLevel);
    envSmoothed.Store(mEnvSmoothed);
    // The low pair returns to the up stages and the high pair to the down stages, mirroring the
    // packing above; a swap would exchange the two paths' histories at every block.
    lanes::lowPair(lagS).Store(mUpLag.s);
    lanes::highPair(lagS).Store(mDownLag.s);
    lanes::lowPair(postS).Store(mUpPost.s);
    lanes::highPair(postS).Store(mDownPost.s);
    mUpFilter.Save({ lanes::lowPair(filter.m), lanes::lowPair(filter.l), lanes::lowPair(filter.k) });
    mDownFilter.Save({ lanes::highPair(filter.m), lanes::highPair(filter.l), lanes::highPair(filter.k) });
    outS1.Store(mOutS1);
    outS2.Store(mOutS2);
    mClipper.Save(clip);
}

} // namespace plumo
