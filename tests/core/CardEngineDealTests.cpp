// The engine base's table building, its states and its deal routine.
#include "core/CardEngineTestTable.h"

namespace Tindra::Common::Testing {
namespace {

using Dealing = EngineTableTest;

TEST_F(Dealing, UIReadyBuildsNamedPilesAndPutsEveryCardFaceDownOnTheDealer)
{
    engine->HandleUIReady();

    ASSERT_EQ(engine->TableauCells().size(), 4u);
    ASSERT_EQ(engine->FoundationCells().size(), 3u);
    // Foundation cells first, then the columns: the order in which drops are searched.
    ASSERT_EQ(engine->AllDecks().size(), 7u);
    EXPECT_EQ(engine->AllDecks()[0], engine->FoundationCells()[0]);
    EXPECT_EQ(engine->AllDecks()[3], engine->TableauCells()[0]);

    // The last column is checked because its name and index both come from its position, 3. Cards
    // in a column are spaced half a unit downwards, while those in a foundation cell lie almost on
    // top of each other.
    const Deck& column = *engine->TableauCells()[3];
    EXPECT_EQ(column.GetNode().Name(), "Tableau3");
    EXPECT_EQ(column.Type(), DeckType::Tableau);
    EXPECT_EQ(column.Index(), 3);
    EXPECT_FLOAT_EQ(column.CardSpacerY(), -0.5f);
    const Deck& cell = *engine->FoundationCells()[2];
    EXPECT_EQ(cell.GetNode().Name(), "Foundation2");
    EXPECT_FLOAT_EQ(cell.CardSpacerY(), 0.001f);
    EXPECT_FLOAT_EQ(cell.MaxCardsSpace(), 15.f);

    ASSERT_EQ(engine->Dealer().CardsCount(), 104);
    for (const Card* card : engine->Dealer().Cards()) {
        EXPECT_TRUE(card->IsFaceDown());
        EXPECT_FALSE(card->IsDragable());
    }
    // The ready signal only builds the table. No game has begun, so the state is still Default and
    // the counters stand at zero.
    EXPECT_EQ(engine->State(), GameState::Default);
    EXPECT_EQ(timer.elapsed, 0.f);
    EXPECT_EQ(moves->moves, 0);

    // Runs once: a second ready signal makes nothing twice.
    engine->HandleUIReady();
    EXPECT_EQ(engine->AllDecks().size(), 7u);
    EXPECT_EQ(creator.creations, 1);
}

TEST_F(Dealing, StateWritesAreAnnouncedEveryTimeEvenWhenUnchanged)
{
    engine->SetState(GameState::Idle);
    engine->SetState(GameState::Idle);
    // Listeners hear the second Idle as well, so an announcement does not prove that the state has
    // changed.
    EXPECT_EQ(CountTrace("ChangeGameState \"Idle\""), 2);
}

// One row of the table below: the state the engine is in when a deal is asked for, and whether it
// may start.
struct DealAcceptance
{
    GameState state;
    bool accepted;
};

// GoogleTest finds this function by the argument's type and prints the state's name for a failing
// row instead of raw bytes.
void PrintTo(const DealAcceptance& c, std::ostream* out)
{
    *out << NameOf(c.state);
}

class DealInState : public EngineTableTest, public ::testing::WithParamInterface<DealAcceptance>
{
};

// An accepted deal works in two steps: the call itself switches to Dealing and runs the hook
// before the deal, while the deal routine runs only as frames pass in Settle. A refused deal must
// leave the state alone and do neither.
TEST_P(DealInState, IsAcceptedOnlyOutsideDealingAndTheWin)
{
    engine->HandleUIReady();
    engine->SetState(GetParam().state);
    engine->Deal(DealType::Random);
    if (!GetParam().accepted) {
        EXPECT_EQ(engine->State(), GetParam().state);
        EXPECT_TRUE(engine->beforeDeals.empty());
        // Time must pass before this check, since a wrongly started routine would not have run
        // yet.
        Settle();
        EXPECT_TRUE(engine->dealRoutines.empty());
        return;
    }
    EXPECT_EQ(engine->State(), GameState::Dealing);
    EXPECT_EQ(engine->beforeDeals, std::vector<DealType>{DealType::Random});
    EXPECT_GE(engine->cancelHints, 1);
    Settle();
    EXPECT_EQ(engine->dealRoutines, std::vector<DealType>{DealType::Random});
    EXPECT_EQ(engine->State(), GameState::Playing);
}

INSTANTIATE_TEST_SUITE_P(
    States, DealInState,
    ::testing::Values(DealAcceptance{GameState::Default, true}, DealAcceptance{GameState::Playing, true},
                      DealAcceptance{GameState::Idle, true}, DealAcceptance{GameState::Dealing, false},
                      DealAcceptance{GameState::PlayWinAnimation, false}, DealAcceptance{GameState::Win, false},
                      DealAcceptance{GameState::WaitWinAnimation, false}));

TEST_F(Dealing, ASecondDealWhileDealingChangesNothing)
{
    engine->HandleUIReady();
    engine->Deal(DealType::Random);
    // The engine is in Dealing by now, so this request is dropped; it is not kept for later
    // either, as the single routine after Settle shows.
    engine->Deal(DealType::Restart);
    Settle();
    EXPECT_EQ(engine->dealRoutines, std::vector<DealType>{DealType::Random});
}

TEST_F(Dealing, ARestartKeepsTheKindOfTheGameItRestarts)
{
    ReadyAndDeal(DealType::DailyDeal);
    ASSERT_EQ(engine->GetDealType(), DealType::DailyDeal);

    engine->Deal(DealType::Restart);
    Settle();
    // The deal routine is told Restart, but the stored kind stays DailyDeal, so a restarted daily
    // game still counts as one. The random deal below shows that any other kind does replace it.
    EXPECT_EQ(engine->dealRoutines.back(), DealType::Restart);
    EXPECT_EQ(engine->GetDealType(), DealType::DailyDeal);

    engine->Deal(DealType::Random);
    Settle();
    EXPECT_EQ(engine->GetDealType(), DealType::Random);
}

TEST_F(Dealing, TheDealGathersEveryCardFaceDownAndStartsTheGameFromZero)
{
    ReadyAndDeal();
    // The first deal has put 104 - 4 = 100 cards in place. The draw below takes one more, and the
    // stack move runs between two columns, which leaves 99 on the dealer.
    ASSERT_EQ(engine->Dealer().CardsCount(), 100);
    // A game in progress: a foundation card, a move in the history, time and moves on the counters.
    engine->Dealer().Draw(*engine->FoundationCells()[1], 1);
    engine->GetMover().Execute(Mover::DrawSpiderWinStack(*engine->TableauCells()[0], *engine->TableauCells()[1]));
    Settle();
    ASSERT_TRUE(engine->GetMover().HasHistory());
    timer.elapsed = 42.f;
    timer.running = true;
    moves->moves = 7;
    // The first deal may have played this sound too, so the check compares with the count taken
    // here.
    const int shuffles = CountSound("Shuffle");

    engine->Deal(DealType::Random);
    Frames(1);
    EXPECT_EQ(engine->Dealer().CardsCount(), 99) << "nothing is gathered before 0.45 s have passed";
    // Together with the single frame before, this passes the 0.45 s mark, so the cards from the
    // columns and the foundation are back.
    Seconds(0.5f);
    EXPECT_EQ(engine->Dealer().CardsCount(), 104);
    for (Deck* deck : engine->AllDecks())
        EXPECT_FALSE(deck->HasCards()) << deck->GetNode().Name();
    for (const Card* card : engine->Dealer().Cards()) {
        EXPECT_TRUE(card->IsFaceDown());
        EXPECT_FALSE(card->IsDragable());
    }
    Settle();
    EXPECT_EQ(CountSound("Shuffle"), shuffles + 1);
    // Checked apart from the elapsed time, because a timer left running would not stay at zero.
    EXPECT_FALSE(timer.running);
    EXPECT_EQ(timer.elapsed, 0.f);
    EXPECT_EQ(moves->moves, 0);
    EXPECT_FALSE(engine->GetMover().HasHistory());
    EXPECT_EQ(engine->State(), GameState::Playing);
}

TEST_F(Dealing, TheDealWaitsForARunningCardAnimation)
{
    ReadyAndDeal();
    // The flag is static and stands for an animation in progress. Two seconds are far more than
    // the usual 0.45 s, so only the flag can be holding the deal back; the one routine counted is
    // that of the first deal.
    CardEngineFlags::IsCardAnimated = true;
    engine->Deal(DealType::Random);
    Seconds(2.f);
    EXPECT_EQ(engine->dealRoutines.size(), 1u);
    EXPECT_EQ(engine->Dealer().CardsCount(), 100) << "the table is not gathered while a card animation runs";

    // Clearing the flag lets the waiting deal go on without a new request, and also keeps it from
    // leaking into other tests.
    CardEngineFlags::IsCardAnimated = false;
    Settle();
    EXPECT_EQ(engine->dealRoutines.size(), 2u);
    EXPECT_EQ(engine->State(), GameState::Playing);
}

TEST_F(Dealing, PlayAndDailyDealHandlersDealTheirKind)
{
    engine->HandleUIReady();
    engine->HandlePlay(DealType::Random);
    Settle();
    // Closing the win window puts the engine in Idle, a state from which the next deal is
    // accepted.
    engine->HandleCloseWinWindow();
    EXPECT_EQ(engine->State(), GameState::Idle);
    engine->HandlePlay(DealType::Restart);
    Settle();
    EXPECT_EQ(engine->dealRoutines, (std::vector<DealType>{DealType::Random, DealType::Restart}));
}

} // namespace
} // namespace Tindra::Common::Testing
