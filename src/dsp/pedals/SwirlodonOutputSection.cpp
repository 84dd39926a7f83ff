/*
 * Blends dry and wet signals through a potentiometer network, then filters, inverts and AC-couples
 * the sum. Capacitors are trapezoidal companions whose states carry over between blocks. Prepare
 * sets the rate-dependent values, while Design_ computes the mixer's q and r weights from the
 * ramped resistance.
 */
#include "SwirlodonOutputSection.h"

namespace plumo::SwirlodonSpace {

OutputSection::OutputSection()
{
    // Set before the Snap below, and Prepare runs in between because Design_ needs Filt1.g.
    Filt1.ramp.onChange = [this](const CoefficientRamp<1>::Values& v) { Design_(v[0]); };
    Prepare(96000.0f);
    Filt1.ramp.Snap({ RatioTarget() });
}

void OutputSection::Prepare(float fs) noexcept
{
    // The q and r weights depend on g too, but they are computed only in Design_, through the
    // ramp's callback.
    Filt1.g = 4.4e-7f * fs;
    const float den = 0.020680001f * fs + 1.0f;
    Filt1.u0 = 0.020680001f * fs / den;
    Filt1.u1 = 1.0f / den;
    Filt1.u2 = -47000.0f / den;

    mGO1 = 2e-10f * fs;
    mGO2 = 3e-8f * fs;
    const float H = 1.0f / (fs * 47000.0f * (fs * 3.984e-7f + 0.015999999f) + 47000.0f);
    mP[0] = -200000.0f * (0.00996f * fs + 1.0f) * H;
    mP[1] = -200000.0f * (468.11996f * fs + 47000.0f) * H;
    mP[2] = -9.4e9f * H;
    mP[3] = 200000.0f * H;
    mP[4] = 9.4e9f * H;
    mP[5] = (624160.06f * fs + 2.5004e10f) * H;

    mGK = 4.4e-6f * fs;
    mCp0 = 0.44f * fs / (0.44f * fs + 1.0f);
    mCp1 = -100000.0f / (0.44f * fs + 1.0f);
}

void OutputSection::Clear()
{
    Filt1.sD = Filt1.sW = float32x2_k{};
    mT1 = mT2 = mK = float32x2_k{};
    // Puts the ramp on its target, so playback after a reset does not begin with a glide.
    Filt1.ramp.Snap({ RatioTarget() });
}

// P and R are the two legs of the potentiometer. More R raises the wet weight r0 and lowers the
// dry leg's share in q0; at R = 50000 the legs are equal, so q0 = r0 and q1 = r1. r2 and r3 are
// the crosstalk between the inputs and serve both directions. R within 1 to 99999 keeps den
// positive.
void OutputSection::Design_(float R) noexcept
{
    Mixer& f = Filt1;
    const float g = f.g;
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

void OutputSection::Mix(const float32x2_k* dry, float32x2_k* out, std::size_t n)
{
    Mixer& f = Filt1;
    f.ramp.StartBlock({ RatioTarget() });
    const float twoG = 2.0f * f.g;
    for (std::size_t i = 0; i < n; ++i)
    {
        // Comes before the weights are read, since its callback may rewrite them.
        f.ramp.Tick();
        const float32x2_k Dr = dry[i];
        const float32x2_k Wt = out[i];
        // yA and yB both need the old sD and sW, so they are computed before either state changes.
        const float32x2_k yA = Dr * f.q0 + f.sD * f.q1 + f.sW * f.r2 + Wt * f.r3;
        const float32x2_k yB = Wt * f.r0 + f.sW * f.r1 + f.sD * f.r2 + Dr * f.r3;
        f.sD = (Dr - (Dr * f.u0 + yA * f.u1 + f.sD * f.u2)) * twoG - f.sD;
        f.sW = (Wt - (Wt * f.u0 + yB * f.u1 + f.sW * f.u2)) * twoG - f.sW;
        out[i] = yA + yB;
    }
}

// A constant input settles at -200000 / 47000, about -4.26 times its value, at any sample rate.
void OutputSection::Filter(float32x2_k* buffer, std::size_t n) noexcept
{
    const float two1 = -2.0f * mGO1, two2 = 2.0f * mGO2;
    for (std::size_t i = 0; i < n; ++i)
    {
        const float32x2_k x = buffer[i];
        const float32x2_k y = mT2 * mP[2] + mT1 * mP[1] + x * mP[0];
        // Held back in t1 because the update of mT2 still needs the old mT1.
        const float32x2_k t1 = y * two1 - mT1;
        mT2 = (mT2 * mP[5] + mT1 * mP[4] + x * mP[3]) * two2 - mT2;
        mT1 = t1;
        buffer[i] = y;
    }
}

// For a constant input the capacitor takes up the whole voltage and y settles at 0.
void OutputSection::Couple(float32x2_k* buffer, std::size_t n) noexcept
{
    const float twoK = 2.0f * mGK;
    for (std::size_t i = 0; i < n; ++i)
    {
        const float32x2_k x = buffer[i];
        const float32x2_k y = mK * mCp1 + x * mCp0;
        mK = (x - y) * twoK - mK;
        buffer[i] = y;
    }
}

} // namespace plumo::SwirlodonSpace
