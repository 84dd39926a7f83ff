/*
 * Converts between a routing number and the chain positions of eight slots by picking from a
 * shrinking list of free positions. Each factorial digit indexes that list, so both directions
 * must remove the picked entry in the same way to stay inverses.
 */
#include "PedalRouting.h"

#include <algorithm>

namespace plumo {

namespace {
constexpr int kFactorials[8] = { 5040, 720, 120, 24, 6, 2, 1, 1 };
}

std::vector<int> decodePedalRoutingValue(int value)
{
    std::array<int, 8> positions{};
    decodePedalRoutingValue(value, positions);
    return std::vector<int>(positions.begin(), positions.end());
}

void decodePedalRoutingValue(int value, std::array<int, 8>& result) noexcept
{
    if (value < 0 || value >= kNumPedalRoutings)
    {
        for (int s = 0; s < 8; ++s)
            result[static_cast<std::size_t>(s)] = s;
        return;
    }
    int list[8] = { 0, 1, 2, 3, 4, 5, 6, 7 };
    int remaining = 8;
    int r = value;
    for (int i = 0; i < 8; ++i)
    {
        const int f = kFactorials[i];
        // Value 5041 gives first digit 1, so slot 0 gets position 1; the remainder 1 only matters
        // again at slot 6, and the result is 1, 0, 2, 3, 4, 5, 7, 6.
        const int d = std::min(r / f, remaining - 1);
        r %= f;
        result[static_cast<std::size_t>(i)] = list[d];
        std::copy(list + d + 1, list + remaining, list + d);
        --remaining;
    }
}

int encodePedalRoutingValue(const std::vector<int>& positions)
{
    if (positions.size() != 8)
        return 0;
    int list[8] = { 0, 1, 2, 3, 4, 5, 6, 7 };
    int remaining = 8;
    int v = 0;
    for (int i = 0; i < 8; ++i)
    {
        int d = 0;
        // The search stops at the last free entry, so a duplicate or unknown position takes that
        // entry and the result stays below 40320.
        while (d < remaining - 1 && list[d] != positions[static_cast<std::size_t>(i)])
            ++d;
        v += d * kFactorials[i];
        std::copy(list + d + 1, list + remaining, list + d);
        --remaining;
    }
    return v;
}

} // namespace plumo
