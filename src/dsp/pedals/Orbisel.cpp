#include "Orbisel.h"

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
    for (unsigned i = 0; i < n; ++i)
    {
        const float32x2_k x = out[i];

        // Light level and the resistor's conductance.
        const float light = std::min(std::max(1.1f * mLfo.Next() - 0.055f, 0.0f), 1.0f);
        const float G = 1.0f / (499.4471f * std::exp2(7.643856f * light) + 1322.7024f) + 5e-5f;

        const float u = 1.0f / (G + gC);
        const float Gu = G * u;
        const float m = (gC - G) * u;
        const float twoU = 2.0f * u;

        const float32x2_k a1 = x * m - mS1 * twoU;
        const float32x2_k a2 = a1 * m - mS2 * twoU;
        const float fbDen = 1.0f / (m * m * cF + 0.0001f);
        const float32x2_k f =
            limit((a2 * 0.0001f + (a1 * gC + (mS3 * m + mS4) * 2.0f - mS2) * (u * cF)) * fbDen);
        const float32x2_k a3 = f * m - mS3 * twoU;
        const float32x2_k a4 = a3 * m - mS4 * twoU;

        const float twoG = 2.0f * gC;
        mS1 = (mS1 * u + x * Gu) * twoG - mS1;
        mS2 = (mS2 * u + a1 * Gu) * twoG - mS2;
        mS3 = (mS3 * u + f * Gu) * twoG - mS3;
        mS4 = (mS4 * u + a3 * Gu) * twoG - mS4;

        out[i] = limit((x + a4) * -0.706383f);
    }
}

} // namespace plumo
