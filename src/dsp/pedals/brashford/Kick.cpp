/*
 * Computes the Kick filter's coefficients for a switch position k that glides between 0 and 1, and
 * runs the filter block by block. The ramp's callback stores the coefficients in the stage, and a
 * Run copies them into registers and returns the two capacitor states through Save.
 */
#include "Kick.h"

namespace plumo::BrashfordSpace {

Kick::Kick()
{
    mRamp.onChange = [this](const CoefficientRamp<1>::Values& v) { UpdateCoefficients_(v[0]); };
}

void Kick::Prepare(float sampleRate) noexcept
{
    gA = 2e-9f * sampleRate;
    gB = 2e-9f * sampleRate;
}

void Kick::Clear() noexcept
{
    s1 = float32x2_k{};
    s2 = float32x2_k{};
}

// Jumps to the stored target without a glide.
void Kick::Snap() { mRamp.Snap({ mTarget.load(std::memory_order_relaxed) }); }

void Kick::UpdateCoefficients_(float k) noexcept
{
    mOutGain = 1.0f + 0.18850219f * k;
    const float m = 40000.0f + 4e8f * gA;
    // Goes from 1 to 20000. Because it never reaches 0, w stays at least 1 and the divisions by w
    // hold at k = 0.
    const float nn = 1.0f + 19999.0f * k;
    const float rk = 100000.0f * k;
    const float w = gB * rk * nn + nn + rk;
    const float den = (nn + rk) * m * gB + w;
    a1 = (nn + rk + m * gB * rk) / den;
    a2 = 20000.0f * w / den;
    a3 = (nn + rk) * m / den;
    a4 = (nn + 20000.0f) / m;
    a5 = 20000.0f / m;
    a6 = 4e8f / m;
    // At k = 0, rk is 0 and so are a7 to a9: the second capacitor then follows y alone, and the
    // added leg drops out.
    a7 = rk / w;
    a8 = gB * rk * nn / w;
    a9 = -rk * nn / w;
}

Kick::Run::Run(Kick& k)
    : stage(k), moving(false), twoGA(2.0f * k.gA), twoGB(2.0f * k.gB), s1(k.s1), s2(k.s2)
{
    // Starts the ramp's block, so build one Run per block.
    k.mRamp.StartBlock({ k.mTarget.load(std::memory_order_relaxed) });
    // While the ramp rests, Step skips Tick_ and keeps the coefficients loaded below.
    moving = !k.mRamp.RestsForBlock();
    Load_();
}

void Kick::Run::Load_() noexcept
{
    a1 = lanes::F2(stage.a1);
    a2 = lanes::F2(stage.a2);
    a3 = lanes::F2(stage.a3);
    a4 = lanes::F2(stage.a4);
    a5 = lanes::F2(stage.a5);
    a6 = lanes::F2(stage.a6);
    a7 = lanes::F2(stage.a7);
    a8 = lanes::F2(stage.a8);
    a9 = lanes::F2(stage.a9);
    outGain = lanes::F2(stage.mOutGain);
}

void Kick::Run::Tick_()
{
    stage.mRamp.Tick();
    Load_();
}

void Kick::Process(float32x2_k* io, unsigned n)
{
    Run run(*this);
    for (unsigned i = 0; i < n; ++i)
        run.Step(lanes::F2(io[i])).Store(io[i]);
    // Run works on copies of s1 and s2, so leaving this out would lose the block's state.
    run.Save();
}

} // namespace plumo::BrashfordSpace
