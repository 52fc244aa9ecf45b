// The Spider rules during play: movable runs and dimming, where a tap sends a card, drops, completed runs
// from moves and from the stock with their undo, the restricted rules, and the score.
#include "settings/GameSettings.h"
#include "effects/WinAnimationFigures.h"
#include "effects/WinAnimationsManager.h"
#include "spider/SpiderEngineTestTable.h"

namespace Tindra::Spider::Testing {
namespace {

using Common::GameState;

using SpiderRules = SpiderTableTest;

// --- movable runs --------------------------------------------------------------------------------------------

struct RunCase
{
    const char* what;
    std::vector<std::string> column; // bottom first
    std::string flags;               // per card: 'd' draggable, '-' dimmed, '.' face down (neither)
    // In these cases it equals the number of 'd' in flags: ".-dd" goes with 2.
    int activeCards;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of RunCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RunCase& c, std::ostream* out)
{
    *out << c.what;
}

// WithParamInterface adds GetParam() to a fixture that already derives from a test class;
// TestWithParam would bring in a second ::testing::Test base.
class SpiderRuns : public SpiderTableTest, public ::testing::WithParamInterface<RunCase>
{
};

TEST_P(SpiderRuns, TheMovableRunIsTheSameSuitDescentEndingAtTheTop)
{
    Position position;
    position.columns[4] = GetParam().column;
    Put(Filled(position));

    const Deck& column = table->Column(4);
    // Stops the test on a mismatch, because comparing the flag string card by card makes sense
    // only when both have the same length.
    ASSERT_EQ(column.CardsCount(), int(GetParam().flags.size()));
    std::string flags;
    for (const Card* card : column.Cards()) {
        // A face-down card carries neither mark, so it is checked for both here and skips the
        // either-or check below.
        if (card->IsFaceDown()) {
            EXPECT_FALSE(card->IsDimmed());
            EXPECT_FALSE(card->IsDragable());
            flags += '.';
            continue;
        }
        // Unequal booleans mean exactly one is set: a face-up card is either draggable or dimmed,
        // not both and not neither.
        EXPECT_NE(card->IsDragable(), card->IsDimmed()) << CardName(*card);
        flags += card->IsDragable() ? 'd' : '-';
    }
    EXPECT_EQ(flags, GetParam().flags);
    EXPECT_EQ(column.ActiveCardsCount(), GetParam().activeCards);
}

// Traced from the top down, {"?", "10H", "9S", "8S"} gives 8S, then 9S (same suit, one higher),
// then 10H, which has the right rank but the wrong suit. The run stops at two cards: ".-dd". The
// last case holds King to Ace, and it stays in its column because Put sets up a position without a
// move that would send the run home. Tests are named by index, as GoogleTest does not allow the
// spaces of the descriptions in a test name.
INSTANTIATE_TEST_SUITE_P(
    Columns, SpiderRuns,
    ::testing::Values(RunCase{"a run on face-down cards", {"?", "?", "9S", "8S", "7S"}, "..ddd", 3},
                      RunCase{"another suit breaks the run", {"?", "10H", "9S", "8S"}, ".-dd", 2},
                      RunCase{
                          "a gap in rank breaks it, and all below stays dimmed", {"KS", "QS", "10S", "9S"}, "--dd", 2},
                      RunCase{"alternating suits leave only the top", {"8H", "7S", "6H"}, "--d", 1},
                      RunCase{"a face-down top card is turned up", {"?", "?4C"}, ".d", 1},
                      RunCase{"a whole column can be one run", SuitRun(CardSuit::Clubs, 12, 0), "ddddddddddddd", 13}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return "Case" + std::to_string(info.index); });

// --- taps ----------------------------------------------------------------------------------------------------

struct TapCase
{
    const char* what;
    Position position;
    // The index counts from the bottom, starting at 0, so in {"?", "9D"} the 9 of Diamonds has
    // index 1.
    int column, index;  // the tapped card
    int expectedColumn; // where the card goes; -1: it stays and shakes
};

void PrintTo(const TapCase& c, std::ostream* out)
{
    *out << c.what;
}

// Builds a position from the columns a case cares about. Columns in neither list are left to
// Filled, and cases such as "no home and no empty column" depend on it leaving no gap and no home
// for the tapped card. If an index is listed twice, the later entry replaces the earlier one.
Position With(std::initializer_list<std::pair<int, std::vector<std::string>>> columns,
              std::initializer_list<int> empty = {})
{
    Position position;
    for (const auto& [index, cards] : columns)
        position.columns[size_t(index)] = cards;
    return Filled(position, empty);
}

class SpiderTap : public SpiderTableTest, public ::testing::WithParamInterface<TapCase>
{
};

TEST_P(SpiderTap, SendsTheCardToThePreferredHome)
{
    const TapCase& c = GetParam();
    Put(c.position);
    Card& card = *table->Column(c.column).GetCardAtIndex(c.index);
    // Taken before the tap, as the move shortens the column. For {"?", "9D", "8D", "7D"} tapped at
    // index 1 it is 4 - 1 = 3 cards.
    const int runLength = table->Column(c.column).CardsCount() - c.index;
    // The sound counter adds up over the table's life, so the check below compares against this
    // starting value.
    const int wrongMoves = table->CountSound("WrongMove");

    // Tap has to return true in the refused cases too, so its result does not tell whether a card
    // moved; the checks below do.
    ASSERT_TRUE(table->Tap(card)) << c.what;
    ASSERT_TRUE(table->Settle());

    if (c.expectedColumn < 0) {
        EXPECT_EQ(card.Deck(), &table->Column(c.column)) << c.what;
        EXPECT_EQ(table->CountSound("WrongMove"), wrongMoves + 1) << c.what;
        EXPECT_EQ(table->Moves(), 0);
        return;
    }
    const Deck& target = table->Column(c.expectedColumn);
    EXPECT_EQ(card.Deck(), &target) << c.what;
    // The cards from the tapped one up to the top of its new column. When the 9, 8 and 7 of
    // Diamonds land on a lone 10, the 9 has index 1 of 4 cards, so 4 - 1 = 3 must equal the length
    // before the tap.
    EXPECT_EQ(target.CardsCount() - target.GetCardIndex(card), runLength) << "the whole run moves";
    EXPECT_EQ(table->Moves(), 1);
}

// The cases fix the order of the tie-breaks: same suit, then the longer run, then the nearer
// column, then the left one. In the second case column 5 is one step from column 4 and column 1 is
// three steps away, yet 1 wins because its 9H, 8H run is longer. For empty columns only distance
// and side count: from column 6, column 8 (two steps) beats 2 (four steps), while 4 and 8 are
// equally near and the left one is taken.
INSTANTIATE_TEST_SUITE_P(
    Preferences, SpiderTap,
    ::testing::Values(TapCase{"a same-suit home wins over a longer run of another suit",
                              With({{0, {"7H"}}, {2, {"8H"}}, {5, {"10C", "9C", "8C"}}}), 0, 0, 2},
                      TapCase{"the longest run among same-suit homes",
                              With({{4, {"7H"}}, {5, {"8H"}}, {1, {"9H", "8H"}}}), 4, 0, 1},
                      TapCase{"equal runs: the nearer column", With({{4, {"7H"}}, {5, {"8H"}}, {1, {"8H"}}}), 4, 0, 5},
                      TapCase{"equally near: the left column", With({{4, {"7H"}}, {3, {"8H"}}, {5, {"8H"}}}), 4, 0, 3},
                      TapCase{"no same-suit home: any card one rank higher", With({{4, {"7H"}}, {8, {"8S"}}}), 4, 0, 8},
                      TapCase{"a 5 of Spades prefers a 6 of Spades to a 6 of Hearts",
                              With({{0, {"5S"}}, {1, {"6H"}}, {7, {"6S"}}}), 0, 0, 7},
                      TapCase{"no home: the nearest empty column", With({{6, {"?", "9D"}}}, {2, 8}), 6, 1, 8},
                      TapCase{"equally near empty columns: the left one", With({{6, {"?", "9D"}}}, {4, 8}), 6, 1, 4},
                      TapCase{"a run moves by its head", With({{6, {"?", "9D", "8D", "7D"}}, {1, {"10D"}}}), 6, 1, 1},
                      TapCase{"a bottom card never moves to an empty column", With({{6, {"9D"}}}, {2}), 6, 0, -1},
                      TapCase{"no home and no empty column", With({{6, {"?", "9D"}}}), 6, 1, -1}));

TEST_F(SpiderRules, ATapOnACardThatCannotMoveTogglesTheCompressedLayoutOfASqueezedColumn)
{
    // Forty face-up cards rising from the bottom (2 to Jack of each suit): only the top one moves, and the
    // fan is longer than the room of the column.
    Position position;
    // Within a suit each card is one rank above the card below it, the reverse of a movable
    // descent, and a Jack followed by a 2 does not join the suits either.
    for (const char suit : {'C', 'H', 'S', 'D'})
        for (const char* rank : {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J"})
            position.columns[0].push_back(std::string(rank) + suit);
    Put(position);
    Deck& pile = table->Column(0);
    ASSERT_LT(pile.CardSpacerY(), pile.LocalCardSpacerY()) << "the fan must be squeezed for this test";

    // The forty cards have indexes 0 to 39, so 38 lies directly under the top card and cannot
    // move. The flag is read before Settle, so it has to change with the tap and not at the end of
    // the layout animation.
    ASSERT_TRUE(table->Tap(*pile.GetCardAtIndex(38)));
    EXPECT_TRUE(pile.IsCompressed());
    ASSERT_TRUE(table->Settle());
    // The same tap again has to undo the first one, and neither of them may count as a move.
    ASSERT_TRUE(table->Tap(*pile.GetCardAtIndex(38)));
    EXPECT_FALSE(pile.IsCompressed());
    EXPECT_EQ(table->Moves(), 0);
}

// --- drops ---------------------------------------------------------------------------------------------------

TEST_F(SpiderRules, ADropNeedsOnlyTheRankOneBelowAndAnIllegalOneSlidesBack)
{
    Put(With({{0, {"?", "5S"}}, {3, {"6H"}}, {6, {"9D"}}}));
    Card& five = *table->Column(0).TopCard();
    // A copy of the resting place, taken before the drag changes the node's position.
    const Host::Vec3 home = five.GetNode().Position();

    ASSERT_TRUE(table->Drag(five, table->Column(6)));
    EXPECT_EQ(table->CountSound("WrongMove"), 1);
    // Checked before Settle, while the shake is still under way.
    EXPECT_TRUE(table->Column(6).TopCard()->IsWrongMoving()) << "the refused target's top card shakes";
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(five.Deck(), &table->Column(0));
    // Compared with a tolerance, as the card slides back through floating-point steps.
    EXPECT_NEAR(five.GetNode().Position().x, home.x, 1e-4f);
    EXPECT_NEAR(five.GetNode().Position().y, home.y, 1e-4f);

    ASSERT_TRUE(table->Drag(five, table->Column(3)));
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(five.Deck(), &table->Column(3)) << "a 5 of Spades goes on a 6 of Hearts";
    // Two drags were made but one move is counted, so the refused drop cost nothing.
    EXPECT_EQ(table->Moves(), 1);
    EXPECT_FALSE(table->Column(0).TopCard()->IsFaceDown()) << "the uncovered card is turned up";
    // The 10 points come from the card turned up in column 0; moving the 5 earns nothing by
    // itself.
    EXPECT_EQ(table->Score(), 10);
}

TEST_F(SpiderRules, ADropOnAStockPileIsRefused)
{
    Position position = With({{0, {"?", "5S"}}});
    // The target holds a full row of ten, so the count of 10 below shows that the pile neither
    // took the 5 nor dealt its cards.
    position.stock[0] = AnyRow();
    Put(position);
    Card& five = *table->Column(0).TopCard();
    ASSERT_TRUE(table->Drag(five, table->Stock(0)));
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(five.Deck(), &table->Column(0));
    EXPECT_EQ(table->Stock(0).CardsCount(), 10);
    EXPECT_EQ(table->Moves(), 0);
}

// --- completed runs ------------------------------------------------------------------------------------------

TEST_F(SpiderRules, AMoveCompletingARunSendsItHomeAndItsUndoBringsItBack)
{
    // SuitRun(Spades, 12, 1) gives the twelve cards from King down to 2, so the Ace from column 1
    // completes the run. The vector type is spelled out because a bare braced list cannot be an
    // operand of +.
    Position position = With({{0, std::vector<std::string>{"?"} + SuitRun(CardSuit::Spades, 12, 1)}, {1, {"?", "AS"}}});
    position.score = 500;
    Put(position);
    // The comparison leaves out score and move count: after the undo the positions must be equal
    // although the score is 495 instead of 500 and the moves are 2 instead of 0.
    const TablePosition before = PositionOf(Engine().CaptureState());

    ASSERT_TRUE(table->Tap(*table->Column(1).TopCard()));
    Host::HeadlessBackend::StepSeconds(0.5f);
    // Guards the next check: if the run had already landed after half a second, the unchanged
    // score would prove nothing about when it is added.
    EXPECT_TRUE(CardEngineFlags::IsCardAnimated) << "the run is still flying";
    EXPECT_EQ(table->Score(), 500) << "scored once the animation has ended";
    ASSERT_TRUE(table->Settle());

    const Deck& cell = table->Cell(0);
    ASSERT_EQ(cell.CardsCount(), 13);
    // The order in the cell is the reverse of the column's, where the King lay lowest: the Ace
    // goes over first and ends at the bottom.
    EXPECT_EQ(cell.TopCard()->Rank(), CardRank::King);
    EXPECT_EQ(cell.BottomCard()->Rank(), CardRank::Ace);
    EXPECT_EQ(ColumnText(0).size(), 1u);
    EXPECT_FALSE(table->Column(0).TopCard()->IsFaceDown()) << "the card below the run is turned up";
    EXPECT_FALSE(table->Column(1).TopCard()->IsFaceDown());
    // Two cards are turned up, but only the one under the Ace earns 10; the one under the
    // completed run adds nothing. That makes 640.
    EXPECT_EQ(table->Score(), 500 + 130 + 10) << "+130 for the run, +10 for the Ace's uncovered column";
    EXPECT_EQ(table->CountSound("MoveFoundation"), 13);
    const TablePosition after = PositionOf(Engine().CaptureState());

    table->Undo();
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(PositionOf(Engine().CaptureState()), before);
    // The undo takes back both earnings and charges 5 on top: 640 - 145 = 495, five below the
    // starting score.
    EXPECT_EQ(table->Score(), 640 - 5 - 130 - 10);
    EXPECT_EQ(table->Moves(), 2);

    table->Redo();
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(PositionOf(Engine().CaptureState()), after);
    EXPECT_EQ(table->Score(), 495) << "a redo does not score";
    EXPECT_EQ(table->Moves(), 2) << "nor count a move";
    // A second undo after the redo shows that the redo put the move, with its completed run, back
    // into the undo history.
    table->Undo();
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(PositionOf(Engine().CaptureState()), before);
}

TEST_F(SpiderRules, ANewDealAskedForWhileARunFliesNeverSavesAHalfDealtTable)
{
    Put(With({{0, std::vector<std::string>{"?"} + SuitRun(CardSuit::Spades, 12, 1)}, {1, {"?", "AS"}}}));
    ASSERT_TRUE(table->Tap(*table->Column(1).TopCard()));
    Host::HeadlessBackend::StepSeconds(0.5f);
    ASSERT_TRUE(CardEngineFlags::IsCardAnimated) << "the run is still flying";

    // Asked for on purpose without a Settle, so that the new deal meets cards that are still in
    // the air.
    table->Deal(DealType::Random);
    const int writesBefore = table->savedGame.writes;
    // Steps one frame at a time so that each save can be inspected right after it is written. The
    // limit of 1200 frames keeps a deal that never reaches Playing from hanging the test; the
    // state check after the loop then reports it.
    for (int frame = 0; frame < 60 * 20 && Engine().State() != GameState::Playing; ++frame) {
        const int writes = table->savedGame.writes;
        Host::HeadlessBackend::StepFrames(1);
        if (table->savedGame.writes != writes) {
            ASSERT_TRUE(table->savedGame.game.has_value());
            // Cards still on the dealer pile mean that the deal was not finished when the record
            // was taken.
            EXPECT_EQ(table->savedGame.game->DealerModels().CardModelList().size(), 0u)
                << "a save written while the table is dealt would come back as a half-dealt game";
        }
    }
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(Engine().State(), GameState::Playing);
    // Without at least one write the check inside the loop would have passed without testing
    // anything.
    EXPECT_GT(table->savedGame.writes, writesBefore) << "the deal saves the new game";
    EXPECT_TRUE(table->savedGame.game->DealerModels().CardModelList().empty());
}

class StockRuns : public SpiderTableTest
{
  protected:
    // A run of Clubs is already home; columns 3 and 7 wait for their Aces, which stock pile 0 deals
    // them (its card at position 9 − i goes to column i).
    void PutTwoRunsFromTheStock(bool unrestrictedUndo = true)
    {
        Position position = With({{3, SuitRun(CardSuit::Hearts, 12, 1)}, {7, SuitRun(CardSuit::Spades, 12, 1)}});
        // This run occupies cell 0, so the new ones have to go to cells 1 and 2, and an undo must
        // leave it where it is.
        position.completedRuns = {CardSuit::Clubs};
        // By that rule AS at position 2 goes to column 9 - 2 = 7, onto the Spades, and AH at
        // position 6 goes to column 9 - 6 = 3, onto the Hearts.
        position.stock[0] = {"?", "?", "AS", "?", "?", "?", "AH", "?", "?", "?"};
        position.stock[1] = AnyRow();
        position.score = 300;
        position.unrestrictedUndo = unrestrictedUndo;
        Put(position);
    }
};

TEST_F(StockRuns, ARowCompletingTwoRunsSendsThemToSuccessiveCellsAndUndoTakesThemBackLastFirst)
{
    PutTwoRunsFromTheStock();
    const TablePosition before = PositionOf(Engine().CaptureState());

    ASSERT_TRUE(table->TapStock());
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(table->Cell(0).TopCard()->Suit(), CardSuit::Clubs);
    ASSERT_EQ(table->Cell(1).CardsCount(), 13);
    EXPECT_EQ(table->Cell(1).TopCard()->Suit(), CardSuit::Hearts) << "column 3's run first";
    ASSERT_EQ(table->Cell(2).CardsCount(), 13);
    EXPECT_EQ(table->Cell(2).TopCard()->Suit(), CardSuit::Spades);
    EXPECT_EQ(table->Score(), 300 + 130) << "once per move, even for two runs";
    EXPECT_EQ(table->Stock(0).CardsCount(), 0);
    const TablePosition after = PositionOf(Engine().CaptureState());

    // A single undo has to bring back both runs and the row of ten, as they belong to one move.
    table->Undo();
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(PositionOf(Engine().CaptureState()), before);
    // Unlike the undo of an ordinary move, this one does not take back the 130 for the runs: the
    // score ends at 330, above the 300 it started from.
    EXPECT_EQ(table->Score(), 430 - 100) << "undoing a stock deal costs exactly 100";

    table->Redo();
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(PositionOf(Engine().CaptureState()), after);
    table->Undo();
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(PositionOf(Engine().CaptureState()), before) << "never a run completed earlier in the game";
}

TEST_F(StockRuns, WithoutUnrestrictedUndoAStockDealCannotBeTakenBack)
{
    PutTwoRunsFromTheStock(false);
    ASSERT_TRUE(table->TapStock());
    ASSERT_TRUE(table->Settle());
    EXPECT_FALSE(Engine().GetMover().HasHistory());
    // With an empty history the call must change nothing: the second new run stays in cell 2 and
    // the dealt pile stays empty.
    table->Undo();
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(table->Cell(2).CardsCount(), 13);
    EXPECT_EQ(table->Stock(0).CardsCount(), 0);
}

TEST_F(SpiderRules, WithoutUnrestrictedUndoACompletedRunEmptiesTheHistory)
{
    Position position = With({{0, SuitRun(CardSuit::Spades, 12, 1)}, {1, {"?", "AS"}}, {2, {"?", "9D"}}, {5, {"10D"}}});
    position.unrestrictedUndo = false;
    Put(position);
    // The 9 of Diamonds goes onto the 10 in column 5. This puts an entry into the history first,
    // so the empty history found later must be the work of the completed run.
    ASSERT_TRUE(table->Tap(*table->Column(2).TopCard()));
    ASSERT_TRUE(table->Settle());
    ASSERT_TRUE(Engine().GetMover().HasHistory()) << "an ordinary move stays undoable";

    ASSERT_TRUE(table->Tap(*table->Column(1).TopCard()));
    ASSERT_TRUE(table->Settle());
    ASSERT_EQ(table->Cell(0).CardsCount(), 13);
    EXPECT_FALSE(Engine().GetMover().HasHistory());
    // Neither the completed run nor the earlier move of the 9 can be undone any more.
    table->Undo();
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(table->Cell(0).CardsCount(), 13);
}

// --- the restricted deal ---------------------------------------------------------------------------------------

TEST_F(SpiderRules, WithTheRestrictedDealAnEmptyColumnRefusesTheStockUntilSevenRunsAreHome)
{
    Position position = With({});
    position.stock[0] = AnyRow();
    position.stock[1] = AnyRow();
    position.unrestrictedDeal = false;
    Put(position);
    ASSERT_TRUE(table->TapStock());
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(table->Stock(0).CardsCount(), 0) << "without an empty column the restricted stock deals";

    // This replaces the whole position, so the stock row and the restricted setting have to be
    // given again.
    position = With({}, {4});
    position.stock[0] = AnyRow();
    position.unrestrictedDeal = false;
    Put(position);

    ASSERT_TRUE(table->TapStock());
    ASSERT_TRUE(table->Settle());
    // The hint counter runs through all three parts of the test, so 1 also says that the first
    // deal gave no hint.
    EXPECT_EQ(hints.cannotDeal, 1);
    EXPECT_EQ(table->Stock(0).CardsCount(), 10);
    EXPECT_EQ(table->Moves(), 0);

    // Seven runs home: 91 cards, more than 90, and the last one may be dealt for.
    position.completedRuns = {CardSuit::Clubs,  CardSuit::Clubs,  CardSuit::Hearts,  CardSuit::Hearts,
                              CardSuit::Spades, CardSuit::Spades, CardSuit::Diamonds};
    // Clears the columns but keeps the stock row and the restricted setting of the second part.
    // With cards in columns 0 and 1 only, eight columns are empty when the stock is tapped.
    position.columns = {};
    position.columns[0] = {"AD"};
    position.columns[1] = {"2D"};
    Put(position);
    ASSERT_TRUE(table->TapStock());
    ASSERT_TRUE(table->Settle());
    // Still 1 from the second part, so this deal was not refused.
    EXPECT_EQ(hints.cannotDeal, 1);
    EXPECT_EQ(table->Stock(0).CardsCount(), 0);
    EXPECT_EQ(table->Column(4).CardsCount(), 1) << "a row lands on empty columns too";
}

TEST_F(SpiderRules, WithTheUnrestrictedDealAnEmptyColumnIsNoObstacle)
{
    // Relies on the default of unrestrictedDeal in Position, which this test does not set.
    Position position = With({}, {4});
    position.stock[0] = AnyRow();
    Put(position);
    ASSERT_TRUE(table->TapStock());
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(hints.cannotDeal, 0);
    EXPECT_EQ(table->Stock(0).CardsCount(), 0);
    // A stock deal counts as one move, although it moves ten cards.
    EXPECT_EQ(table->Moves(), 1);
    // The row changes the top of each column, so the marks have to be set again; a single card on
    // top is a run of one and can be dragged.
    for (int c = 0; c < 10; ++c) {
        EXPECT_FALSE(table->Column(c).TopCard()->IsFaceDown());
        EXPECT_TRUE(table->Column(c).TopCard()->IsDragable());
    }
}

// --- scoring ---------------------------------------------------------------------------------------------------

struct UndoScoreCase
{
    const char* what;
    Position position;
    int column;    // the tapped top card
    int afterMove; // score after the move
    int afterUndo; // score after its undo
};

void PrintTo(const UndoScoreCase& c, std::ostream* out)
{
    *out << c.what;
}

class SpiderUndoScore : public SpiderTableTest, public ::testing::WithParamInterface<UndoScoreCase>
{
};

// Each case is one move and one undo, read after the table has settled because points can arrive
// only when an animation ends.
TEST_P(SpiderUndoScore, UndoPenaltiesMirrorWhatTheMoveEarned)
{
    Put(GetParam().position);
    ASSERT_TRUE(table->Tap(*table->Column(GetParam().column).TopCard()));
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(table->Score(), GetParam().afterMove) << GetParam().what;
    table->Undo();
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(table->Score(), GetParam().afterUndo) << GetParam().what;
}

// Takes the position by value and returns the changed copy, so a case can set its score within the
// single expression of the list below.
Position Scored(Position position, int score)
{
    position.score = score;
    return position;
}

// In the first case the 9 of Diamonds already lies face up, so nothing is uncovered. In the second
// the undo takes back the 10 and charges 5: 110 - 15 = 95. In the third 3 - 5 would be -2, and the
// score stops at 0.
INSTANTIATE_TEST_SUITE_P(
    Moves, SpiderUndoScore,
    ::testing::Values(UndoScoreCase{"an ordinary move earns nothing and costs 5",
                                    Scored(With({{0, {"9D", "5S"}}, {1, {"6S"}}}), 100), 0, 100, 95},
                      UndoScoreCase{"uncovering a card earns 10 and its undo costs 15",
                                    Scored(With({{0, {"?", "5S"}}, {1, {"6S"}}}), 100), 0, 110, 95},
                      UndoScoreCase{"the score never falls below zero",
                                    Scored(With({{0, {"9D", "5S"}}, {1, {"6S"}}}), 3), 0, 3, 0}));

TEST_F(SpiderRules, UndoingAStockDealRightAfterTheStartLeavesTheScoreAtZero)
{
    table->Deal(Common::DealType::Random);
    ASSERT_TRUE(table->Settle());
    ASSERT_TRUE(table->TapStock());
    ASSERT_TRUE(table->Settle());
    table->Undo();
    ASSERT_TRUE(table->Settle());
    // The undo of a stock deal costs 100, so a score of 0 would drop to -100 without the lower
    // limit.
    EXPECT_EQ(table->Score(), 0);
    EXPECT_EQ(table->Moves(), 2);
}

// --- the win -----------------------------------------------------------------------------------------------------

TEST_F(SpiderRules, TheLastRunWinsAddsTheBonusAndOpensTheWinWindowOnce)
{
    // Two suits: three Heart runs and four Spade runs home, the last Heart run one Ace away.
    Position position;
    position.mode = SuitCountMode::TwoSuit;
    // Seven runs are home and the eighth is in play: 8 x 13 = 104 cards, the whole of two packs.
    position.completedRuns = {CardSuit::Hearts, CardSuit::Hearts, CardSuit::Hearts, CardSuit::Spades,
                              CardSuit::Spades, CardSuit::Spades, CardSuit::Spades};
    position.columns[0] = SuitRun(CardSuit::Hearts, 12, 1);
    position.columns[1] = {"AH"};
    // The winning tap becomes move 200, the number used in the bonus below.
    position.moves = 199;
    position.time = 400.7f;
    position.score = 1000;
    Put(position);
    // The win count lives in the settings and not in the table, so the test compares it with its
    // value before the move.
    const int winCount = Common::GameSettings::WinCount();

    ASSERT_TRUE(table->Tap(*table->Column(1).TopCard()));
    ASSERT_TRUE(table->Settle());

    EXPECT_EQ(Engine().State(), GameState::Win);
    EXPECT_EQ(table->Moves(), 200);
    // Read from the timer instead of assuming 400.7, as the clock runs on while the last run flies
    // home. It has stopped by now, so the score and the window must have used this same value.
    const float elapsed = Engine().Timer().ElapsedTime();
    EXPECT_FALSE(Engine().Timer().IsRunning()) << "the clock stops at the win";
    ASSERT_GE(elapsed, 400.7f);
    // 200 moves in two suits: 10000 − 149 / 249 × 10000 = 4016; time: 1000000 / whole seconds.
    EXPECT_EQ(table->Score(), 1000 + 130 + 4016 + 1000000 / int(elapsed));

    ASSERT_EQ(table->hud.winWindows.size(), 1u);
    const std::vector<std::any>& window = table->hud.winWindows[0];
    ASSERT_EQ(window.size(), 7u);
    // any_cast needs the exact stored type and throws on any other, so these lines fix the type
    // and order of the window's arguments as well as their values.
    EXPECT_EQ(std::any_cast<int>(window[0]), table->Score());
    EXPECT_FLOAT_EQ(std::any_cast<float>(window[1]), elapsed);
    EXPECT_EQ(std::any_cast<int>(window[2]), 200);
    EXPECT_EQ(std::any_cast<SuitCountMode>(window[3]), SuitCountMode::TwoSuit);
    EXPECT_EQ(std::any_cast<Common::DealType>(window[4]), Common::DealType::Random);
    EXPECT_FALSE(window[5].has_value());
    EXPECT_FALSE(window[6].has_value());

    ASSERT_EQ(table->statistics.wins.size(), 1u);
    EXPECT_EQ(table->statistics.wins[0].mode, SuitCountMode::TwoSuit);
    EXPECT_EQ(table->statistics.wins[0].score, table->Score());
    EXPECT_EQ(table->statistics.wins[0].undos, 0);
    EXPECT_EQ(Common::GameSettings::WinCount(), winCount + 1);
    EXPECT_FALSE(table->savedGame.game) << "a won game is not offered again";
    EXPECT_FALSE(Engine().GetMover().HasHistory());
    EXPECT_EQ(hints.tapToContinue, 1);
    EXPECT_EQ(table->analytics.events.back().name, "Random_Game_Win");
    EXPECT_EQ(table->analytics.levels, std::vector<int>{0}) << "every win also reports level 0";
    EXPECT_EQ(table->Dealer().CardsCount(), 104) << "the cards land on the dealer pile";

    table->hub.CloseWinWindow();
    EXPECT_EQ(Engine().State(), GameState::Idle);
    // A new deal over an unfinished game could be booked as a loss; after a win it must add
    // neither a loss nor a second win.
    table->Deal(Common::DealType::Random);
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(Engine().State(), GameState::Playing);
    EXPECT_TRUE(table->statistics.losses.empty()) << "a won game is not abandoned";
    EXPECT_EQ(table->statistics.wins.size(), 1u);
}

// --- redo pressed in quick succession ------------------------------------------------------------------------

TEST_F(SpiderRules, RedoPressedAgainWhileARedoneRowStillLandsIsIgnoredAndKeepsTheTableWhole)
{
    // Stock pile 0 deals the 9 of Diamonds onto column 0 and the 8 onto column 1 (its card at position
    // 9 - i goes to column i); the second move takes that 8 on to the 9.
    Position position = With({});
    position.stock[0] = {"?", "?", "?", "?", "?", "?", "?", "?", "8D", "9D"};
    position.stock[1] = AnyRow();
    Put(position);
    const TablePosition before = PositionOf(Engine().CaptureState());

    ASSERT_TRUE(table->TapStock());
    ASSERT_TRUE(table->Settle());
    Card& eight = *table->Column(1).TopCard();
    ASSERT_EQ(CardName(eight), "8D");
    // Dragged and not tapped, as a tap would let the engine choose the column.
    ASSERT_TRUE(table->Drag(eight, table->Column(0)));
    ASSERT_TRUE(table->Settle());
    ASSERT_EQ(eight.Deck(), &table->Column(0));
    const TablePosition after = PositionOf(Engine().CaptureState());

    // Each undo settles before the next, which leaves two entries to redo: first the row, then the
    // move of the 8.
    table->Undo();
    ASSERT_TRUE(table->Settle());
    table->Undo();
    ASSERT_TRUE(table->Settle());
    ASSERT_EQ(PositionOf(Engine().CaptureState()), before);

    // Two presses a frame apart: the second is ignored, as it would move the 8 while it still lies in
    // the stock; a press once the row has landed redoes the move.
    table->Redo();
    table->Step(1);
    table->Redo();
    ASSERT_TRUE(table->Settle());
    // If the ignored press had used up its entry, nothing would be left to redo here and the 8
    // would stay in column 1.
    table->Redo();
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(PositionOf(Engine().CaptureState()), after);

    // Two more undos must lead back to the start, which shows that the ignored press did not
    // disturb the history either.
    table->Undo();
    ASSERT_TRUE(table->Settle());
    table->Undo();
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(PositionOf(Engine().CaptureState()), before);
}

// The shipped figures animation in place of the instant landing, so that the win animation runs for seconds.
class SpiderWinAnimation : public SpiderTableTest
{
  protected:
    // Replaces the base set-up, because the animation manager has to be in the scene before Start
    // hands the scene to the engine. The card order and the suit mode are likewise set before
    // Start.
    void SetUp() override
    {
        table = std::make_unique<HeadlessTable>();
        SpiderGameSettings::SetPreviousCardsOrder(TwoPacksInOrder());
        SpiderGameSettings::SetSuitCountMode(SuitCountMode::FourSuit);
        winAnimations = std::make_unique<Common::WinAnimationsManager>(Common::WinAnimationFigures::FromFile());
        SpiderCardEngine::Scene scene = table->MakeScene();
        // The scene gets a plain pointer; the fixture keeps ownership, so the manager must outlive
        // the table.
        scene.base.winAnimationManager = winAnimations.get();
        table->Start(std::move(scene));
    }
    // Members of this class are destroyed before those of the base class, which holds the table.
    // Without the reset here the engine would outlive the manager it points to.
    void TearDown() override { table.reset(); }

    std::unique_ptr<Common::WinAnimationsManager> winAnimations;
};

TEST_F(SpiderWinAnimation, ATouchWhileTheCardsRunLandsThemAllAndOpensTheWinWindowOnce)
{
    Position position;
    position.completedRuns = {CardSuit::Hearts, CardSuit::Hearts, CardSuit::Spades,  CardSuit::Spades,
                              CardSuit::Clubs,  CardSuit::Clubs,  CardSuit::Diamonds};
    position.columns[0] = SuitRun(CardSuit::Diamonds, 12, 1);
    position.columns[1] = {"AD"};
    Put(position);
    ASSERT_TRUE(table->Tap(*table->Column(1).TopCard()));
    // Waits for the last run to fly home and the figure to start, for at most 600 frames; the
    // assertion after the loop reports a start that never came.
    for (int frame = 0; frame < 60 * 10 && !winAnimations->IsPlayed(); ++frame)
        table->Step(1);
    ASSERT_TRUE(winAnimations->IsPlayed());
    table->Seconds(1.f);
    ASSERT_TRUE(winAnimations->IsPlayed()) << "the figure takes seconds";
    EXPECT_EQ(Engine().State(), GameState::PlayWinAnimation);
    EXPECT_TRUE(table->hud.winWindows.empty());

    // No frame is stepped before the checks that follow, so the landing, the change of state and
    // the window must all happen within this call.
    table->hub.TouchDown(); // what the touch input raises at every press
    EXPECT_FALSE(winAnimations->IsPlayed());
    EXPECT_EQ(Engine().State(), GameState::Win);
    EXPECT_EQ(table->Dealer().CardsCount(), 104);
    EXPECT_EQ(table->hud.winWindows.size(), 1u);
    EXPECT_EQ(table->statistics.wins.size(), 1u);

    // Gives a leftover callback of the skipped animation time to fire, and the second touch must
    // find nothing left to skip.
    ASSERT_TRUE(table->Settle());
    table->hub.TouchDown();
    EXPECT_EQ(table->hud.winWindows.size(), 1u) << "the skipped animation never calls back again";
    EXPECT_EQ(table->statistics.wins.size(), 1u);
    EXPECT_EQ(Engine().State(), GameState::Win);
}

// --- announcements through the hub -----------------------------------------------------------------------------

TEST_F(SpiderRules, TheHudHearsTheMovesTheScoreAndEveryWholeSecond)
{
    table->Deal(Common::DealType::Random);
    ASSERT_TRUE(table->Settle());
    // Calling back() on an empty vector is undefined, so the test stops here if no move count was
    // announced.
    ASSERT_FALSE(table->hud.movesCounts.empty());
    EXPECT_EQ(table->hud.movesCounts.back(), 0);
    EXPECT_EQ(table->hud.scores.back(), 0);
    EXPECT_FALSE(Engine().Timer().IsRunning());

    // Drops what was announced during the deal, so that index 0 below is the first whole second of
    // the running clock.
    table->hud.timerValues.clear();
    ASSERT_TRUE(table->TapStock()); // the first touch starts the clock
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(table->hud.movesCounts.back(), 1);
    table->Seconds(2.f);
    ASSERT_GE(table->hud.timerValues.size(), 2u);
    // Cut to a whole number, since the announced time can lie slightly past the second.
    EXPECT_EQ(int(table->hud.timerValues[0]), 1);
    EXPECT_EQ(int(table->hud.timerValues[1]), 2);

    table->Undo();
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(table->hud.movesCounts.back(), 2) << "an undo counts";
    // The number of announcements is compared and not the last value, as announcing 2 a second
    // time would leave back() unchanged.
    const size_t announced = table->hud.movesCounts.size();
    table->Redo();
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(table->hud.movesCounts.size(), announced) << "a redo does not";
}

} // namespace
} // namespace Tindra::Spider::Testing
