/*
 * Sends the band-passed input through four all-pass stages swept by a low-frequency oscillator and
 * adds the result back to it. Process band-passes the whole block into out, then works in chunks:
 * one loop turns the oscillator into per-sample stage terms, the next runs the audio with them.
 * Feedback around the last two stages is solved within the sample. A new sample rate needs
 * PrepareToPlay first, since the capacitor conductance and the kept terms depend on it.
 */
#include "Orbisel.h"

#include <algorithm>
#include <cmath>

namespace plumo::juce_plugin_template {
const std::vector<ParamDescription> OrbiselParamDescriptor = {
    knobParam("Rate", "Orbisel_Rate", 0.5f),
    knobParam("Color", "Orbisel_Color", 0.5f),
};
}

namespace plumo {

namespace {
constexpr float kLimit = 4.5f;

inline float32x2_k limit(const float32x2_k& v) noexcept
{
    return min(max(v, float32x2_k(-kLimit)), float32x2_k(kLimit));
}
} // namespace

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
    // Light is clamped to 0..1, so -1 matches no value and forces new terms after a rate change,
    // even if light and colour stay the same.
    mLastLight = -1.0f;
    mLfo.Prepare(sampleRate);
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
    for (unsigned i = 0; i < n; ++i)
        out[i] = mBandPass.Process(in[i]);

    const float gC = mCapConductance;
    const float cF = mColorConductance.load(std::memory_order_relaxed);
    mLfo.Latch();
    for (unsigned start = 0; start < n; start += kChunk)
    {
        const unsigned count = std::min(kChunk, n - start);

        // Light level and the resistor's conductance; the light rests at 0
        // or 1 for most of a slow cycle, so the last terms are kept.
        for (unsigned j = 0; j < count; ++j)
        {
            // Oscillator values up to 0.05 give 0 and those from about 0.96 give 1.
            const float light = std::min(std::max(1.1f * mLfo.Next() - 0.055f, 0.0f), 1.0f);
            if (!(light == mLastLight && cF == mLastColor))
            {
                // 2^7.643856 is 200, so the resistor goes from 1822 ohm at light 0 to about 101
                // kOhm at light 1. The parallel 5e-5 S turns that into about 1.67 and 16.7 kOhm.
                const float G = 1.0f / (499.4471f * std::exp2(7.643856f * light) + 1322.7024f) + 5e-5f;
                const float u = 1.0f / (G + gC);
                const float m = (gC - G) * u;
                mLastTerms = { u, G * u, m, 2.0f * u, 1.0f / (m * m * cF + 0.0001f) };
                mLastLight = light;
                mLastColor = cF;
            }
            mTerms[j] = mLastTerms;
        }

        float32x2_k s1 = mS1, s2 = mS2, s3 = mS3, s4 = mS4;
        for (unsigned j = 0; j < count; ++j)
        {
            const unsigned i = start + j;
            const float32x2_k x = out[i];
            const Terms& t = mTerms[j];
            const float u = t.u, Gu = t.Gu, m = t.m, twoU = t.twoU, fbDen = t.fbDen;

            // An all-pass output is its input minus twice the capacitor voltage (s + in * G) * u;
            // m and twoU are that expression collected.
            const float32x2_k a1 = x * m - s1 * twoU;
            const float32x2_k a2 = a1 * m - s2 * twoU;
            // Solves 0.0001 (f - a2) = cF ((a1 gC - s2) u - a4) for f, with a4 = m m f - 2u (m s3
            // + s4) put in, so the feedback has no sample of delay. The limit bounds f before it
            // enters stages three and four.
            const float32x2_k f =
                limit((a2 * 0.0001f + (a1 * gC + (s3 * m + s4) * 2.0f - s2) * (u * cF)) * fbDen);
            const float32x2_k a3 = f * m - s3 * twoU;
            const float32x2_k a4 = a3 * m - s4 * twoU;

            const float twoG = 2.0f * gC;
            // The states move last because the outputs and the feedback above need their previous
            // values.
            s1 = (s1 * u + x * Gu) * twoG - s1;
            s2 = (s2 * u + a1 * Gu) * twoG - s2;
            s3 = (s3 * u + f * Gu) * twoG - s3;
            s4 = (s4 * u + a3 * Gu) * twoG - s4;

            out[i] = limit((x + a4) * -0.706383f);
        }
        mS1 = s1;
        mS2 = s2;
        mS3 = s3;
        mS4 = s4;
    }
}

} // namespace plumo
