/*
 * Builds the cosine table read by CosLookup and, from it, the copy that holds neighbouring entries
 * side by side.
 */
#include "PitchShiftConst.h"

#include <cmath>

namespace plumo::SubtavoDlxSpace::PitchShiftConst {

const std::array<float, kCosTableSize> CosTable = [] {
    std::array<float, kCosTableSize> t{};
    const double twoPi = 6.283185307179586476925;
    for (std::size_t k = 0; k < kCosTableSize; ++k)
        t[k] = static_cast<float>(std::cos(twoPi * static_cast<double>(k) / 4095.0));
    return t;
}();

// After CosTable: the two are initialised in the order of their definitions.
const std::array<float, 2 * kCosTableSize> CosPairTable = [] {
    std::array<float, 2 * kCosTableSize> t{};
    // Stops at k = 4094, whose partner is entry 4095; the last two slots, 8190 and 8191, stay
    // zero.
    for (std::size_t k = 0; k + 1 < kCosTableSize; ++k)
    {
        t[2 * k] = CosTable[k];
        t[2 * k + 1] = CosTable[k + 1];
    }
    return t;
}();

} // namespace plumo::SubtavoDlxSpace::PitchShiftConst
