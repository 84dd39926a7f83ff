/*
 * Works through a block in chunks: the light level, its exponential and the stage terms are first
 * computed per frame into mTerms, then the audio loop reads them for both lanes. SetParameter
 * hands knob values over through atomics, which Process picks up at the block start. Filter states
 * live in locals during the block and return to the members at its end.
 */
#include "Orbisel.h"

#include "blocks/LanePair.h"

#include <algorithm>
#include <cmath>

namespace plumo::juce_plugin_template {
const std::vector<ParamDescription> OrbiselParamDescriptor = {
    knobParam("Rate", "Orbisel_Rate", 0.5f),
    knobParam("Color", "Orbisel_Color", 0.5f),
};
}

namespace plumo {

Orbisel::Orbisel(float* param) noexcept : StompBoxBase(param)
{
    PrepareToPlay(48000.0f, 0);
    MemoryClear();
}

void Orbisel::PrepareToPlay(float sampleRate, unsigned)
{
    mBandPass.Design(sampleRate);
    mT = 1.0f / sampleRate;
    mFs = sampleRate;
    mCapConductance = 9.4e-8f * sampleRate;
    // A light of -1 lies outside the clamped 0 to 1 range, so the next frame has to recompute
    // mLastExp.
    mLastLight = -1.0f;
    mLfo.Prepare(sampleRate);
    // Must follow mLfo.Prepare, since SetRate scales by the sample period stored there.
    SetParameter(0, mRate.load(std::memory_order_relaxed));
    SetParameter(1, mColor.load(std::memory_order_relaxed));
}

void Orbisel::MemoryClear()
{
    mBandPass.Clear();
    mS1 = mS2 = mS3 = mS4 = float32x2_k{};
    mLfo.Clear();
}

void Orbisel::SetParameter(unsigned index, float value)
{
    switch (index)
    {
    case 0:
        mRate.store(value, std::memory_order_relaxed);
        mLfo.SetRate(value);
        break;
    case 1:
        mColor.store(value, std::memory_order_relaxed);
        mColorConductance.store(1.0f / (36000.0f - 25000.0f * value), // 36 kOhm down to 11 kOhm
                                std::memory_order_relaxed);
        break;
    default:
        break;
    }
}

void Orbisel::Process(const float32x2_k* in, const float32x2_k*, float32x2_k* out, unsigned n, unsigned)
{
    using lanes::F2;
    const float gC = mCapConductance;
    const float cF = mColorConductance.load(std::memory_order_relaxed);
    const float twoG = 2.0f * gC;
    const F2 lo(-4.5f), hi(4.5f);
    OrbiselSpace::BandPass::State bp = mBandPass.Load();
    F2 s1(mS1), s2(mS2), s3(mS3), s4(mS4);
    mLfo.Latch();
    for (unsigned start = 0; start < n; start += kChunk)
    {
        const unsigned count = std::min(kChunk, n - start);
        Terms& t = mTerms;

        // Light level and its exponential (a library call, kept while the
        // light rests), then the resistor's conductance and the stages'
        // terms side by side.
        for (unsigned j = 0; j < count; ++j)
            t.light[j] = std::min(std::max(1.1f * mLfo.Next() - 0.055f, 0.0f), 1.0f);
        for (unsigned j = 0; j < count; ++j)
        {
            // An exact comparison works because the clamp pins the light to 0 for LFO values up to
            // 0.05 and to 1 from about 0.96.
            if (t.light[j] != mLastLight)
            {
                mLastExp = std::exp2(7.643856f * t.light[j]);
                mLastLight = t.light[j];
            }
            t.e[j] = mLastExp;
        }
        for (unsigned j = 0; j < count; ++j)
        {
            // Light 0 gives e = 1 and G of about 6e-4; light 1 gives e = 200 and about 6e-5.
            const float G = 1.0f / (499.4471f * t.e[j] + 1322.7024f) + 5e-5f;
            const float u = 1.0f / (G + gC);
            const float m = (gC - G) * u;
            t.u[j] = u;
            t.Gu[j] = G * u;
            t.m[j] = m;
            t.twoU[j] = 2.0f * u;
            // f depends on stage 4, which depends on f within the same frame. Solving that loop
            // algebraically puts its gain, m * m * cF, in this divisor, which stays at or above
            // 0.0001.
            t.fbDen[j] = 1.0f / (m * m * cF + 0.0001f);
        }

        // The input band-pass and the four stages, both lanes per
        // instruction.
        for (unsigned j = 0; j < count; ++j)
        {
            const unsigned i = start + j;
            const F2 x = mBandPass.Step(F2(in[i]), bp);
            const F2 u(t.u[j]), Gu(t.Gu[j]), m(t.m[j]), twoU(t.twoU[j]), fbDen(t.fbDen[j]);
            const F2 uc(t.u[j] * cF);

            // Equals x minus twice the capacitor voltage s1 * u + x * Gu, which makes the stage an
            // all-pass.
            const F2 a1 = x * m - s1 * twoU;
            const F2 a2 = a1 * m - s2 * twoU;
            const F2 f = lanes::clamp(
                (a2 * F2(0.0001f) + (a1 * F2(gC) + (s3 * m + s4) * F2(2.0f) - s2) * uc) * fbDen, lo, hi);
            const F2 a3 = f * m - s3 * twoU;
            const F2 a4 = a3 * m - s4 * twoU;

            // Trapezoidal capacitor update. It comes after a1 to a4, which need the previous
            // frame's states.
            s1 = (s1 * u + x * Gu) * F2(twoG) - s1;
            s2 = (s2 * u + a1 * Gu) * F2(twoG) - s2;
            s3 = (s3 * u + f * Gu) * F2(twoG) - s3;
            s4 = (s4 * u + a3 * Gu) * F2(twoG) - s4;

            lanes::clamp((x + a4) * F2(-0.706383f), lo, hi).Store(out[i]);
        }
    }
    mBandPass.Save(bp);
    s1.Store(mS1);
    s2.Store(mS2);
    s3.Store(mS3);
    s4.Store(mS4);
}

} // namespace plumo
