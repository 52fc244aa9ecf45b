// The engine base's undo and redo flow, the win sequence with its statistics, the hub handlers that gate on
// state (timer, pause, hints) and the orientation routine.
#include "settings/GameSettings.h"
#include "core/CardEngineTestTable.h"

namespace Tindra::Common::Testing {
namespace {

// Most tests follow one pattern: call into the engine, check what changes at once, then Settle and
// check what has to wait for an animation. DealAndMove serves the tests that need an entry in the
// move history; the others deal for themselves or start from the bare engine that SetUp makes.
class EngineFlow : public EngineTableTest
{
  protected:
    // Dealt, with one card moved from column 0 to column 1 so that there is something to undo.
    std::shared_ptr<Move> DealAndMove()
    {
        ReadyAndDeal();
        Deck& source = *engine->TableauCells()[0];
        Deck& target = *engine->TableauCells()[1];
        auto move = Mover::DrawSpiderWinStack(source, target);
        // The move names its cards by model, which the creator resolves by id. The list is filled
        // before Execute, since it says what is to move.
        move->Cards->push_back(CardModel(*source.TopCard()));
        engine->GetMover().Execute(move);
        // Without this the card could still be in flight, and HandleUndo would refuse as it does
        // in the CardAnimation and CardSliding cases.
        Settle();
        return move;
    }
};

// --- undo and redo ---

struct UndoBlocker
{
    const char* name;
    // A plain function pointer is enough for the capture-free lambdas below. The engine comes as
    // an argument because the cases are made before a fixture has built one.
    void (*apply)(TestEngine& engine);
};

// GoogleTest finds this by argument-dependent lookup and prints the case by its name instead of
// dumping the bytes of the two pointers.
void PrintTo(const UndoBlocker& c, std::ostream* out)
{
    *out << c.name;
}

class UndoRefused : public EngineFlow, public ::testing::WithParamInterface<UndoBlocker>
{
};

TEST_P(UndoRefused, WhileTheTableIsBusy)
{
    DealAndMove();
    const int sounds = CountSound("UndoMove");
    GetParam().apply(*engine);
    // Read after the blocker has acted: EmptyHistory clears the history, so that case compares 0
    // with 0, while the others must keep the entry they have.
    const int history = engine->GetMover().History().UndoSize();

    engine->HandleUndo();
    // Gives an undo that was wrongly accepted the time to reach DoUndo before the checks. A flag
    // that stays raised keeps Settle stepping up to its limit of 3600 frames.
    Settle();
    EXPECT_EQ(engine->GetMover().History().UndoSize(), history);
    EXPECT_FALSE(engine->GetMover().HasRedo());
    EXPECT_EQ(CountSound("UndoMove"), sounds);
    EXPECT_TRUE(engine->undone.empty());
}

// The name of a case becomes the suffix of its test name, so it must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Blockers, UndoRefused,
    ::testing::Values(UndoBlocker{"CardAnimation", [](TestEngine&) { CardEngineFlags::IsCardAnimated = true; }},
                      UndoBlocker{"Autocomplete", [](TestEngine&) { CardEngineFlags::IsAutocompleteRunning = true; }},
                      UndoBlocker{"Drag", [](TestEngine&) { Card::IsDragNow = true; }},
                      UndoBlocker{"WinAnimation", [](TestEngine& e) { e.SetState(GameState::PlayWinAnimation); }},
                      UndoBlocker{"EmptyHistory", [](TestEngine& e) { e.GetMover().ClearHistory(); }},
                      UndoBlocker{"CardSliding",
                                  [](TestEngine& e) {
                                      Card& card = *e.TableauCells()[2]->TopCard();
                                      // The test raises no flag itself here. The card is sent to a
                                      // point 5 units above its target and HandleUndo follows with
                                      // no frame stepped in between, so the slide is still under
                                      // way.
                                      card.MoveLocal(card.LocalMoveTarget() + Host::Vec3{0, 5, 0}, 10.f);
                                  }}),
    [](const ::testing::TestParamInfo<UndoBlocker>& info) { return std::string(info.param.name); });

TEST_F(EngineFlow, UndoTakesTheMoveBackAndCountsAMoveOnceItsAnimationHasEnded)
{
    const auto move = DealAndMove();
    // One card dealt to column 1 plus the one moved there.
    ASSERT_EQ(engine->TableauCells()[1]->CardsCount(), 2);
    moves->moves = 1;

    engine->HandleUndo();
    EXPECT_EQ(CountSound("UndoMove"), 1);
    EXPECT_EQ(engine->TableauCells()[0]->CardsCount(), 1) << "the move is taken back at once";
    Settle();
    ASSERT_EQ(engine->undone.size(), 1u);
    EXPECT_EQ(engine->undone[0], move);
    EXPECT_EQ(moves->moves, 2) << "an undo counts as a move";
    EXPECT_TRUE(engine->GetMover().HasRedo());

    engine->HandleRedo();
    EXPECT_EQ(CountSound("UndoMove"), 2);
    // No Settle before this check: a redo reaches DoRedo within HandleRedo, whereas the undo above
    // is checked after its animation.
    ASSERT_EQ(engine->redone.size(), 1u);
    EXPECT_EQ(engine->redone[0], move);
    EXPECT_EQ(engine->TableauCells()[1]->CardsCount(), 2);
    Settle();
    EXPECT_EQ(moves->moves, 2) << "a redo counts nothing";
}

TEST_F(EngineFlow, UndoDuringACompletedRunFlightWaitsForNothingAndDoesNothing)
{
    ReadyAndDeal();
    // Column 2: King..Two of Spades; the Ace on column 3 completes the run.
    Deck& column2 = *engine->TableauCells()[2];
    Deck& column3 = *engine->TableauCells()[3];
    // The columns are rebuilt by hand with layouts held off, so that neither is laid out half
    // filled.
    Deck::UpdatesDisabled = true;
    // Both dealt cards go back to the dealer. That empties the columns and makes these cards
    // available to the search below, which looks only through the dealer's cards.
    column2.TopCard()->SetDeckWithoutUpdate(&engine->Dealer());
    column3.TopCard()->SetDeckWithoutUpdate(&engine->Dealer());
    // King first: spades[k] has rank King − k.
    std::vector<Card*> spades(13, nullptr);
    // The slot is 12 minus the rank value: the King (12) goes to slot 0, the Two (1) to 11, the
    // Ace (0) to 12. Two packs hold a card more than once; the first copy found keeps the slot.
    for (Card* card : engine->Dealer().Cards())
        if (card->Suit() == CardSuit::Spades && !spades[size_t(12 - int(card->Rank()))])
            spades[size_t(12 - int(card->Rank()))] = card;
    // Ends the test if a rank was not found, since the steps below dereference all 13 slots.
    ASSERT_EQ(std::count(spades.begin(), spades.end(), nullptr), 0);
    // Bottom card first: slots 0 to 11 are King to Two, which leaves slot 12, the Ace, for column
    // 3.
    for (int i = 0; i < 12; ++i)
        spades[size_t(i)]->SetDeckWithoutUpdate(&column2);
    spades[12]->SetDeckWithoutUpdate(&column3);
    for (Card* card : spades)
        card->SetSide(false);
    Deck::UpdatesDisabled = false;
    column2.UpdateCards(true);
    column3.UpdateCards(true);
    Settle();

    auto move = Mover::DrawSpiderWinStack(column3, column2);
    move->Cards->push_back(CardModel(*spades[12]));
    engine->GetMover().Execute(move);
    ASSERT_TRUE(move->IsWasWinStack);
    // The flag is up as soon as Execute returns, and it is what makes the undo half a second later
    // a refused one.
    ASSERT_TRUE(CardEngineFlags::IsCardAnimated);
    moves->moves = 1;

    Seconds(0.5f);
    engine->HandleUndo();
    EXPECT_TRUE(engine->undone.empty());
    EXPECT_FALSE(engine->GetMover().HasRedo());

    Settle();
    ASSERT_EQ(engine->FoundationCells()[0]->CardsCount(), 13);
    // The call refused in flight is accepted now. One entry in undone and a count of 1 + 1 = 2
    // show that the first call was neither queued nor counted.
    engine->HandleUndo();
    Settle();
    EXPECT_EQ(engine->undone.size(), 1u);
    EXPECT_EQ(moves->moves, 2);
    // A single undo reverses both steps: the 13 cards leave the foundation, King to Two return to
    // column 2 and the Ace to column 3.
    EXPECT_FALSE(engine->FoundationCells()[0]->HasCards());
    EXPECT_EQ(column2.CardsCount(), 12);
    EXPECT_EQ(column3.TopCard(), spades[12]);
}

TEST_F(EngineFlow, RedoHandsOnNoneWithNothingToRedoAndIsRefusedWhileCardsFly)
{
    ReadyAndDeal();
    engine->HandleRedo();
    EXPECT_EQ(CountSound("UndoMove"), 1);
    ASSERT_EQ(engine->redone.size(), 1u);
    // The clip plays and DoRedo is called even with an empty redo list, so an override of DoRedo
    // has to accept a null move.
    EXPECT_EQ(engine->redone[0], nullptr);

    // A drag does not hold a redo back; a card animation and an auto-complete do.
    Card::IsDragNow = true;
    engine->HandleRedo();
    EXPECT_EQ(engine->redone.size(), 2u);
    CardEngineFlags::IsCardAnimated = true;
    engine->HandleRedo();
    EXPECT_EQ(engine->redone.size(), 2u);
    EXPECT_EQ(CountSound("UndoMove"), 2);
    // Lowered so that the auto-complete flag is tested without it. The drag flag stays up, which
    // by the check above holds nothing back.
    CardEngineFlags::IsCardAnimated = false;
    CardEngineFlags::IsAutocompleteRunning = true;
    engine->HandleRedo();
    EXPECT_EQ(engine->redone.size(), 2u);
}

// --- the win and its statistics ---

TEST_F(EngineFlow, AWinIsRecordedOnceWhenItsAnimationCompletes)
{
    DealAndMove();
    // Brings the mover's undo count to 1, the value the win record must show.
    engine->HandleUndo();
    Settle();
    const int wins = GameSettings::WinCount();
    score->score = 5000;
    moves->moves = 88;
    timer.elapsed = 300.5f;

    engine->Win();
    // The state, the win count and the rating event change within the Win call itself; the
    // statistics record waits for the animation to complete.
    EXPECT_EQ(engine->State(), GameState::PlayWinAnimation);
    EXPECT_EQ(GameSettings::WinCount(), wins + 1);
    EXPECT_EQ(rating.ratingEvents, 1);
    EXPECT_TRUE(statistics.wins.empty());
    Settle();

    EXPECT_EQ(engine->State(), GameState::Win);
    EXPECT_EQ(engine->winCompletions, 1);
    ASSERT_EQ(statistics.wins.size(), 1u);
    const FakeStatistics::WinRecord& win = statistics.wins[0];
    EXPECT_EQ(win.mode, SuitCountMode::TwoSuit);
    EXPECT_EQ(win.score, 5000);
    EXPECT_FLOAT_EQ(win.elapsed, 300.5f);
    EXPECT_EQ(win.moves, 88);
    EXPECT_EQ(win.undos, 1) << "the undo count is taken from the mover at the win";

    // Two more occasions to save, this call and the destructor of TestEngine, must add no second
    // record.
    engine->TrySaveStatistics();
    engine.reset();
    EXPECT_EQ(statistics.wins.size(), 1u);
}

TEST_F(EngineFlow, AWinCutShortByClosingTheAppIsRecordedOnce)
{
    ReadyAndDeal();
    engine->Win();
    // Two frames lie well inside the 0.5 s that WinRoutine waits before it starts the animation.
    Frames(2);
    ASSERT_EQ(engine->State(), GameState::PlayWinAnimation);

    engine->TrySaveStatistics();
    ASSERT_EQ(statistics.wins.size(), 1u);
    EXPECT_EQ(statistics.wins[0].mode, SuitCountMode::TwoSuit);
    // The animation now runs to its end, the usual moment of recording, and the destructor then
    // tries once more. Neither may repeat the record.
    Settle();
    engine.reset();
    EXPECT_EQ(statistics.wins.size(), 1u);
}

TEST_F(EngineFlow, APendingWinIsRecordedAtDestructionOnlyWhileTheServicesExist)
{
    ReadyAndDeal();
    engine->Win();
    // The servicesAlive callback now answers false. The save is skipped but the win has to stay
    // pending, or the destructor would have nothing to record once the services are back.
    servicesAlive = false;
    engine->TrySaveStatistics();
    EXPECT_TRUE(statistics.wins.empty());
    servicesAlive = true;
    engine.reset();
    EXPECT_EQ(statistics.wins.size(), 1u);
}

TEST_F(EngineFlow, ClosingTheWinWindowMakesTheTableIdleAndReadyToDeal)
{
    ReadyAndDeal();
    engine->Win();
    Settle();
    ASSERT_EQ(engine->State(), GameState::Win);
    engine->Deal(DealType::Random);
    EXPECT_EQ(engine->State(), GameState::Win);

    engine->HandleCloseWinWindow();
    EXPECT_EQ(engine->State(), GameState::Idle);
    engine->Deal(DealType::Random);
    EXPECT_EQ(engine->State(), GameState::Dealing);
    Settle();
    // 104 cards less one for each of the 4 columns. If the second deal did not gather in the cards
    // of the first, the dealer would hold 96.
    EXPECT_EQ(engine->Dealer().CardsCount(), 100);
}

// --- touches, pause and hints ---

TEST_F(EngineFlow, TheFirstTouchInPlayStartsTheTimerAndPauseStopsItInAnyState)
{
    engine->HandleUIReady();
    engine->HandleTouchDown();
    EXPECT_FALSE(timer.running) << "no game is in play";
    EXPECT_EQ(engine->cancelHints, 1);

    engine->Deal(DealType::Random);
    Settle();
    EXPECT_FALSE(timer.running) << "a fresh deal shows 0 s until the first touch";
    engine->HandleTouchDown();
    EXPECT_TRUE(timer.running);

    engine->HandlePause(true);
    EXPECT_FALSE(timer.running);
    engine->HandleTouchDown();
    EXPECT_FALSE(timer.running) << "a tap on the window that paused the game leaves it paused";
    // Idle is a state in which a touch starts no clock, so the running timer below can come only
    // from HandlePause.
    engine->SetState(GameState::Idle);
    engine->HandlePause(false);
    EXPECT_TRUE(timer.running) << "resuming runs the clock whatever the state";
}

TEST_F(EngineFlow, HintsAreShownOnlyInPlayOnAStillTable)
{
    engine->HandleUIReady();
    engine->HandleHint();
    EXPECT_EQ(engine->showHints, 0);
    engine->Deal(DealType::Random);
    Settle();

    engine->HandleHint();
    EXPECT_EQ(engine->showHints, 1);
    // The flags are static, so their addresses can be listed. Each is raised alone and lowered
    // before the next, which shows that any one of them is enough to hold the hint back.
    for (bool* flag : {&CardEngineFlags::IsCardAnimated, &CardEngineFlags::IsAutocompleteRunning, &Card::IsDragNow}) {
        *flag = true;
        engine->HandleHint();
        *flag = false;
    }
    EXPECT_EQ(engine->showHints, 1);
}

TEST_F(EngineFlow, CardHighlightShowsTheOverlayOfDimmedTableauCardsOnlyWhileTheSettingIsOn)
{
    ReadyAndDeal();
    Card& card = *engine->TableauCells()[0]->TopCard();
    card.SetIsDimmed(true);
    GameSettings::SetIsCardHighlightingOn(false);
    engine->HandleCardHighlight();
    EXPECT_FALSE(card.Face()->IsOverlayShown());
    GameSettings::SetIsCardHighlightingOn(true);
    // The card was dimmed once, before the first call. Its dimmed state outlasts the time the
    // overlay is hidden, so turning the setting on shows the overlay without dimming the card
    // again.
    engine->HandleCardHighlight();
    EXPECT_TRUE(card.Face()->IsOverlayShown());
}

// --- orientation ---

TEST_F(EngineFlow, OrientationPlacesPilesBelowTheBannerAndGivesColumnsTheRoomToTheBottom)
{
    engine->HandleChangeOrientation(false);
    EXPECT_TRUE(placer.placed.empty()) << "ignored before the interface is ready";

    engine->HandleChangeBannerSize(0.1f);
    EXPECT_TRUE(placer.placed.empty()) << "a banner share takes effect at the next placing";
    engine->HandleUIReady();

    // Visible height 10: the playing area starts at 5 − (10 × 0.1 + 0.2) = 3.8.
    EXPECT_FLOAT_EQ(engine->YStartPoint(), 3.8f);
    EXPECT_EQ(placer.placed, (std::vector<DeckType>{DeckType::Foundation, DeckType::Tableau}));
    const Deck& column = *engine->TableauCells()[0];
    // FakePlacer puts the tableau 2 units below the offset it is given: 3.8 − 2 = 1.8.
    EXPECT_FLOAT_EQ(column.Position().y, 1.8f);
    // Down to 0.98 above the bottom edge (−5 + 0.98), less the 0.3 bottom offset: |−4.02 − 1.8| − 0.3.
    for (const Deck* each : engine->TableauCells())
        EXPECT_NEAR(each->MaxCardsSpace(), 5.52f, 1e-5f);
}

TEST_F(EngineFlow, OrientationWaitsForACardAnimation)
{
    engine->HandleUIReady();
    // Drops the placings made by HandleUIReady, so that the list shows what HandleLeftHanded
    // causes.
    placer.placed.clear();
    CardEngineFlags::IsCardAnimated = true;
    engine->HandleLeftHanded();
    Frames(10);
    EXPECT_TRUE(placer.placed.empty());
    CardEngineFlags::IsCardAnimated = false;
    // The request made during the animation is kept, not dropped: it goes through within two
    // frames of the flag falling, with one placing for the foundations and one for the tableau.
    Frames(2);
    EXPECT_EQ(placer.placed.size(), 2u);
}

} // namespace
} // namespace Tindra::Common::Testing
