/*
 * Turns the sample rate into coefficients for a third-order low-pass and filters a buffer in
 * place. Both designs fill the same coefficient set, so the last one called decides the response,
 * and neither touches the stored states. A Run copies the coefficients when built, so a new design
 * takes effect with the next Run.
 */
#include "SwirlodonActiveLowPass.h"

namespace plumo::SwirlodonSpace {

void ActiveLowPass::DesignAntiAlias(float F) noexcept
{
    // Each g is a capacitance times the sample rate, and Run doubles it to the trapezoidal 2CF. At
    // 48 kHz g1 is 6.6e-9 * 48000 = 3.168e-4.
    const float g1 = 6.6e-9f * F, g2 = 1.64e-8f * F, g3 = 9.4e-10f * F;
    mG1 = g1;
    mG2 = g2;
    mG3 = g3;
    // D divides the rows that need just the input and old states: mA for the output, mC for the
    // second state.
    const float D = (8.8546846e-13f * F + 6.993007e-9f + 1.32e-8f * F * g3 + g2 * g3) * 0.0001f
                    + 6.993007e-5f * g2 * g3 + g1 * g2 * g3;
    mA[0] = 6.993007e-13f / D;
    mA[1] = 9.999999e-9f / D;
    mA[2] = (6.6e-13f * F + 1.6993008e-8f) / D;
    mA[3] = (g1 * g2 + 1.1468531e-12f * F + 2.3986013e-8f + 2.96e-12f * F) / D;
    // E divides the first state's row, which uses the new output in place of s3.
    const float E = (g1 + 6.993007e-5f) * g2 + 2.3986013e-8f + 2.96e-12f * F;
    mB[0] = (1.64e-12f * F + 9.999999e-9f) / E;
    mB[1] = 6.993007e-5f * (g2 + 0.0002f) / E;
    mB[2] = (g2 + 0.0002f) / E;
    mB[3] = 0.0001f / E;
    mC[0] = 6.5734265e-18f * F / D;
    mC[1] = 9.3999996e-14f * F / D;
    mC[2] = g3 * (g1 + 0.00016993008f) / D;
    mC[3] = (-6.993007e-9f - 6.6e-13f * F) / D;
}

void ActiveLowPass::DesignReconstruction(float F) noexcept
{
    const float g1 = 6.6e-9f * F, g2 = 1.64e-8f * F, g3 = 2e-10f * F;
    mG1 = g1;
    mG2 = g2;
    mG3 = g3;
    const float D = (g2 * 4e-10f * F + 3.2579183e-13f * F + 2.04746e-9f + 1.32e-8f * F * g3) * 4.5248868e-5f
                    + g1 * g2 * g3;
    mA[0] = 9.2645245e-14f / D;
    mA[1] = 2.04746e-9f / D;
    mA[2] = (2.9864254e-13f * F + 4.09492e-9f) / D;
    mA[3] = (g1 * g2 + 7.420814e-13f * F + 6.14238e-9f + 1.3393664e-12f * F) / D;
    const float E = (g1 + 4.5248868e-5f) * g2 + 6.14238e-9f + 1.3393664e-12f * F;
    mB[0] = (7.420814e-13f * F + 2.04746e-9f) / E;
    mB[1] = 4.5248868e-5f * (g2 + 9.0497735e-5f) / E;
    mB[2] = (g2 + 9.0497735e-5f) / E;
    mB[3] = 4.5248868e-5f / E;
    mC[0] = 4.0949201e-19f * F / D;
    mC[1] = 9.049774e-15f * F / D;
    mC[2] = g3 * (g1 + 9.0497735e-5f) / D;
    mC[3] = (-2.04746e-9f - 2.9864254e-13f * F) / D;
}

void ActiveLowPass::Process(float32x2_k* buffer, std::size_t n) noexcept
{
    Run run(*this);
    for (std::size_t i = 0; i < n; ++i)
        run.Step(lanes::F2(buffer[i])).Store(buffer[i]);
    run.Save(*this);
}

} // namespace plumo::SwirlodonSpace
