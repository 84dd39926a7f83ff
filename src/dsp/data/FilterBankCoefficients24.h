#pragma once

#include <cstddef>

namespace plumo {

// Coefficients of the octave-up filter bank at its 24 kHz bank rate.
// Floats 6i..6i+5 are band i's p0..p5 (i = 0..30): an upper section
// p0 (1 + 2z^-1 + z^-2) / (1 - p1 z^-1 - p2 z^-2) followed by a lower section
// p3 (1 - 2z^-1 + z^-2) / (1 - p4 z^-1 - p5 z^-2). Floats 186..200 are the
// fixed sixth-order low-pass at 96 kHz, per section b0, b1, b2, a1, a2 with
// the denominator 1 - a1 z^-1 - a2 z^-2.
inline constexpr std::size_t kFilterBankBands = 31;
inline constexpr std::size_t kFilterBankLowpassOffset = 6 * kFilterBankBands;
inline constexpr std::size_t kFilterBankCoefficientCount = kFilterBankLowpassOffset + 15;

extern const float FilterBankCoefficients24[kFilterBankCoefficientCount];

} // namespace plumo
