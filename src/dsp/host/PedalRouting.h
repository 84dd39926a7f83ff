#pragma once

#include <array>
#include <vector>

namespace plumo {

// The chain order of the eight pedal slots as the rank of a permutation in the
// factorial number system. decode gives, for each slot, its chain position.
std::vector<int> decodePedalRoutingValue(int value);
// The same without allocating, for writes that may come from the audio thread.
void decodePedalRoutingValue(int value, std::array<int, 8>& positions) noexcept;
int encodePedalRoutingValue(const std::vector<int>& positions);

inline constexpr int kNumPedalRoutings = 40320; // 8!

} // namespace plumo
