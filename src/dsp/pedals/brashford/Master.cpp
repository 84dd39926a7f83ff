#include "Master.h"

namespace plumo::BrashfordSpace {

Master::Master()
{
    mRamp.onChange = [this](const CoefficientRamp<1>::Values& v) { UpdateCoefficients_(v[0]); };
}

void Master::Prepare(float sampleRate) noexcept { gM = 2e-10f * sampleRate; }

void Master::Snap() { mRamp.Snap({ mTarget.load(std::memory_order_relaxed) }); }

void Master::UpdateCoefficients_(float m) noexcept
{
    const float rm = 100000.0f * m;
    const float sum = (3.32e9f - 3.32e9f * m) + 33200.0f * (133200.0f - 100000.0f * m);
    const float den = (gM * rm + 1.0f) * sum;
    m0 = -rm * (133200.0f - rm) / den;
    m1 = -rm * sum / den;
}

void Master::Process(float32x2_k* io, unsigned n)
{
    mRamp.StartBlock({ mTarget.load(std::memory_order_relaxed) });
    for (unsigned i = 0; i < n; ++i)
    {
        mRamp.Tick();
        const float32x2_k y = io[i] * m0 + s * m1;
        s = y * (-2.0f * gM) - s;
        io[i] = y;
    }
}

} // namespace plumo::BrashfordSpace
