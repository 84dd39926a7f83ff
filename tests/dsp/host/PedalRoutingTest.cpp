/*
 * Checks the conversion between a pedal arrangement and the single number that stores it, in both
 * directions. A walk over all the permutations shows that the two functions are inverses, worked
 * values show how positions turn into a chain order, and the last test fixes what input outside
 * the valid range gives.
 */
#include "host/PedalRouting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using plumo::decodePedalRoutingValue;
using plumo::encodePedalRoutingValue;

// Lexicographic enumeration of the permutations of 0..7 is the ranking that
// the routing value encodes.
TEST(PedalRouting, EveryValueMatchesLexicographicEnumeration)
{
    std::vector<int> perm(8);
    std::iota(perm.begin(), perm.end(), 0);
    int rank = 0;
    do
    {
        ASSERT_EQ(decodePedalRoutingValue(rank), perm) << "value " << rank;
        ASSERT_EQ(encodePedalRoutingValue(perm), rank);
        ++rank;
    } while (std::next_permutation(perm.begin(), perm.end()));
    EXPECT_EQ(rank, 40320);
}

TEST(PedalRouting, WorkedValuesAndChainOrder)
{
    struct Case
    {
        int value;
        std::vector<int> positions;
        std::vector<int> order;
    };
    // 12345 is 2*5040 + 3*720 + 0*120 + 4*24 + 1*6 + 1*2 + 1*1. Taking those indices in turn from
    // the shrinking list 0..7 gives 2, 4, 0, 7, 3, 5, 6, then the leftover 1.
    const Case cases[] = {
        { 0, { 0, 1, 2, 3, 4, 5, 6, 7 }, { 0, 1, 2, 3, 4, 5, 6, 7 } },
        { 1, { 0, 1, 2, 3, 4, 5, 7, 6 }, { 0, 1, 2, 3, 4, 5, 7, 6 } },
        { 5040, { 1, 0, 2, 3, 4, 5, 6, 7 }, { 1, 0, 2, 3, 4, 5, 6, 7 } },
        { 5760, { 1, 2, 0, 3, 4, 5, 6, 7 }, { 2, 0, 1, 3, 4, 5, 6, 7 } },
        { 12345, { 2, 4, 0, 7, 3, 5, 6, 1 }, { 2, 7, 0, 4, 1, 5, 6, 3 } },
        { 40319, { 7, 6, 5, 4, 3, 2, 1, 0 }, { 7, 6, 5, 4, 3, 2, 1, 0 } },
    };
    for (const auto& c : cases)
    {
        const auto positions = decodePedalRoutingValue(c.value);
        EXPECT_EQ(positions, c.positions) << c.value;
        // The inverse of positions: positions[s] is the place of slot s, order[p] the slot at
        // place p. For 5760 slot 2 has place 0, so order starts with 2.
        std::vector<int> order(8);
        for (int s = 0; s < 8; ++s)
            order[static_cast<std::size_t>(positions[static_cast<std::size_t>(s)])] = s;
        EXPECT_EQ(order, c.order) << c.value;
    }
}

TEST(PedalRouting, OutOfRangeAndWrongSizes)
{
    const std::vector<int> identity{ 0, 1, 2, 3, 4, 5, 6, 7 };
    for (int v : { 40320, 40321, -1, -40320, 1 << 30 })
        EXPECT_EQ(decodePedalRoutingValue(v), identity) << v;
    EXPECT_EQ(encodePedalRoutingValue({ 0, 1, 2, 3, 4, 5, 6 }), 0);
    EXPECT_EQ(encodePedalRoutingValue({ 7, 6, 5, 4, 3, 2, 1, 0, 8 }), 0);
    // Not a permutation: stays inside its working list and below 8!.
    const int v = encodePedalRoutingValue({ 9, 9, 9, 9, 9, 9, 9, 9 });
    EXPECT_GE(v, 0);
    EXPECT_LT(v, 40320);
}
