/*
 * Mixes dry and wet, then filters and couples the sum, each stage a circuit model with its own
 * capacitor states. A new ratio goes from the atomic target into the ramp, whose callback has
 * Design_ rewrite the mixer coefficients in Filt1, from where a Run reloads its registers. The
 * states live in the Run until Save, so two runs on one section must not overlap.
 */
#include "SwirlodonOutputSection.h"

namespace plumo::SwirlodonSpace {

OutputSection::OutputSection()
{
    Filt1.ramp.onChange = [this](const CoefficientRamp<1>::Values& v) { Design_(v[0]); };
    // Design_ reads Filt1.g, so Prepare has to set it before the ramp is given its first value.
    Prepare(96000.0f);
    Filt1.ramp.Snap({ RatioTarget() });
}

void OutputSection::Prepare(float fs) noexcept
{
    Filt1.g = 4.4e-7f * fs;
    const float den = 0.020680001f * fs + 1.0f;
    // With 47000 * g = 0.02068 * fs, these weight the input, the mixer output and the capacitor
    // state to give the voltage behind the capacitor; Mix subtracts it from the input.
    Filt1.u0 = 0.020680001f * fs / den;
    Filt1.u1 = 1.0f / den;
    Filt1.u2 = -47000.0f / den;

    mGO1 = 2e-10f * fs;
    mGO2 = 3e-8f * fs;
    const float H = 1.0f / (fs * 47000.0f * (fs * 3.984e-7f + 0.015999999f) + 47000.0f);
    // For a constant input the stage settles at a gain of -200000 / 47000, about -4.26, whatever
    // the sample rate.
    mP[0] = -200000.0f * (0.00996f * fs + 1.0f) * H;
    mP[1] = -200000.0f * (468.11996f * fs + 47000.0f) * H;
    mP[2] = -9.4e9f * H;
    mP[3] = 200000.0f * H;
    mP[4] = 9.4e9f * H;
    mP[5] = (624160.06f * fs + 2.5004e10f) * H;

    mGK = 4.4e-6f * fs;
    // A constant input x settles at y = 0 with the state at mGK * x, which is how the coupling
    // blocks DC.
    mCp0 = 0.44f * fs / (0.44f * fs + 1.0f);
    mCp1 = -100000.0f / (0.44f * fs + 1.0f);
}

void OutputSection::Clear()
{
    Filt1.sD = Filt1.sW = float32x2_k{};
    mT1 = mT2 = mK = float32x2_k{};
    Filt1.ramp.Snap({ RatioTarget() });
}

void OutputSection::Design_(float R) noexcept
{
    Mixer& f = Filt1;
    const float g = f.g;
    // R and P are the two parts of a 100000 ohm potentiometer: P scales the dry coefficients and R
    // the wet ones, so at 50000 q0 equals r0 and q1 equals r1. PR is the same when R and P swap,
    // which lets both channels share N, den and the cross terms r2 and r3.
    const float P = 100000.0f - R;
    const float PR = P * R;
    const float a = 2.209e9f * g * g + 47000.0f * g;
    const float b = -47000.0f * (1.0f + 47000.0f * g);
    const float N = (2.0f * (1e9f + PR) + 4.7e8f) * 47000.0f * g + PR + 1.47e9f;
    const float den = 8.849e9f + PR + 47000.0f * g * (4.0f * PR + 2.5338e10f)
                      + 2.209e9f * g * g * (4.0f * (1e9f + PR) + 1.3489e10f);
    const float k = 47000.0f / den;
    f.q0 = k * (P * a + N * g);
    f.q1 = k * (P * b - N);
    f.r0 = k * (R * a + N * g);
    f.r1 = k * (R * b - N);
    f.r2 = -4.7e8f * (1.0f + 47000.0f * g) * k;
    f.r3 = 4.7e8f * g * (1.0f + 47000.0f * g) * k;
}

OutputSection::Run::Run(OutputSection& o) noexcept
    : section(o), u0(o.Filt1.u0), u1(o.Filt1.u1), u2(o.Filt1.u2), twoG(2.0f * o.Filt1.g), sD(o.Filt1.sD),
      sW(o.Filt1.sW), p0(o.mP[0]), p1(o.mP[1]), p2(o.mP[2]), p3(o.mP[3]), p4(o.mP[4]), p5(o.mP[5]),
      minusTwoGO1(-2.0f * o.mGO1), twoGO2(2.0f * o.mGO2), t1(o.mT1), t2(o.mT2), cp0(o.mCp0), cp1(o.mCp1),
      twoK(2.0f * o.mGK), k(o.mK)
{
    // Needed even without a tick: while the ramp rests, Mix uses these registers as they are.
    LoadMixer_();
}

void OutputSection::Run::LoadMixer_() noexcept
{
    const Mixer& f = section.Filt1;
    q0 = lanes::F2(f.q0);
    q1 = lanes::F2(f.q1);
    r0 = lanes::F2(f.r0);
    r1 = lanes::F2(f.r1);
    r2 = lanes::F2(f.r2);
    r3 = lanes::F2(f.r3);
}

void OutputSection::Run::TickMixer_()
{
    section.Filt1.ramp.Tick();
    // The tick may have run Design_, so the reload has to follow it.
    LoadMixer_();
}

void OutputSection::Run::StartMix()
{
    section.Filt1.ramp.StartBlock({ section.RatioTarget() });
    // Asked only after StartBlock, since the new target decides whether the ramp moves in this
    // block.
    moving = !section.Filt1.ramp.RestsForBlock();
}

void OutputSection::Run::Save() const noexcept
{
    // Only the states change during a run; the coefficients belong to Prepare and Design_.
    sD.Store(section.Filt1.sD);
    sW.Store(section.Filt1.sW);
    t1.Store(section.mT1);
    t2.Store(section.mT2);
    k.Store(section.mK);
}

void OutputSection::Mix(const float32x2_k* dry, float32x2_k* out, std::size_t n)
{
    Run run(*this);
    run.StartMix();
    for (std::size_t i = 0; i < n; ++i)
        run.Mix(lanes::F2(dry[i]), lanes::F2(out[i])).Store(out[i]);
    run.Save();
}

void OutputSection::Filter(float32x2_k* buffer, std::size_t n) noexcept
{
    Run run(*this);
    for (std::size_t i = 0; i < n; ++i)
        run.Filter(lanes::F2(buffer[i])).Store(buffer[i]);
    run.Save();
}

void OutputSection::Couple(float32x2_k* buffer, std::size_t n) noexcept
{
    Run run(*this);
    for (std::size_t i = 0; i < n; ++i)
        run.Couple(lanes::F2(buffer[i])).Store(buffer[i]);
    run.Save();
}

void OutputSection::Process(const float32x2_k* dry, float32x2_k* out, std::size_t n)
{
    Run run(*this);
    run.StartMix();
    // No stage reads another's state, so chaining them frame by frame does the same as Mix, Filter
    // and Couple over the whole block in turn.
    for (std::size_t i = 0; i < n; ++i)
        run.Couple(run.Filter(run.Mix(lanes::F2(dry[i]), lanes::F2(out[i])))).Store(out[i]);
    run.Save();
}

} // namespace plumo::SwirlodonSpace
