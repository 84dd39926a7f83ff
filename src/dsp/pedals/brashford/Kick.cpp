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

void Kick::Snap() { mRamp.Snap({ mTarget.load(std::memory_order_relaxed) }); }

void Kick::UpdateCoefficients_(float k) noexcept
{
    mOutGain = 1.0f + 0.18850219f * k;
    const float m = 40000.0f + 4e8f * gA;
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
    a7 = rk / w;
    a8 = gB * rk * nn / w;
    a9 = -rk * nn / w;
}

void Kick::Process(float32x2_k* io, unsigned n)
{
    mRamp.StartBlock({ mTarget.load(std::memory_order_relaxed) });
    for (unsigned i = 0; i < n; ++i)
    {
        mRamp.Tick();
        const float32x2_k x = io[i];
        const float32x2_k y = x * a1 + s1 * a2 + s2 * a3;
        s1 = (x * a5 - y + s1 * a6 + y * a4) * (2.0f * gA) - s1;
        s2 = (y - (s2 * a9 + x * a7 + y * a8)) * (2.0f * gB) - s2;
        io[i] = y * mOutGain;
    }
}

} // namespace plumo::BrashfordSpace
