#pragma once

namespace plumo {

// y[i] = std::exp2(x[i]) for n floats, two lanes per instruction. Computed the
// way the C library's single-precision exp2 computes it (2^(k/32) from a table
// times a cubic in the remainder, in double, rounded once to float), which
// gives its bits; arguments beyond +-100 and NaN are handed to std::exp2. x
// and y may be the same array.
void exp2Floats(const float* x, float* y, unsigned n) noexcept;

} // namespace plumo
