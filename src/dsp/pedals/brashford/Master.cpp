/*
 * Scales stereo blocks by a volume with a one-pole roll-off: the atomic target feeds a ramp whose
 * change callback recomputes m0 and m1, while a Run keeps the state in registers until Save.
 */
#include "Master.h"

namespace plumo::BrashfordSpace {

Master::Master()
{
    mRamp.onChange = [this](const CoefficientRamp<1>::Values& v) { UpdateCoefficients_(v[0]); };
}

// m0 and m1 keep the old rate until UpdateCoefficients_ runs again.
void Master::Prepare(float sampleRate) noexcept { gM = 2e-10f * sampleRate; }

void Master::Snap() { mRamp.Snap({ mTarget.load(std::memory_order_relaxed) }); }

void Master::UpdateCoefficients_(float m) noexcept
{
    const float rm = 100000.0f * m;
    const float sum = (3.32e9f - 3.32e9f * m) + 33200.0f * (133200.0f - 100000.0f * m);
    const float den = (gM * rm + 1.0f) * sum;
    // At m = 1 the steady gain is -100000 / 33200, about -3.01; at m = 0 both coefficients are 0.
    m0 = -rm * (133200.0f - rm) / den;
    m1 = -rm * sum / den;
}

Master::Run::Run(Master& m) : stage(m), moving(false), minusTwoGM(-2.0f * m.gM), m0(m.m0), m1(m.m1), s(m.s)
{
    m.mRamp.StartBlock({ m.mTarget.load(std::memory_order_relaxed) });
    moving = !m.mRamp.RestsForBlock();
}

void Master::Run::Tick_()
{
    stage.mRamp.Tick();
    m0 = lanes::F2(stage.m0);
    m1 = lanes::F2(stage.m1);
}

void Master::Process(float32x2_k* io, unsigned n)
{
    Run run(*this);
    for (unsigned i = 0; i < n; ++i)
        run.Step(lanes::F2(io[i])).Store(io[i]);
    run.Save();
}

} // namespace plumo::BrashfordSpace
