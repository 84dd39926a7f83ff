#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace plumo::SubtavoDlxSpace::PitchShiftConst {

// One cosine cycle over 4095 intervals: entry k = cos(2 pi k / 4095), so the
// first and last entries are both 1.
inline constexpr std::size_t kCosTableSize = 4096;
extern const std::array<float, kCosTableSize> CosTable;
// Entries k and k + 1 of CosTable side by side for every k below 4095, so
// that one 64-bit load fetches both ends of an interval.
extern const std::array<float, 2 * kCosTableSize> CosPairTable;

// Interpolated cosine of a 32-bit phase (2^32 is one cycle). The scale is
// 2047 / 2^31, exact in float, so the index never passes 4094.
inline float CosLookup(std::uint32_t phase) noexcept
{
    const float x = static_cast<float>(phase) * 9.5320866e-7f;
    const auto i = static_cast<std::size_t>(x);
    const float f = x - static_cast<float>(i);
    const float a = CosTable[i];
    return a + f * (CosTable[i + 1] - a);
}

} // namespace plumo::SubtavoDlxSpace::PitchShiftConst
