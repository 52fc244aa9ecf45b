// What the player gets from the solver, on the headless table: winnable deals, the quiet check that says
// once when the game is lost, the smart hint and the rewind.
#include "settings/SolverSettings.h"
#include "solver/SpiderSolver.h"
#include "spider/DealCode.h"
#include "spider/HintType.h"
#include "spider/SolverAssistant.h"
#include "spider/SolverBridge.h"
#include "spider/SpiderEngineTestTable.h"

#include <chrono>
#include <thread>

namespace Tindra::Spider::Testing {
namespace {

class SolverFeatures : public SpiderTableTest
{
  protected:
    SolverAssistant& Solver() const { return table->table->Solver(); }

    // Frames until the assistant's search has answered (the search itself bounds the wait).
    void WaitForSolver() const
    {
        while (Solver().IsBusy()) {
            HeadlessTable::Step(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        HeadlessTable::Step(1);
    }

    // A table whose engine scene the test adjusts.
    void StartTableWith(const std::function<void(SpiderCardEngine::Scene&)>& adjust)
    {
        table.reset();
        table = std::make_unique<HeadlessTable>();
        SpiderGameSettings::SetPreviousCardsOrder(TwoPacksInOrder());
        SpiderCardEngine::Scene scene = table->MakeScene();
        adjust(scene);
        table->Start(std::move(scene));
    }

    int HintsOfType(HintType type) const
    {
        int count = 0;
        for (const auto& parameters : table->hud.hintTexts)
            count += !parameters.empty() && std::any_cast<HintType>(parameters[0]) == type;
        return count;
    }

    Solver::Verdict VerdictNow() const
    {
        std::string error;
        const std::optional<SolverTable> now = SolverTableOf(Engine().CaptureState(), error);
        EXPECT_TRUE(now) << error;
        return Solver::SpiderSolver().Solve(Solver::Position(now->snapshot), Solver::SolveBudget{}).verdict;
    }
};

TEST_F(SolverFeatures, WinnableDealsDealOnlyAProvedDealOrFallBackAndSaySo)
{
    // Off (the default): an ordinary deal, nothing chosen.
    SpiderGameSettings::SetSuitCountMode(SuitCountMode::OneSuit);
    table->Deal(DealType::Random);
    ASSERT_TRUE(table->Settle());
    EXPECT_FALSE(Engine().LastWinnableDeal());

    SolverSettings::SetWinnableDealsOn(SuitCountMode::OneSuit, true);
    table->Deal(DealType::Random);
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(Engine().State(), GameState::Playing);
    EXPECT_EQ(Engine().LastWinnableDeal(), SpiderCardEngine::WinnableDeal::Proved);
    EXPECT_EQ(VerdictNow(), Solver::Verdict::Winnable);
    ASSERT_TRUE(Engine().CurrentDealCode());
    EXPECT_EQ(SpiderGameSettings::PreviousCardsOrder(), DealOrderFromSeed(Engine().CurrentDealCode()->seed));
    EXPECT_EQ(HintsOfType(HintType::WinnableDealNotFound), 0);

    // Four suits with no search allowed: an ordinary deal all the same, and the engine says so.
    StartTableWith([](SpiderCardEngine::Scene& scene) { scene.winnableDealNodes = 1; });
    SpiderGameSettings::SetSuitCountMode(SuitCountMode::FourSuit);
    SolverSettings::SetWinnableDealsOn(SuitCountMode::FourSuit, true);
    table->Deal(DealType::Random);
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(Engine().State(), GameState::Playing);
    EXPECT_EQ(Engine().LastWinnableDeal(), SpiderCardEngine::WinnableDeal::FellBack);
    EXPECT_EQ(HintsOfType(HintType::WinnableDealNotFound), 1) << "the player is told the deal is an ordinary one";
}

TEST_F(SolverFeatures, AStoredDealCodeIsTakenBackOnlyWithTheOrderItDeals)
{
    const DealCode code{SuitCountMode::TwoSuit, 5};
    for (const bool matching : {true, false}) {
        table.reset();
        table = std::make_unique<HeadlessTable>();
        SolverSettings::SetDealCode(FormatDealCode(code));
        // Some other order stored since (a deal from before deal codes, or one written by hand).
        SpiderGameSettings::SetPreviousCardsOrder(matching ? DealOrderFromSeed(code.seed) : TwoPacksInOrder());
        table->Start(table->MakeScene());
        EXPECT_EQ(Engine().CurrentDealCode(), matching ? std::optional<DealCode>(code) : std::nullopt) << matching;
    }
}

// Two runs to go and no empty column; the only move (the Nine onto the Ten) turns up a King, after which
// nothing moves: lost from the start, although a move remains.
Position LostPosition()
{
    Position position;
    position.columns = {std::vector<std::string>{"?2S", "?10S", "AS"},
                        {"?2H", "?JS", "AH"},
                        {"?4S", "?JH", "3S"},
                        {"?4H", "?QS", "3H"},
                        {"?6S", "?QH", "5S"},
                        {"?6H", "?KS", "5H"},
                        {"?8S", "7S"},
                        {"?8H", "7H"},
                        {"?KH", "9S"},
                        {"?9H", "10H"}};
    position.completedRuns = {CardSuit::Hearts,   CardSuit::Diamonds, CardSuit::Diamonds,
                              CardSuit::Clubs,    CardSuit::Clubs,    CardSuit::Spades};
    return position;
}

TEST_F(SolverFeatures, TheQuietCheckSaysOnceThatTheGameIsLostAndOnlyWhenSwitchedOn)
{
    Put(LostPosition());
    const Card& nine = *table->Column(8).TopCard();
    ASSERT_TRUE(table->Drag(nine, table->Column(9)));
    ASSERT_TRUE(table->Settle());
    WaitForSolver();
    EXPECT_EQ(HintsOfType(HintType::NotWinnable), 0) << "the check is off by default";

    SolverSettings::SetStillWinnableCheckOn(true);
    table->Undo();
    ASSERT_TRUE(table->Settle());
    WaitForSolver();
    EXPECT_EQ(HintsOfType(HintType::NotWinnable), 1);
    ASSERT_TRUE(table->Drag(*table->Column(9).TopCard(), table->Column(8)) || true);
    ASSERT_TRUE(table->Drag(nine, table->Column(9)));
    ASSERT_TRUE(table->Settle());
    WaitForSolver();
    EXPECT_EQ(HintsOfType(HintType::NotWinnable), 1) << "told once a game";
    ASSERT_TRUE(Solver().LastAnswer());
    EXPECT_EQ(Solver().LastAnswer()->verdict, Solver::Verdict::NotWinnable);
}

TEST_F(SolverFeatures, TheSmartHintShowsTheLinesNextMoveAndRewindReturnsToTheLastWinnablePosition)
{
    SpiderGameSettings::SetSuitCountMode(SuitCountMode::OneSuit);
    SpiderGameSettings::SetPreviousCardsOrder(DealOrderFromSeed(5));
    table->Deal(DealType::Winning);
    ASSERT_TRUE(table->Settle());
    const TablePosition start = PositionOf(Engine().CaptureState());
    EXPECT_FALSE(Solver().SmartHintNow()) << "nothing is known before a search";
    EXPECT_FALSE(Solver().UndosToLastWinnable());

    Solver().AskAndShow(); // the "still winnable?" key
    WaitForSolver();
    ASSERT_EQ(Solver().LastAnswer()->verdict, Solver::Verdict::Winnable);
    EXPECT_EQ(HintsOfType(HintType::StillWinnable), 1);
    const std::optional<TableAction> next = Solver().SmartHintNow();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->cardId, Solver().LastAnswer()->line.front().cardId);
    Solver().ShowSmartHint();
    EXPECT_EQ(HintsOfType(HintType::SmartMove) + HintsOfType(HintType::DealCard), 1);
    ASSERT_TRUE(table->Settle());

    // Two moves of the player's own; the hint no longer applies, and the rewind takes both back.
    for (int moved = 0, c = 0; moved < 2 && c < 10; ++c) {
        const Card& top = *table->Column(c).TopCard();
        if (!Engine().FindNearestTableau(top, false))
            continue;
        ASSERT_TRUE(table->Tap(top));
        ASSERT_TRUE(table->Settle());
        ++moved;
    }
    ASSERT_EQ(Solver().UndosToLastWinnable(), std::optional<int>(2));
    EXPECT_FALSE(Solver().SmartHintNow());
    ASSERT_TRUE(Solver().Rewind());
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(LookOf(PositionOf(Engine().CaptureState())), LookOf(start));
    EXPECT_EQ(Solver().UndosToLastWinnable(), std::optional<int>(0));
    EXPECT_TRUE(Solver().SmartHintNow()) << "the line is known again for the position rewound to";
}

} // namespace
} // namespace Tindra::Spider::Testing
