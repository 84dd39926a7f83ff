#pragma once

#include <Eigen/Dense>

#include <array>

namespace plumo::wn380 {

// The amplifier's passive tone stack (treble, mid and bass pots, five
// capacitors and a simulated inductor) as a seven-node linear circuit,
// discretised with the trapezoidal rule: A v = (C fs - G/2) v' + bC fs (x - x')
// + bG/2 (x + x') with A = C fs + G/2. Node 1 is the output.
class WN380ToneStackCoefficients
{
public:
    static constexpr int kNodes = 7;
    using Matrix = Eigen::Matrix<double, kNodes, kNodes>; // column-major
    using Vector = Eigen::Matrix<double, kNodes, 1>;

    WN380ToneStackCoefficients();

    // Stores the rate and the capacitor terms, then the pots as SetPots does.
    void SetSampleRate(double fs, float treble, float bass, float mid);

    // Pot conductances from the taper values (each in 0.001 .. 0.999), A and
    // its inverse, with the stored capacitor terms.
    void SetPots(float treble, float bass, float mid);

    // One sample: the node voltages v from the previous ones and the input.
    void Step(Vector& v, double x, double xPrev) const noexcept
    {
        v = mStep * v + mDiff * (x - xPrev) + mSum * (x + xPrev);
    }

    const Matrix& GetA() const noexcept { return mA; }
    const Matrix& GetInverse() const noexcept { return mInverse; }
    const std::array<double, 5>& GetPotConductances() const noexcept { return mPot; }
    const std::array<double, 5>& GetCapacitorTerms() const noexcept { return mCapFs; }

private:
    // The capacitance matrix times fs, the halved conductance matrix and the
    // input's source vectors that A and the step are built from.
    void Matrices(Matrix& capFs, Matrix& halfG, Vector& capSourceFs, Vector& halfGSource) const;

    // Five pot conductances: treble upper, treble lower, bass, mid upper, mid lower.
    std::array<double, 5> mPot{};
    Matrix mA = Matrix::Zero();
    Matrix mInverse = Matrix::Zero();
    double mFs = 96000.0;
    double mInvFs = 1.0 / 96000.0;
    // C * fs for 270 pF, 33 nF, 100 nF, 10 nF, 22 nF.
    std::array<double, 5> mCapFs{};

    // Derived per-sample terms: inverse * (C fs - G/2), inverse * bC fs and
    // inverse * bG / 2.
    Matrix mStep = Matrix::Zero();
    Vector mDiff = Vector::Zero();
    Vector mSum = Vector::Zero();
};

} // namespace plumo::wn380
