/*
 * Computes the gain pot and bright switch section and runs it over a block of two-lane frames. A
 * ramp smooths both settings and calls Compute for new coefficients; a Run copies coefficients and
 * filter states, steps through the frames and ends with Save.
 */
#include "WN380GainSection.h"

namespace plumo {

WN380GainSection::WN380GainSection()
    : mGainTarget(0.10890159f) // the taper value of the knob's centre
    , mBrightTarget(0.0f)
{
    mC1 = mFs * 6.6e-10f;
    mC2 = mFs * 3.38e-10f;
    mRamp.onChange = [this](const std::array<float, 2>& v) { Compute(v[0], v[1]); };
    // Snap comes last because it computes the first coefficients through onChange, which needs mC1
    // and mC2.
    mRamp.Snap({ mGainTarget, mBrightTarget });
}

void WN380GainSection::SetSampleRate(float sampleRate) noexcept
{
    // mCoef still belongs to the old rate until Compute runs again, for instance through Clear.
    mFs = sampleRate;
    mC1 = sampleRate * 6.6e-10f;
    mC2 = sampleRate * 3.38e-10f;
}

void WN380GainSection::Clear()
{
    mRamp.Snap({ mGainTarget, mBrightTarget });
    mS1 = mS2 = float32x2_k{};
}

void WN380GainSection::Compute(float P, float B) noexcept
{
    const float c1 = mC1;
    const float c2 = mC2;
    // P must stay below 1 or Gu divides by zero; the taper's upper limit of 0.999 leaves 1000
    // ohms. The 0.001 ohm in Gl covers P = 0.
    const float Gu = 1.0f / (1000000.0f - 1000000.0f * P);
    const float Gl = 1.0f / (1000000.0f * P + 0.001f);
    // B = 0 gives 10 MOhm and B = 1 gives 1 ohm.
    const float Gb = 1.0f / (10000000.0f - 9999999.0f * B);
    const float g1 = 1.2195122e-06f; // 820 kOhm
    const float g2 = 1.1682243e-05f; // 85.6 kOhm

    const float P1 = Gu * Gl + g1 * (Gu + Gl);
    const float P0 = Gu * (Gl + g2) + g1 * (Gu + Gl + g2);
    const float E = g2 * (Gu + Gl) + c2 * (Gu + Gl + g2);
    const float D = c2 * P0 + g2 * P1 + c1 * E;
    const float Den = (c2 + g2) * (c1 * (P1 + Gb * (Gu + Gl)) + Gb * P1)
                      + c2 * g2 * (c1 * (Gu + Gb + g1) + Gb * (Gu + g1));

    Coefficients& k = mCoef;
    k.a0 = Gu * (c2 + g2) * (g1 * Gb + c1 * (Gb + g1)) / Den;
    k.a1 = -Gu * (c2 + g2) * Gb / Den;
    k.a2 = g2 * (c1 * (Gu + Gb + g1) + Gb * (Gu + g1)) / Den;
    k.m1 = c2 / (c2 + g2);
    k.m2 = -1.0f / (c2 + g2);
    k.m3 = 1.0f / c1;
    k.m4 = -g2 * (c1 + Gu + g1) / (c1 * Gu * (c2 + g2));
    k.m5 = -g1 / c1;
    k.m6 = D / (c1 * Gu * (c2 + g2));
    k.m7 = E / (Gu * (c2 + g2));
    k.m8 = -g2 / (Gu * (c2 + g2));
}

WN380GainSection::Run::Run(WN380GainSection& g)
    : section(g), moving(false), twoC1(2.0f * g.mC1), twoC2(2.0f * g.mC2), s1(g.mS1), s2(g.mS2)
{
    g.mRamp.StartBlock({ g.mGainTarget, g.mBrightTarget });
    moving = !g.mRamp.RestsForBlock();
    Load_();
}

void WN380GainSection::Run::Load_() noexcept
{
    const Coefficients& k = section.mCoef;
    a0 = lanes::F2(k.a0);
    a1 = lanes::F2(k.a1);
    a2 = lanes::F2(k.a2);
    m1 = lanes::F2(k.m1);
    m2 = lanes::F2(k.m2);
    m3 = lanes::F2(k.m3);
    m5 = lanes::F2(k.m5);
    m4m8 = lanes::F2(k.m4 - k.m8);
    m6m7 = lanes::F2(k.m6 - k.m7);
}

void WN380GainSection::Run::Tick_()
{
    // The tick may rewrite mCoef through Compute, so the copies held by the Run must be reloaded.
    section.mRamp.Tick();
    Load_();
}

void WN380GainSection::Process(float32x2_k* io, unsigned long n)
{
    Run run(*this);
    for (unsigned long i = 0; i < n; ++i)
        run.Step(lanes::F2(io[i])).Store(io[i]);
    run.Save();
}

} // namespace plumo
