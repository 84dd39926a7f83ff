/*
 * Turns the sample rate and the three pot positions into the matrices that advance the tone stack
 * by one sample. SetSampleRate stores the capacitor terms and then runs SetPots, which fills the
 * pot conductances, has Matrices assemble the circuit from both, and inverts the sum. The products
 * with the inverse are formed once here, so Step in the header only multiplies.
 */
#include "WN380ToneStackCoefficients.h"

#include <Eigen/LU>

namespace plumo::wn380 {

namespace {

constexpr double kCapacitance[5] = { double(2.7e-10f), double(3.3e-8f), double(1e-7f), double(1e-8f),
                                     double(2.2e-8f) };
// Each is 0.5 / R, e.g. 0.5 / 1.78e6 = 2.809e-7, because the trapezoidal rule splits G between the
// old and the new sample.
constexpr double kHalfLoad = 2.8089887640449437e-07;  // 1.78 MOhm
constexpr double kHalfInput = 1.002004008016032e-05;  // 49.9 kOhm
constexpr double kHalfBuffer = 0.0005;                // 1 kOhm
constexpr double kHalfR2 = 2.2727272727272728e-06;    // 220 kOhm

using Matrix = WN380ToneStackCoefficients::Matrix;

void stamp(Matrix& m, int a, int b, double g)
{
    m(a, a) += g;
    m(b, b) += g;
    m(a, b) -= g;
    m(b, a) -= g;
}

} // namespace

WN380ToneStackCoefficients::WN380ToneStackCoefficients()
{
    for (int i = 0; i < 5; ++i)
        mCapFs[i] = kCapacitance[i] * mFs;
}

void WN380ToneStackCoefficients::SetSampleRate(double fs, float treble, float bass, float mid)
{
    mFs = fs;
    mInvFs = 1.0 / fs;
    for (int i = 0; i < 5; ++i)
        mCapFs[i] = kCapacitance[i] * fs;
    SetPots(treble, bass, mid);
}

void WN380ToneStackCoefficients::Matrices(Matrix& capFs, Matrix& halfG, Vector& capSourceFs,
                                          Vector& halfGSource) const
{
    capFs.setZero();
    capFs(0, 0) += mCapFs[0]; // C1, input to N0
    stamp(capFs, 2, 3, mCapFs[1]); // C2
    stamp(capFs, 2, 5, mCapFs[2]); // C3
    capFs(4, 4) += mCapFs[3];      // C4 to ground
    stamp(capFs, 4, 6, mCapFs[4]); // C5

    halfG.setZero();
    halfG(2, 2) += kHalfInput;          // R1, input to N2
    stamp(halfG, 0, 1, 0.5 * mPot[0]);  // treble upper
    stamp(halfG, 1, 3, 0.5 * mPot[1]);  // treble lower
    halfG(1, 1) += kHalfLoad;
    stamp(halfG, 3, 4, 0.5 * mPot[2]);  // bass
    stamp(halfG, 4, 5, 0.5 * mPot[3]);  // mid upper
    halfG(5, 5) += 0.5 * mPot[4];       // mid lower
    halfG(6, 6) += kHalfR2;
    // One-sided on purpose of the buffer: node 4 is pulled toward node 6, but row 6 gets no
    // current back. The matrix is therefore not symmetric and needs a general LU.
    halfG(4, 4) += kHalfBuffer;         // R3 to the buffered copy of N6
    halfG(4, 6) -= kHalfBuffer;

    capSourceFs.setZero();
    capSourceFs(0) = mCapFs[0];
    halfGSource.setZero();
    halfGSource(2) = kHalfInput;
}

void WN380ToneStackCoefficients::SetPots(float treble, float bass, float mid)
{
    const double t = treble, b = bass, m = mid;
    // At t = 0.5 both treble halves come to 8e-6. A taper of exactly 0 or 1 would divide by zero.
    mPot[0] = 1.0 / (250000.0 - 250000.0 * t);
    mPot[1] = 4e-6 / t;
    mPot[2] = 4e-6 / b;
    mPot[3] = 1.0 / (50000.0 - 50000.0 * m);
    mPot[4] = 2e-5 / m;

    Matrix capFs, halfG;
    Vector capSource, gSource;
    Matrices(capFs, halfG, capSource, gSource);
    mA = capFs + halfG;
    mInverse = Eigen::PartialPivLU<Matrix>(mA).solve(Matrix::Identity());
    mStep.noalias() = mInverse * (capFs - halfG);
    mDiff.noalias() = mInverse * capSource;
    mSum.noalias() = mInverse * gSource;
}

} // namespace plumo::wn380
