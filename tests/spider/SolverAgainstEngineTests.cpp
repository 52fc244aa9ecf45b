// The solver against the real engine: on crafted positions both must allow and refuse the same moves and
// reach the same table after each one (completed runs, turned-up cards, the stock rule); and every line the
// solver calls winning on seeded deals must win when played through the headless table.
#include "solver/SpiderSolver.h"
#include "spider/DealCode.h"
#include "spider/SolverBridge.h"
#include "spider/SpiderEngineTestTable.h"
#include "support/WinningDeal.h"

#include <set>
#include <tuple>

namespace Tindra::Spider::Testing {
namespace {

using Solver::SolverMove;

// The record without the dealer's left-over cards: crafted positions park unused cards there, and they take
// no part in play.
GameCardsState WithoutDealer(const GameCardsState& s)
{
    return GameCardsState(s.FoundationModels(), s.TableauModels(), CardModelsList(), s.ExtraDealerModels(), {},
                          s.Time(), s.Score(), s.Moves(), s.SuitCountMode(), s.UnrestrictedUndo(),
                          s.UnrestrictedDeal(), s.DealType(), s.DailyDeal());
}

using MoveKey = std::tuple<int, int, int>; // from (-1: stock), to, count

std::set<MoveKey> KeysOf(const std::vector<SolverMove>& moves)
{
    std::set<MoveKey> keys;
    for (const SolverMove& move : moves)
        keys.insert({move.from, move.to, move.count});
    return keys;
}

// Columns as (suit, rank, face down) from the bottom, and the completed runs: what both sides must agree on.
using Look = std::pair<std::vector<std::vector<std::tuple<int, int, bool>>>, int>;

Look LookOf(const Solver::Position& p)
{
    Look look;
    for (int c = 0; c < Solver::ColumnCount; ++c) {
        look.first.emplace_back();
        for (int i = 0; i < p.CardCount(c); ++i)
            look.first.back().emplace_back(p.SuitOf(p.IdAt(c, i)), p.RankOf(p.IdAt(c, i)), i < p.FaceDownCount(c));
    }
    look.second = p.CompletedRuns() + p.StockRowsLeft() * 100;
    return look;
}

struct RulesCase
{
    const char* name;
    Position position;
};

void PrintTo(const RulesCase& c, std::ostream* out)
{
    *out << c.name;
}

// Columns by index (the others filled with cards of no interest, except those in `empty`), stock piles
// from pile 0.
Position Table(std::initializer_list<std::pair<int, std::vector<std::string>>> columns,
               std::vector<std::vector<std::string>> stock, std::initializer_list<int> empty = {})
{
    Position position;
    for (const auto& [index, cards] : columns)
        position.columns[size_t(index)] = cards;
    for (size_t p = 0; p < stock.size(); ++p)
        position.stock[p] = stock[p];
    return Filled(position, empty);
}

Position Restricted(Position position)
{
    position.unrestrictedDeal = false;
    return position;
}

std::vector<std::string> Hidden(std::vector<std::string> cards)
{
    return std::vector<std::string>{"?"} + cards;
}

// Seven runs home, the Spades run left: two columns and one stock row, the other columns empty.
Position SevenRunsHome()
{
    Position position;
    position.columns[0] = {"?4S", "3S"};
    position.columns[1] = {"2S"};
    position.completedRuns = {CardSuit::Hearts, CardSuit::Hearts, CardSuit::Diamonds, CardSuit::Diamonds,
                              CardSuit::Clubs,  CardSuit::Clubs,  CardSuit::Spades};
    position.stock[0] = {"?KS", "?QS", "?JS", "?10S", "?9S", "?8S", "?7S", "?6S", "?5S", "?AS"};
    return Restricted(position);
}

const RulesCase RulesCases[] = {
    {"RunsMoveWholeOrFromAnyCard",
     Table({{0, {"?", "9S", "8S", "7S"}}, {1, {"10H"}}, {2, {"9H"}}, {3, {"8D"}}, {4, {"?", "9D", "8S", "7S"}}},
           {AnyRow()})},
    {"EmptyColumnsTakeAnyCardOfARun", Table({{0, {"?", "QH", "JH"}}, {1, {"KS"}}, {3, {"5C", "4C"}}}, {AnyRow()}, {2, 7})},
    {"RestrictedStockIsRefusedWithAnEmptyColumn",
     Restricted(Table({{0, {"?", "3S"}}, {1, {"4H"}}}, {AnyRow(), AnyRow()}, {5}))},
    {"RestrictedStockIsDealtWithNoEmptyColumn", Restricted(Table({{0, {"?", "3S"}}, {1, {"4H"}}}, {AnyRow()}))},
    {"RestrictedStockIsDealtOnceSevenRunsAreHome", SevenRunsHome()},
    {"AMoveThatCompletesARunSendsItHomeAndTurnsUpTheCardBelow",
     Table({{0, Hidden(SuitRun(CardSuit::Spades, 12, 1))}, {1, {"?", "AS"}}, {2, {"?", "AH"}}}, {})},
    {"AStockRowThatCompletesARunSendsItHome",
     Table({{0, Hidden(SuitRun(CardSuit::Hearts, 12, 1))}, {1, {"?", "9C"}}},
           {{"?", "?", "?", "?", "?", "?", "?", "?", "?", "?AH"}})},
};

class SolverRules : public SpiderTableTest, public ::testing::WithParamInterface<RulesCase>
{
  protected:
    SolverTable TableNow() const
    {
        std::string error;
        const std::optional<SolverTable> solverTable = SolverTableOf(WithoutDealer(Engine().CaptureState()), error);
        EXPECT_TRUE(solverTable) << error;
        return solverTable.value_or(SolverTable{});
    }

    // What the engine lets a player do here: drags of draggable cards onto columns that accept them, and
    // the stock when its rule allows it.
    std::set<MoveKey> EngineMoves() const
    {
        std::set<MoveKey> moves;
        for (int from = 0; from < 10; ++from) {
            const Deck& column = table->Column(from);
            for (int i = 0; i < column.CardsCount(); ++i) {
                const Card& card = *column.GetCardAtIndex(i);
                if (!card.IsDragable())
                    continue;
                for (int to = 0; to < 10; ++to)
                    if (to != from && Engine().CheckCanAddCard(table->Column(to), card, false))
                        moves.insert({from, to, column.CardsCount() - i});
            }
        }
        bool stockLeft = false;
        for (int p = 0; p < 5; ++p)
            stockLeft = stockLeft || table->Stock(p).HasCards();
        if (stockLeft && Engine().CanUnrestrictedDeal())
            moves.insert({SolverMove::Stock, 0, 0});
        return moves;
    }
};

TEST_P(SolverRules, TheSolverAllowsWhatTheEngineAllowsAndReachesTheSameTable)
{
    Put(GetParam().position);
    const SolverTable before = TableNow();
    const Solver::Position position(before.snapshot);
    const std::vector<SolverMove> moves = position.LegalMoves();
    ASSERT_EQ(KeysOf(moves), EngineMoves());

    for (const SolverMove& move : moves) {
        SCOPED_TRACE(testing::Message() << "move " << int(move.from) << "->" << int(move.to) << " x" << int(move.count));
        Put(GetParam().position);
        const TableAction action = TableActionsOf(before, {move})[0];
        if (action.stock)
            ASSERT_TRUE(table->Tap(*table->Stock(action.stockPile).TopCard()));
        else
            ASSERT_TRUE(table->Drag(table->CardById(action.cardId), table->Column(action.column)));
        ASSERT_TRUE(table->Settle());
        Solver::Position after = position;
        after.Apply(move);
        EXPECT_EQ(LookOf(Solver::Position(TableNow().snapshot)), LookOf(after));
    }
}

INSTANTIATE_TEST_SUITE_P(Crafted, SolverRules, ::testing::ValuesIn(RulesCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- winning lines replayed through the engine ---------------------------------------------------------------

struct ReplayCase
{
    SuitCountMode mode;
    std::vector<uint32_t> seeds;
    bool withWinningDeal = false; // also the known winning order of the fixtures
    int minReplayed = 2;
};

class SolverReplay : public SpiderTableTest, public ::testing::WithParamInterface<ReplayCase>
{
};

TEST_P(SolverReplay, EveryWinningLinePlayedOnTheTableWinsTheGame)
{
    std::vector<std::vector<int32_t>> orders;
    for (const uint32_t seed : GetParam().seeds)
        orders.push_back(DealOrderFromSeed(seed));
    if (GetParam().withWinningDeal)
        orders.push_back(WinningDeal().Order());
    int replayed = 0;
    for (size_t i = 0; i < orders.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "deal " << i);
        if (i > 0) {
            table.reset(); // one table at a time: it owns the host's global state
            StartTable();
        }
        SpiderGameSettings::SetPreviousCardsOrder(orders[i]);
        SpiderGameSettings::SetSuitCountMode(GetParam().mode);
        table->Deal(Common::DealType::Winning);
        ASSERT_TRUE(table->Settle());
        std::string error;
        const std::optional<SolverTable> start = SolverTableOf(Engine().CaptureState(), error);
        ASSERT_TRUE(start) << error;
        Solver::SolveBudget budget;
        budget.maxNodes = 400'000;
        budget.maxSeconds = 1e9; // the node budget alone, so that the test does not depend on the machine
        const Solver::SolveResult result = Solver::SpiderSolver().Solve(Solver::Position(start->snapshot), budget);
        if (result.verdict != Solver::Verdict::Winnable)
            continue;
        for (const TableAction& action : TableActionsOf(*start, result.line)) {
            if (action.stock) {
                ASSERT_TRUE(table->Tap(*table->Stock(action.stockPile).TopCard()));
            } else {
                // A line only moves cards the player sees.
                ASSERT_FALSE(table->CardById(action.cardId).IsFaceDown());
                ASSERT_TRUE(table->Drag(table->CardById(action.cardId), table->Column(action.column)));
            }
            ASSERT_TRUE(table->Settle());
        }
        EXPECT_EQ(Engine().State(), GameState::Win);
        EXPECT_EQ(table->statistics.wins.size(), 1u);
        ++replayed;
    }
    EXPECT_GE(replayed, GetParam().minReplayed) << "too few sampled deals were solved to check their lines";
}

INSTANTIATE_TEST_SUITE_P(SeededDeals, SolverReplay,
                         ::testing::Values(ReplayCase{SuitCountMode::OneSuit, {1, 2, 3}},
                                           ReplayCase{SuitCountMode::TwoSuit, {1, 4, 5}},
                                           ReplayCase{SuitCountMode::FourSuit, {1, 2, 3}, true, 3}),
                         [](const auto& info) { return std::string(Common::NameOf(info.param.mode)); });

} // namespace
} // namespace Tindra::Spider::Testing
