/*
 * Computes the gain stage's coefficients and runs it through a Run object for each block.
 * Resistances pass from atomics to the ramp, whose callback rewrites the coefficients in the
 * stage, and Run copies them into registers.
 */
#include "GainShape.h"

#include <algorithm>

namespace plumo::BrashfordSpace {

GainShape::GainShape()
{
    mRamp.onChange = [this](const CoefficientRamp<2>::Values& v) { UpdateCoefficients_(v[0], v[1]); };
}

void GainShape::Prepare(float sampleRate) noexcept
{
    // Only the conductances change here; the coefficients built from them follow at the ramp's
    // next callback.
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

// For steady input below the rails the gain is -(rg + 102000) / (110000 - rg), whatever rs is:
// -0.93 at rg = 0, -2.53 at 50000 and -20.2 at 100000. The fixed 10 kOhm left in a, and the 1000
// ohms in e, keep the divisors positive at the ends of both knobs.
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

GainShape::Run::Run(GainShape& g)
    : stage(g), moving(false), minusTwoG1(-2.0f * g.g1), twoG2(2.0f * g.g2), s1(g.s1), s2(g.s2)
{
    g.mRamp.StartBlock({ g.mRg.load(std::memory_order_relaxed), g.mRs.load(std::memory_order_relaxed) });
    // Valid only after StartBlock has received the new targets.
    moving = !g.mRamp.RestsForBlock();
    Load_();
}

void GainShape::Run::Load_() noexcept
{
    cx = lanes::F2(stage.cx);
    c1 = lanes::F2(stage.c1);
    c2 = lanes::F2(stage.c2);
    dy = lanes::F2(stage.dy);
    d2 = lanes::F2(stage.d2);
}

void GainShape::Run::Tick_()
{
    stage.mRamp.Tick();
    // The callback writes to the stage, not to this Run, so the registers need a reload.
    Load_();
}

void GainShape::Process(float32x2_k* io, unsigned n)
{
    Run run(*this);
    for (unsigned i = 0; i < n; ++i)
        run.Step(lanes::F2(io[i])).Store(io[i]);
    run.Save();
}

} // namespace plumo::BrashfordSpace
