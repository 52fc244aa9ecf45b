// The table as a saved record: when the engine saves, what a restore at start-up brings back, and what it
// refuses.
#include "spider/SpiderEngineTestTable.h"

namespace Tindra::Spider::Testing {
namespace {

using Common::DealType;
using Common::GameState;

class SpiderSavedGame : public SpiderTableTest
{
  protected:
    // A second run of the app on the same stored data: the deal order and the saved game carry over; the
    // first table is closed.
    std::unique_ptr<HeadlessTable> Relaunch(const GameCardsState& saved, SuitCountMode storedMode)
    {
        // Copied while the first table still exists, and written back once the new one is built
        // but before it starts.
        const std::vector<int32_t> order = *SpiderGameSettings::PreviousCardsOrder();
        table.reset();
        auto next = std::make_unique<HeadlessTable>();
        SpiderGameSettings::SetPreviousCardsOrder(order);
        // This is the setting as stored, which may differ from the mode inside the saved game.
        SpiderGameSettings::SetSuitCountMode(storedMode);
        // Has to be in place before Start, which does the restoring.
        next->savedGame.game = saved;
        next->Start();
        return next;
    }
};

// The write counter goes 1, 2, 3 for the deal, the stock row and the undo, and stays at 3 after
// the redo, so the stored record is then one step behind the table.
TEST_F(SpiderSavedGame, IsWrittenAfterEveryDealMoveAndUndoButNotAfterARedo)
{
    table->Deal(DealType::Random);
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(table->savedGame.writes, 1);
    ASSERT_TRUE(table->TapStock());
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(table->savedGame.writes, 2);
    table->Undo();
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(table->savedGame.writes, 3);
    const TablePosition afterUndo = PositionOf(Engine().CaptureState());

    table->Redo();
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(table->savedGame.writes, 3);
    EXPECT_EQ(PositionOf(*table->savedGame.game), afterUndo)
        << "closing the app now restores the position before the redo";
}

TEST_F(SpiderSavedGame, ARelaunchRestoresTheSamePositionCountersAndUndoHistory)
{
    PlayAFewMoves(2);
    ASSERT_GE(Engine().GetMover().History().UndoSize(), 2);
    // A copy and not a reference: the undo below writes a new save, and Relaunch destroys the
    // table that holds the original.
    const GameCardsState saved = *table->savedGame.game;
    const TablePosition position = PositionOf(saved);
    // Undoes one move on the first table to learn which position the restored history has to lead
    // back to.
    table->Undo();
    ASSERT_TRUE(table->Settle());
    const TablePosition afterOneUndo = PositionOf(Engine().CaptureState());

    auto relaunched = Relaunch(saved, SuitCountMode::FourSuit);
    SpiderCardEngine& engine = *relaunched->engine;
    EXPECT_EQ(engine.State(), GameState::Playing);
    EXPECT_EQ(relaunched->hud.previousGamesStarted, 1);
    EXPECT_EQ(PositionOf(engine.CaptureState()), position);
    EXPECT_EQ(relaunched->Score(), saved.Score());
    EXPECT_EQ(relaunched->Moves(), saved.Moves());
    EXPECT_TRUE(engine.Timer().IsRunning()) << "the clock runs on from the moment of the restore";
    // Not an exact comparison, because the restored clock is already running.
    EXPECT_GE(engine.Timer().ElapsedTime(), saved.Time());
    for (int c = 0; c < 10; ++c) {
        if (const Card* top = relaunched->Column(c).TopCard()) {
            EXPECT_TRUE(top->IsDragable()) << "movable runs are marked again";
        }
    }

    relaunched->Undo();
    ASSERT_TRUE(relaunched->Settle());
    EXPECT_EQ(PositionOf(engine.CaptureState()), afterOneUndo) << "undo steps back through the moves made before";
}

TEST_F(SpiderSavedGame, AGameSavedInTwoSuitsIsRestoredInTwoSuitsWhateverTheSettingSays)
{
    // Set before the game is dealt, so that the record itself carries two suits; the relaunch then
    // stores four suits as the setting to contradict it.
    SpiderGameSettings::SetSuitCountMode(SuitCountMode::TwoSuit);
    PlayAFewMoves(2);
    const GameCardsState saved = *table->savedGame.game;
    ASSERT_EQ(saved.SuitCountMode(), SuitCountMode::TwoSuit);

    auto relaunched = Relaunch(saved, SuitCountMode::FourSuit);
    EXPECT_EQ(relaunched->engine->SuitMode(), SuitCountMode::TwoSuit);
    EXPECT_EQ(PositionOf(relaunched->engine->CaptureState()), PositionOf(saved));
    // Checks the whole pack, face-down and stock cards included, since a wrong suit there would
    // show up only later in play.
    for (const Card* card : relaunched->creator->AllCards())
        EXPECT_TRUE(card->Suit() == CardSuit::Hearts || card->Suit() == CardSuit::Spades);
}

TEST_F(SpiderSavedGame, ARecordThatDoesNotFitTheTableIsRefusedBeforeAnythingChanges)
{
    table->Deal(DealType::Random);
    ASSERT_TRUE(table->Settle());
    const GameCardsState good = Engine().CaptureState();
    const TablePosition position = PositionOf(good);

    // Builds a record that differs from the good one in its columns and stock while keeping its
    // other piles and its suit mode, so the card layout is what each case puts to the test.
    const auto with = [&](std::vector<CardModelsList> tableau, std::vector<CardModelsList> stock) {
        return GameCardsState(good.FoundationModels(), tableau, good.DealerModels(), stock, {}, 0, 0, 0,
                              good.SuitCountMode(), true, true, DealType::Random, {});
    };
    std::vector<CardModelsList> duplicated = good.TableauModels();
    // The lowest card of column 1 now appears in column 0 as well, which makes 105 entries.
    duplicated[0].AddList({duplicated[1].CardModelList().front()});
    std::vector<CardModelsList> missing = good.TableauModels();
    // Emptying the last column leaves its cards out of the record altogether.
    missing[9] = CardModelsList();
    std::vector<CardModelsList> shortStock = good.ExtraDealerModels();
    std::vector<CardModelsList> tableauWithExtra = good.TableauModels();
    std::vector<CardModel> row = shortStock[4].CardModelList();
    // Moves one card from the last stock pile to column 0. The record still holds 104 cards, each
    // once, so a plain count would accept it; what is wrong is a stock pile of nine.
    tableauWithExtra[0].AddList({row.back()});
    row.pop_back();
    shortStock[4] = CardModelsList(row);
    std::vector<CardModelsList> nineColumns = good.TableauModels();
    nineColumns.pop_back();

    for (const GameCardsState& bad :
         {with(duplicated, good.ExtraDealerModels()), with(missing, good.ExtraDealerModels()),
          with(tableauWithExtra, shortStock), with(nineColumns, good.ExtraDealerModels())}) {
        EXPECT_FALSE(Engine().ApplyState(bad));
        // Compared after each refusal, so a record that was partly applied before being turned
        // down would be noticed.
        EXPECT_EQ(PositionOf(Engine().CaptureState()), position);
    }
    // The unchanged record is accepted by the same table, so the refusals above come from the
    // alterations.
    EXPECT_TRUE(Engine().ApplyState(good));
}

TEST_F(SpiderSavedGame, WithoutASavedGameTheTableWaitsForADeal)
{
    EXPECT_EQ(Engine().State(), GameState::Default);
    // Both packs lie undealt on the dealer pile: 2 x 52 cards.
    EXPECT_EQ(table->Dealer().CardsCount(), 104);
    EXPECT_EQ(table->hud.previousGamesStarted, 0);
    EXPECT_FALSE(Engine().Timer().IsRunning());
}

} // namespace
} // namespace Tindra::Spider::Testing
