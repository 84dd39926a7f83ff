#include "GainShape.h"

#include <algorithm>

namespace plumo::BrashfordSpace {

GainShape::GainShape()
{
    mRamp.onChange = [this](const CoefficientRamp<2>::Values& v) { UpdateCoefficients_(v[0], v[1]); };
}

void GainShape::Prepare(float sampleRate) noexcept
{
    g1 = 6.6e-11f * sampleRate;
    g2 = 9.4e-7f * sampleRate;
}

void GainShape::Clear() noexcept
{
    s1 = float32x2_k{};
    s2 = float32x2_k{};
}

void GainShape::Snap()
{
    mRamp.Snap({ mRg.load(std::memory_order_relaxed), mRs.load(std::memory_order_relaxed) });
}

void GainShape::UpdateCoefficients_(float rg, float rs) noexcept
{
    const float a = 110000.0f - rg;
    const float e = rs + 1000.0f;
    const float p = 100000.0f * (rg + 2000.0f) + e * (rg + 102000.0f);
    const float q = g2 * p + (rg + 102000.0f);
    const float d = a * (g1 * q + g2 * e + 1.0f);
    cx = -q / d;
    c1 = -a * q / d;
    c2 = -100000.0f * a / d;
    dy = (rg + 2000.0f) / q;
    d2 = p / q;
}

void GainShape::Process(float32x2_k* io, unsigned n)
{
    mRamp.StartBlock({ mRg.load(std::memory_order_relaxed), mRs.load(std::memory_order_relaxed) });
    const float32x2_k lo(-4.5f), hi(4.5f);
    for (unsigned i = 0; i < n; ++i)
    {
        mRamp.Tick();
        const float32x2_k x = io[i];
        const float32x2_k y = x * cx + s1 * c1 + s2 * c2;
        const float32x2_k yc = min(max(y, lo), hi);
        s1 = yc * (-2.0f * g1) - s1;
        s2 = (y * dy + s2 * d2) * (2.0f * g2) - s2;
        io[i] = yc;
    }
}

} // namespace plumo::BrashfordSpace
