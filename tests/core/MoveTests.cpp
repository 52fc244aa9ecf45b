// Moves between columns with completed-run detection, undo and redo back to the exact table, the history's
// stacks, and move equality by identity.
#include "core/CardTableFixture.h"

#include "common/Constants.h"
#include "core/GameHistory.h"
#include "core/Move.h"
#include "core/MoveComparer.h"
#include "core/Mover.h"

namespace Tindra::Common::Testing {
namespace {

// Settles every flight and layout a move starts (a completed run takes 1.8 s).
constexpr float SettleSeconds = 2.2f;

// Sets up four empty columns and two foundation cells under one Mover. A test fills piles, builds
// a move with MoveOf, executes it through the Mover and lets the clock run. RevealTops then stands
// in for the rules, so that an undo also has a turned card to put back.
class MoveTest : public CardTableTest
{
  protected:
    void SetUp() override
    {
        CardTableTest::SetUp();
        for (int i = 0; i < 4; ++i)
            MakeColumn(i);
        for (int i = 0; i < 2; ++i)
            MakeDeck(DeckType::Foundation, i, 0.001f, 15.f, {float(i), 5, 0});
    }

    // The move the rules build for a card: it and everything above it, from its column to `target`.
    std::shared_ptr<Move> MoveOf(Card& card, Deck& target)
    {
        Deck& source = *card.Deck();
        // This call moves no card; it gives back a move for the two piles, which is completed
        // below with the face-down flag and the card list.
        auto move = Mover::DrawSpiderWinStack(source, target);
        // Has to be read before the move is executed, while the card still lies on its old
        // neighbour.
        move->IsOnFaceDownCard = source.IsOnFaceDownCard(card);
        // Collects from the card up to the top, lowest first. For source[1] in a column of three
        // that is places 1 and 2.
        for (int k = card.IndexInDeck(); k < source.CardsCount(); ++k)
            move->Cards->push_back(source.GetCardAtIndex(k)->CardModel());
        return move;
    }

    // What the rules do once a move has landed: a face-down card left on top of a column is turned up.
    void RevealTops()
    {
        // An empty column has a null top card, so HasCards must be asked first.
        for (Deck* column : _columns)
            if (column->HasCards() && column->TopCard()->IsFaceDown())
                column->TopCard()->Rotate(false);
        Seconds(0.3f);
    }

    Deck& ColumnAt(int i) { return *_columns[size_t(i)]; }
    Deck& FoundationAt(int i) { return *_foundations[size_t(i)]; }

    // Built together with the fixture, before SetUp has made any pile, so the piles can reach it
    // only later, through the table it is given here.
    Mover mover{*this};
};

TEST_F(MoveTest, RunMovesOntoAnotherColumnAndUndoPutsItBack)
{
    auto source = Fill(ColumnAt(0), {{CardSuit::Hearts, CardRank::Two, true},
                                     {CardSuit::Spades, CardRank::Nine},
                                     {CardSuit::Spades, CardRank::Eight}});
    Fill(ColumnAt(2), {{CardSuit::Spades, CardRank::Ten}});
    // Lets the filled piles come to rest, so that the snapshot holds settled cards and can match
    // the table after the undo.
    Seconds(0.3f);
    const auto before = Snapshot(_cards);

    auto move = MoveOf(*source[1], ColumnAt(2));
    mover.Execute(move);

    EXPECT_FALSE(CardEngineFlags::IsCardAnimated) << "no run completed: nothing blocks input";
    // The Nine lay at place 1, above the face-down Two. MoveOf does not fill this field itself.
    EXPECT_EQ(move->OldIndex, 1);
    EXPECT_FALSE(move->IsWasWinStack);
    EXPECT_EQ(source[1]->SortingOrder(), 10000) << "lifted above the target while it flies";
    // The run keeps the usual step of 20 between cards: 10000 for the Nine, 10000 + 20 for the
    // Eight.
    EXPECT_EQ(source[2]->SortingOrder(), 10020);
    EXPECT_EQ(PlayedSounds(), std::vector<std::string>{"CardMove"});
    // No time has passed since Execute, so the cards join the target's list at once, while their
    // flight is still to come.
    ASSERT_EQ(ColumnAt(2).CardsCount(), 3);
    EXPECT_EQ(ColumnAt(2).TopCard(), source[2]);
    // Turns up the Two that the run uncovered. The undo must then restore its side as well as the
    // places of the moved cards.
    RevealTops();
    EXPECT_FALSE(source[0]->IsFaceDown());

    EXPECT_EQ(mover.Undo(), move);
    Seconds(0.3f);
    EXPECT_EQ(Snapshot(_cards), before);
    EXPECT_FALSE(source[0]->IsDragable()) << "the card turned back down cannot be picked up";
}

struct WinStackCase
{
    const char* name;
    std::function<void(std::vector<Card*>&)> spoil; // applied to the run's cards, King (0) first
    int cardsBelow;
    int runLength;
    bool completed;
    // Counted in the full run with the King at 0; -1 leaves the suits alone.
    int otherSuitAt = -1; // a card of another suit at this place of the run
};

class CompletedRunCheck : public MoveTest, public ::testing::WithParamInterface<WinStackCase>
{
};

TEST_P(CompletedRunCheck, OnlyThirteenSameSuitCardsKingToAceCount)
{
    const WinStackCase& c = GetParam();
    auto run = FullRun(CardSuit::Clubs);
    if (c.otherSuitAt >= 0)
        run[size_t(c.otherSuitAt)].suit = CardSuit::Diamonds;
    // Cuts from the King's end: a length of 12 leaves Queen to Ace. The suit change above comes
    // first, so its place refers to the full run.
    run.erase(run.begin(), run.begin() + (13 - c.runLength));
    auto cards = Fill(ColumnAt(1), FaceDownCards(c.cardsBelow, CardSuit::Hearts) + run);
    // Skips the cards below, so that a spoil function finds the run's first card at 0 whatever the
    // column holds.
    std::vector<Card*> runCards(cards.begin() + c.cardsBelow, cards.end());
    if (c.spoil)
        c.spoil(runCards);
    EXPECT_EQ(Move::CheckHaveWinStack(ColumnAt(1)), c.completed);
}

// Two cases have more than thirteen cards and still fail, so the column's size alone does not
// decide: five cards plus twelve of the run make 17, and two cards plus a run with a Diamond King
// make 15. A face-down card inside the run breaks it, but a face-down Ace on top does not.
INSTANTIATE_TEST_SUITE_P(
    Columns, CompletedRunCheck,
    ::testing::Values(WinStackCase{"ExactlyTheRun", nullptr, 0, 13, true},
                      WinStackCase{"RunOnOtherCards", nullptr, 4, 13, true},
                      WinStackCase{"TwelveCards", nullptr, 0, 12, false},
                      WinStackCase{"TwelveOfTheRunOnOtherCards", nullptr, 5, 12, false},
                      WinStackCase{"OtherSuitInside", nullptr, 0, 13, false, 6},
                      WinStackCase{"OtherSuitKingBelowTwelve", nullptr, 2, 13, false, 0},
                      WinStackCase{"DimmedCardInside", [](auto& run) { run[3]->SetIsDimmed(true); }, 0, 13, false},
                      WinStackCase{"FaceDownCardInside", [](auto& run) { run[1]->SetSide(true); }, 0, 13, false},
                      WinStackCase{"FaceDownAceOnTop", [](auto& run) { run[12]->SetSide(true); }, 0, 13, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The parameter says whether the card under the run is face down, which the move must record when
// it completes the run.
class CompletingMove : public MoveTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(CompletingMove, ExecuteUndoRedoUndoRestoresTheExactTable)
{
    const bool faceDownBelowRun = GetParam();
    auto source = Fill(ColumnAt(0), {{CardSuit::Diamonds, CardRank::Four, true}, {CardSuit::Spades, CardRank::Ace}});
    auto run = FullRun(CardSuit::Spades);
    // Takes off the Ace, so the target holds King to Two and the moved Ace is the card that
    // completes the run.
    run.pop_back();
    Fill(ColumnAt(1), std::vector<CardDesc>{{CardSuit::Hearts, CardRank::Nine, faceDownBelowRun}} + run);
    Fill(FoundationAt(0), FullRun(CardSuit::Hearts)); // an earlier run: the new one goes to cell 1
    Seconds(0.3f);
    const auto before = Snapshot(_cards);
    Card& ace = *source[1];

    auto move = MoveOf(ace, ColumnAt(1));
    ASSERT_TRUE(move->IsOnFaceDownCard);
    // The first pass executes the move and the second redoes it. Both end with an undo to the same
    // snapshot, so a redo must leave the move as fit for undoing as the first execution did.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0)
            mover.Execute(move);
        else
            EXPECT_EQ(mover.Redo(), move);
        EXPECT_TRUE(CardEngineFlags::IsCardAnimated) << "the flight blocks input until the King lands";
        Seconds(SettleSeconds);
        EXPECT_FALSE(CardEngineFlags::IsCardAnimated);
        EXPECT_TRUE(move->IsWasWinStack);
        // A completed run adds one entry, 1 for a face-down card beneath it and 0 otherwise. If
        // the redo kept the entry of the first pass, the list would have two.
        EXPECT_EQ(move->IsWinStackOnFaceDownCardList, std::vector<int32_t>{faceDownBelowRun ? 1 : 0})
            << "a redo records only what it completes itself";
        // The target held the Nine and twelve Spades; the Ace made 14, and the run of 13 has left.
        EXPECT_EQ(ColumnAt(1).CardsCount(), 1);
        ASSERT_EQ(FoundationAt(1).CardsCount(), 13);
        EXPECT_EQ(FoundationAt(1).TopCard()->Rank(), CardRank::King);
        // Turns up the Four the Ace came from and, in the face-down case, the Nine under the run
        // as well. The undo has to turn both back.
        RevealTops();

        EXPECT_EQ(mover.Undo(), move);
        Seconds(0.3f);
        EXPECT_EQ(Snapshot(_cards), before);
        EXPECT_FALSE(FoundationAt(1).HasCards());
        EXPECT_EQ(FoundationAt(0).CardsCount(), 13);
    }
    // One undo in each of the two passes; the redo between them takes nothing off the count.
    EXPECT_EQ(mover.UndoCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Moves, CompletingMove, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "FaceDownBelowRun" : "FaceUpBelowRun"; });

TEST_F(MoveTest, NewMoveAfterUndoEmptiesRedo)
{
    auto cards = Fill(ColumnAt(0), {{CardSuit::Spades, CardRank::Nine}, {CardSuit::Spades, CardRank::Eight}});
    mover.Execute(MoveOf(*cards[1], ColumnAt(1)));
    Seconds(0.3f);
    mover.Undo();
    Seconds(0.3f);
    EXPECT_TRUE(mover.HasRedo());

    // The undo has brought the Eight back to column 0, so MoveOf again builds a move from there.
    mover.Execute(MoveOf(*cards[1], ColumnAt(2)));
    EXPECT_FALSE(mover.HasRedo());
    // A redo with an empty stack gives null and leaves the table alone, as the next check shows.
    EXPECT_EQ(mover.Redo(), nullptr);
    EXPECT_EQ(ColumnAt(2).TopCard(), cards[1]);
}

TEST_F(MoveTest, UndoCountSurvivesUndoAndRedoButNotAClear)
{
    auto cards = Fill(ColumnAt(0), {{CardSuit::Spades, CardRank::Nine}, {CardSuit::Spades, CardRank::Eight}});
    // MoveOf starts from wherever the card now lies, so the moves form a chain: column 0 to 1, 1
    // to 2, 2 to 3.
    for (int target : {1, 2, 3}) {
        mover.Execute(MoveOf(*cards[1], ColumnAt(target)));
        Seconds(0.3f);
    }
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(mover.Undo(), nullptr);
    mover.Redo();
    EXPECT_EQ(mover.UndoCount(), 3);
    // The front of the undo history is the move that will be undone next. Here it is the first
    // move of the chain, the one just redone.
    const auto next = mover.GetUndoHistory().front();
    EXPECT_EQ(mover.Undo(), next);
    EXPECT_EQ(mover.Undo(), nullptr) << "nothing left to undo";
    // Three undos, then one more after the redo, make 4; the attempt that found nothing is not
    // counted.
    EXPECT_EQ(mover.UndoCount(), 4);
    EXPECT_EQ(cards[1]->Deck(), &ColumnAt(0));

    // All three moves are waiting for redo at this point, so the null redo below shows that the
    // clear empties that stack too.
    mover.ClearHistory();
    EXPECT_EQ(mover.UndoCount(), 0);
    EXPECT_FALSE(mover.HasHistory());
    EXPECT_EQ(mover.Redo(), nullptr);
}

TEST(GameHistory, RestoredArrayIsUndoneFromItsFirstElement)
{
    // Blank moves are enough here, because the checks compare pointers and not contents.
    std::vector<std::shared_ptr<Move>> moves{std::make_shared<Move>(), std::make_shared<Move>(),
                                             std::make_shared<Move>()};
    GameHistory history;
    history.Move(std::make_shared<Move>());
    history.Undo(); // leaves one on the redo stack, which the restore drops

    history.RestoreHistory(moves);
    EXPECT_EQ(history.UndoHistory(), moves) << "GetUndoHistory then RestoreHistory round-trips";
    EXPECT_FALSE(history.HasRedo());
    EXPECT_EQ(history.Undo(), moves[0]);
    EXPECT_EQ(history.Undo(), moves[1]);
    // Two undos put moves[0] and then moves[1] on the redo stack, and the last one undone comes
    // back first.
    EXPECT_EQ(history.Redo(), moves[1]) << "the same object travels between the stacks";
}

struct ComparerCase
{
    const char* name;
    std::function<void(Move&, Deck& source, Deck& target)> change;
    bool equal;
};

class MoveEquality : public MoveTest, public ::testing::WithParamInterface<ComparerCase>
{
};

TEST_P(MoveEquality, ComparesPileModelsAndCardListByIdentity)
{
    const ComparerCase& c = GetParam();
    auto cards = Fill(ColumnAt(0), {{CardSuit::Spades, CardRank::Nine}});
    auto move = MoveOf(*cards[0], ColumnAt(1));
    // The Nine lies at place 0, so executing the move later leaves this value as it is and the
    // copy made below can still match the history.
    move->OldIndex = 0;
    // Copying a move copies its shared pointers, so both moves hold the same card list and pile
    // models until the case changes one of them.
    Move other(*move);
    c.change(other, ColumnAt(0), ColumnAt(1));

    EXPECT_EQ(MoveComparer::Equals(*move, other), c.equal);
    // The blank move in front does not match, so the search has to go on past the first element.
    EXPECT_EQ(MoveComparer::Contains({std::make_shared<Move>(), move}, other), c.equal);
    mover.Execute(move);
    EXPECT_EQ(mover.IsHistoryContains(other), c.equal);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, MoveEquality,
    ::testing::Values(
        ComparerCase{"CopySharesEverything", [](Move&, Deck&, Deck&) {}, true},
        ComparerCase{"CompletionRecordDoesNotCount", [](Move& m, Deck&, Deck&) { m.IsWasWinStack = true; }, true},
        ComparerCase{"SameCardsInAnotherList",
                     [](Move& m, Deck&, Deck&) { m.Cards = std::make_shared<CardModelList>(*m.Cards); }, false},
        // Models read back from a saved game are new objects, even for the same pile.
        ComparerCase{"SourceModelReadBack",
                     [](Move& m, Deck& source, Deck&) {
                         m.SourceDeck = std::make_shared<DeckModel>(source.Type(), source.Index());
                     },
                     false},
        ComparerCase{"TargetModelOfAnotherPile",
                     [](Move& m, Deck& source, Deck&) { m.TargetDeck = source.DeckModel(); }, false},
        ComparerCase{"OtherOldIndex", [](Move& m, Deck&, Deck&) { m.OldIndex = 3; }, false},
        ComparerCase{"OtherCardIndex", [](Move& m, Deck&, Deck&) { m.CardIndex = 1; }, false},
        ComparerCase{"OtherType", [](Move& m, Deck&, Deck&) { m.Type = MoveType::Stack; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Tindra::Common::Testing
