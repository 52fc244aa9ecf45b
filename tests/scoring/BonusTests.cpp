// The linear range map and the Spider win bonus built on it.
#include "scoring/ScoreRanges.h"
#include "scoring/SpiderWinBonus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Tindra::Testing {
namespace {

using Common::Range;
using Common::ScoreRanges;
using Common::SuitCountMode;

struct RelationCase
{
    Range input, output;
    int value, expected;
};

class Relation : public ::testing::TestWithParam<RelationCase>
{
};

TEST_P(Relation, MapsClampsAndTruncates)
{
    const auto& c = GetParam();
    EXPECT_EQ(ScoreRanges(c.input, c.output).CalculateRelation(c.value), c.expected)
        << ScoreRanges(c.input, c.output).ToString() << " at " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Relation,
    ::testing::Values(
        // the falling move bonus range
        RelationCase{{51, 150}, {10000, 0}, 52, 9898}, RelationCase{{51, 150}, {10000, 0}, 100, 5050},
        RelationCase{{51, 300}, {10000, 0}, 200, 4016}, RelationCase{{51, 500}, {10000, 0}, 200, 6681},
        RelationCase{{51, 500}, {10000, 0}, 499, 22}, RelationCase{{51, 150}, {10000, 0}, 51, 10000},
        RelationCase{{51, 150}, {10000, 0}, 0, 10000}, RelationCase{{51, 150}, {10000, 0}, 150, 0},
        RelationCase{{51, 150}, {10000, 0}, 100000, 0},
        // a rising range, and truncation toward zero on a negative output
        RelationCase{{0, 10}, {0, 100}, 5, 50}, RelationCase{{0, 3}, {0, -10}, 1, -3},
        // degenerate and reversed input ranges sit at the output's start
        RelationCase{{7, 7}, {10, 20}, 7, 10}, RelationCase{{10, 0}, {5, 50}, 4, 5},
        RelationCase{{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()},
                     {0, 1000},
                     std::numeric_limits<int>::max(),
                     1000}));

TEST(ScoreRangesText, NamesBothRanges)
{
    EXPECT_EQ(Range(51, 150).ToString(), "[Range: Min=51, Max=150]");
    EXPECT_EQ(ScoreRanges(Range(51, 150), Range(10000, 0)).ToString(),
              "[ScoreRanges: Input=[Range: Min=51, Max=150], Output=[Range: Min=10000, Max=0]]");
}

struct BonusCase
{
    SuitCountMode mode;
    int moves;
    float seconds;
    int expected;
};

class WinBonus : public ::testing::TestWithParam<BonusCase>
{
};

TEST_P(WinBonus, AddsTheMovePartAndTheTimePart)
{
    const auto& c = GetParam();
    EXPECT_EQ(Spider::WinBonus(c.mode, c.moves, c.seconds), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WinBonus,
    ::testing::Values(
        // under one second: the move part only
        BonusCase{SuitCountMode::OneSuit, 52, 0.6f, 9898}, BonusCase{SuitCountMode::TwoSuit, 120, 300.f, 7228 + 3333},
        BonusCase{SuitCountMode::FourSuit, 350, 900.f, 3340 + 1111},
        // whole seconds by truncation: 400.7 s counts as 400
        BonusCase{SuitCountMode::TwoSuit, 200, 400.7f, 4016 + 2500},
        BonusCase{SuitCountMode::OneSuit, 150, 600.f, 1666},
        BonusCase{SuitCountMode::FourSuit, 40, 3600.f, 10000 + 277},
        // the cap follows the suit mode: 300 moves is no bonus for two suits
        BonusCase{SuitCountMode::TwoSuit, 300, 0.f, 0}, BonusCase{SuitCountMode::FourSuit, 300, 0.f, 4454},
        // times a damaged save could hold earn nothing rather than overflow
        BonusCase{SuitCountMode::OneSuit, 1000, -5.f, 0}, BonusCase{SuitCountMode::OneSuit, 1000, std::nanf(""), 0},
        BonusCase{SuitCountMode::OneSuit, 1000, 1e30f, 0}));

} // namespace
} // namespace Tindra::Testing
