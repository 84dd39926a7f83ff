/*
 * Shapes a stereo signal with two parallel filters whose conductances follow an envelope, taken
 * per channel from the input or the side chain. The filter outputs are clamped, post-filtered,
 * blended, passed through a two-state output stage and a DC filter, and clipped. PrepareToPlay
 * must set the rate-dependent coefficients before Process runs, and MemoryClear resets the signal
 * state. Knob values are read from mParam in the order of the descriptor list, while the side
 * chain switch arrives through an atomic flag.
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

Dualvane::Dualvane(float* param) noexcept : StompBoxBase(param)
{
    mBlendRamp.Snap(LoadValue(mParam + 0));
    mThresholdRamp.Snap(LoadValue(mParam + 1));
}

Dualvane::~Dualvane() = default;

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
    // Both output coefficients grow with the sample rate: at 48000 Hz mOutC1 is 0.02112 and mOutC2
    // is 9.6e-6.
    mOutC1 = sampleRate * 4.4e-7f;
    mOutC2 = sampleRate * 2e-10f;
    mInDc.Design(6.0, sampleRate);
    mSideDc.Design(6.0, sampleRate);
    mOutDc.Design(6.0, sampleRate);
    const float r = 1.0f / sampleRate;
    // Per-sample factors: over one second the peak decays by 10^-60, so it loses a decade in 1/60
    // s. Attack and smoothing take 1/300 s per decade, release 1/20 s.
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
    mBlendRamp.Snap(LoadValue(mParam + 0));
    mThresholdRamp.Snap(LoadValue(mParam + 1));
}

void Dualvane::Process(const float32x2_k* in, const float32x2_k* side, float32x2_k* out, unsigned n, unsigned)
{
    using namespace DualvaneSpace;

    mBlendRamp.StartBlock(LoadValue(mParam + 0), kRampFactor384);
    mThresholdRamp.StartBlock(LoadValue(mParam + 1), kRampFactor384);
    const bool sideChain = mSideChainOn.load(std::memory_order_relaxed);

    constexpr float g1 = 5e-6f;
    constexpr float g2 = 3.0120482e-6f;
    const float c1 = mOutC1;
    const float c2 = mOutC2;
    // This is (c1 + g1) * (c2 + g2) multiplied out, 1.50602412e-11 being g1 * g2; change g1 or g2
    // and the constant must follow.
    const float outDen = g1 * c2 + 1.50602412e-11f + c1 * (c2 + g2);

    float lastThreshold = mThresholdRamp.current;
    float detector = detectorGain(lastThreshold);

    for (unsigned i = 0; i < n; ++i)
    {
        const float32x2_k x = mInDc.Process(in[i]);
        // The side input is filtered even with the switch off, so its filter state is current when
        // the switch turns on; side must hold n frames either way.
        const float32x2_k q = mSideDc.Process(side[i]);

        const float t = mThresholdRamp.Next();
        // The gain is recomputed only on frames where the threshold ramp has moved.
        if (t != lastThreshold)
        {
            lastThreshold = t;
            detector = detectorGain(t);
        }
        const float32x2_k& source = sideChain ? q : x;

        const float rUpLag = velocityResistance(LoadValue(mParam + 3));
        const float rDownLag = velocityResistance(LoadValue(mParam + 2));

        float32x2_k envelope;
        for (int c = 0; c < 2; ++c)
        {
            const float e = std::min(std::fabs(detector * source[c]), 1.0f);
            // The peak jumps up at once and decays slowly. The level then chases it, and a last
            // one-pole smooths the new level. At 48000 Hz, with the peak at 1 and the level at 0,
            // the attack factor 0.9857 brings the level to about 0.0143 after one frame.
            const float p = std::max(mEnvDecay * mEnvPeak[c], e);
            mEnvPeak[c] = p;
            const float s = mEnvLevel[c];
            const float coef = p <= s ? mEnvRelease : mEnvAttack;
            mEnvLevel[c] = p + coef * (s - p);
            mEnvSmoothed[c] = mEnvLevel[c] + mEnvSmooth * (mEnvSmoothed[c] - mEnvLevel[c]);
            envelope[c] = mEnvSmoothed[c];
        }

        const float32x2_k vUp = mUpLag.Process(envelope, rUpLag);
        const float32x2_k vDown = mDownLag.Process(envelope, rDownLag);
        float32x2_k gUp, gDown;
        for (int c = 0; c < 2; ++c)
        {
            gUp[c] = 1.0f / upResistance(vUp[c]);
            gDown[c] = 1.0f / downResistance(vDown[c]);
        }

        const float32x2_k xs = x * 5e-6f;
        const float32x2_k sUp = mUpFilter.Process(xs, gUp);
        const float32x2_k sDown = mDownFilter.Process(xs, gDown);
        float32x2_k clippedUp, clippedDown;
        for (int c = 0; c < 2; ++c)
        {
            clippedUp[c] = std::clamp(sUp[c], -4.5f, 4.5f);
            clippedDown[c] = std::clamp(sDown[c], -4.5f, 4.5f);
        }
        const float32x2_k pUp = mUpPost.Process(clippedUp, 20000.0f);
        const float32x2_k pDown = mDownPost.Process(clippedDown, 20000.0f);

        const float b = mBlendRamp.Next();
        // Blend 1 leaves only the up path, 0 only the down path.
        const float32x2_k a = pUp * b + pDown * (1.0f - b);

        float32x2_k r;
        for (int c = 0; c < 2; ++c)
        {
            const float s1 = mOutS1[c];
            const float s2 = mOutS2[c];
            // Trapezoidal steps, each new state being 2 * c * v - s, with mOutS2 kept negated. w
            // is a low-passed copy of a, and r follows the low-passed g1 * (w - a), so a constant
            // input settles to zero and the passband gain is about -g1 / g2 = -1.66.
            const float w = a[c] + (s1 - c1 * a[c]) / (c1 + g1);
            mOutS1[c] = 2.0f * c1 * w - s1;
            r[c] = (g1 * s1 - g1 * c1 * a[c] - (c1 + g1) * s2) / outDen;
            mOutS2[c] = -2.0f * c2 * r[c] - s2;
        }

        // The clipper comes last so that the output stays within 4.5 either way. Writing after
        // in[i] and side[i] are read lets out be the same buffer as in.
        out[i] = mClipper.Process(mOutDc.Process(r));
    }
}

} // namespace plumo
