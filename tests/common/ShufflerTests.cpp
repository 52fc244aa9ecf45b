/*
 * Checks that shuffling is complete, fair and repeatable. The shuffles and GetRandomInt draw from
 * one static generator that SetSeed restarts, so a result depends on the seed and on each draw
 * made since. Tests that need a repeatable outcome therefore seed first, and an extra draw placed
 * between seed and check changes what follows.
 */
#include "common/model/CardIndex.h"
#include "common/model/Shuffler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <numeric>
#include <string>

using Tindra::Common::Shuffler;

namespace {

std::vector<int32_t> TwoPacks()
{
    std::vector<int32_t> order(104);
    for (int32_t k = 0; k < 104; ++k)
        order[size_t(k)] = k % 52;
    return order;
}

} // namespace

TEST(Shuffler, EmptyAndSingleListsStayAsTheyAre)
{
    std::vector<int> empty;
    Shuffler::Shuffle(empty);
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE(Shuffler::ShuffleList(empty).empty());

    std::vector<std::string> one{"only"};
    Shuffler::Shuffle(one);
    EXPECT_EQ(one, std::vector<std::string>{"only"});
    EXPECT_EQ(Shuffler::ShuffleList(one), std::vector<std::string>{"only"});
}

TEST(Shuffler, DealOrderKeepsEveryIndexTwiceAndIsPermuted)
{
    Shuffler::SetSeed(7);
    const auto original = TwoPacks();
    auto order = original;
    Shuffler::Shuffle(order);
    EXPECT_TRUE(Tindra::Common::IsValidDealOrder(order));
    EXPECT_NE(order, original); // 104 entries: an unchanged order means the shuffle did nothing
    // Sorting both lists removes the order and leaves the contents, 0, 0, 1, 1 and so on, so a
    // lost or doubled card shows.
    auto sorted = order;
    std::sort(sorted.begin(), sorted.end());
    auto expected = original;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
}

TEST(Shuffler, ShuffleListLeavesTheArgumentInTheReturnedOrder)
{
    Shuffler::SetSeed(11);
    auto hand = TwoPacks();
    const auto result = Shuffler::ShuffleList(hand);
    EXPECT_EQ(result, hand);
    // The shuffle also changed hand itself, so the comparison needs a freshly built list.
    EXPECT_NE(result, TwoPacks());
    // The returned list is a separate copy.
    hand[0] = -1;
    EXPECT_NE(result[0], -1);
}

TEST(Shuffler, SameSeedReplaysTheSameDeal)
{
    Shuffler::SetSeed(2024);
    auto first = TwoPacks();
    Shuffler::Shuffle(first);
    // This draw depends on where the shuffle left the generator. If the shuffle had a source of
    // its own, the lists could still match while this number told nothing about it.
    const int32_t drawAfterFirst = Shuffler::GetRandomInt(0, 1000000);

    Shuffler::SetSeed(2024);
    auto second = TwoPacks();
    Shuffler::Shuffle(second);
    EXPECT_EQ(first, second);
    EXPECT_EQ(Shuffler::GetRandomInt(0, 1000000), drawAfterFirst); // one generator behind both

    Shuffler::SetSeed(2025);
    auto other = TwoPacks();
    Shuffler::Shuffle(other);
    EXPECT_NE(other, first);
}

// Every permutation of three elements must come out equally often; an off-by-one in the swap range
// (never swapping with itself, or reaching one too far) makes some orders rare or impossible.
TEST(Shuffler, AllPermutationsOfThreeAreEquallyLikely)
{
    Shuffler::SetSeed(99);
    std::map<std::vector<int>, int> counts;
    constexpr int Runs = 60000;
    for (int run = 0; run < Runs; ++run) {
        std::vector<int> list{0, 1, 2};
        Shuffler::Shuffle(list);
        ++counts[list];
    }
    // Three elements have 3! = 6 orders. An order that never came up has no entry in the map, so
    // the loop below could not miss it.
    ASSERT_EQ(counts.size(), 6u);
    // The expected count is 60000 / 6 = 10000 and the tolerance 500. Chance alone spreads a count
    // by about 91, so a fair shuffle stays well inside.
    for (const auto& [permutation, count] : counts)
        EXPECT_NEAR(count, Runs / 6, Runs / 6 * 0.05) << permutation[0] << permutation[1] << permutation[2];
}

TEST(Shuffler, GetRandomIntStaysInHalfOpenRange)
{
    Shuffler::SetSeed(5);
    struct Case
    {
        int32_t min, max;
    };
    // The ranges cover negative bounds, a single value and a crossing of zero. For {-5, -2} the
    // possible values are -5, -4 and -3, which is max - min = 3 of them.
    const Case cases[] = {{0, 3}, {-5, -2}, {10, 11}, {-1, 1}};
    for (const Case& c : cases) {
        std::map<int32_t, int> seen;
        for (int k = 0; k < 3000; ++k) {
            const int32_t value = Shuffler::GetRandomInt(c.min, c.max);
            ASSERT_GE(value, c.min);
            ASSERT_LT(value, c.max);
            ++seen[value];
        }
        EXPECT_EQ(int(seen.size()), c.max - c.min) << c.min << ".." << c.max; // every value reachable
    }
    // The daily deal's suit count: 1 << GetRandomInt(0, 3) is 1, 2 or 4.
    for (int k = 0; k < 300; ++k) {
        const int suits = 1 << Shuffler::GetRandomInt(0, 3);
        EXPECT_TRUE(suits == 1 || suits == 2 || suits == 4);
    }
    // An empty or reversed range returns its lower argument, here 4 and 9, instead of failing.
    EXPECT_EQ(Shuffler::GetRandomInt(4, 4), 4);
    EXPECT_EQ(Shuffler::GetRandomInt(9, 2), 9);
    // The width of this range is 2^32 - 1, which does not fit in int32_t, so max - min must not be
    // computed in that type.
    const int32_t wide = Shuffler::GetRandomInt(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
}
