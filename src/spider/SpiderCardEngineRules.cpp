// The Spider rules during play: movable runs, taps, drops, moves with their scoring, undo and redo, the win.
#include "events/Communicator.h"
#include "common/Constants.h"
#include "common/SpiderConstants.h"
#include "core/AudioPlayer.h"
#include "core/Card.h"
#include "core/Move.h"
#include "common/model/CardIndex.h"
#include "scoring/SpiderWinBonus.h"
#include "spider/SpiderCardEngine.h"

#include <any>
#include <cstdlib>
#include <string>

namespace Tindra::Spider {

using Common::Card;
using Common::Deck;
using Common::DeckType;
using Common::GameState;
using Common::Move;
using Sounds = Common::Constants::SoundNames;
using Score = SpiderConstants::Solitaire;

namespace {

void PlaySound(const char* name)
{
    Common::AudioPlayer::Instance().PlaySound(name);
}

bool CardAnimationRuns()
{
    return Common::CardEngineFlags::IsCardAnimated;
}

} // namespace

// --- movable runs --------------------------------------------------------------------------------------------

void SpiderCardEngine::CalculateDragableCards()
{
    // A card uncovered by a move is revealed here.
    for (Deck* column : TableauCells())
        if (Card* top = column->TopCard(); top && top->IsFaceDown())
            top->Rotate(false);

    // Each column is walked from its top card down, and the first card that breaks the run ends it
    // for all below. Take a face-down card, then 9 of hearts, 7, 6 and 5 of spades on top: the 5,
    // 6 and 7 become movable, the 9 is dimmed, the face-down card is neither, and the run counts
    // 3.
    for (Deck* column : TableauCells()) {
        const std::vector<Card*>& cards = column->Cards();
        int run = 0;
        bool broken = false;
        const Card* top = column->TopCard();
        // Null until the first card has been visited. That card is either the top one or face
        // down, and both cases are settled before the rank comparison would read this pointer.
        const Card* above = nullptr;
        for (auto it = cards.rbegin(); it != cards.rend(); ++it) {
            Card& card = **it;
            if (card.IsFaceDown()) {
                card.SetIsDragable(false);
                card.SetIsDimmed(false);
                broken = true;
            } else if (!broken &&
                       (&card == top || (int(card.Rank()) == int(above->Rank()) + 1 && card.Suit() == top->Suit()))) {
                card.SetIsDragable(true);
                card.SetIsDimmed(false);
                ++run;
            } else {
                card.SetIsDragable(false);
                card.SetIsDimmed(true);
                broken = true;
            }
            above = &card;
        }
        // FindNearestTableau weighs columns by this length; an empty column gets 0.
        column->SetActiveCardsCount(run);
    }

    for (Deck* cell : FoundationCells())
        if (Card* top = cell->TopCard()) {
            top->SetIsDragable(false);
            top->SetIsDimmed(false);
            top->IsFrozen = false;
        }
}

// An empty column takes any card. Otherwise the top must rank one higher: an 8 goes on a 9,
// whatever its suit when checkSuit is false, on the same suit alone when it is true.
bool SpiderCardEngine::CheckCanAddCard(const Deck& column, const Card& card, bool checkSuit) const
{
    const Card* top = column.TopCard();
    if (!top)
        return true;
    return int(top->Rank()) == int(card.Rank()) + 1 && (!checkSuit || top->Suit() == card.Suit());
}

// Builds the move for the card and everything lying on it, for DoMove to carry out. In a column of
// 10 cards, the card at index 7 yields models for 7, 8 and 9. The card must lie in a deck.
std::shared_ptr<Move> SpiderCardEngine::GetStackForMove(Card& card, Deck& target)
{
    Deck& source = *card.Deck();
    std::shared_ptr<Move> move = Common::Mover::DrawSpiderWinStack(source, target);
    move->IsOnFaceDownCard = source.IsOnFaceDownCard(card);
    if (!move->Cards)
        move->Cards = std::make_shared<Common::CardModelList>();
    for (int i = source.GetCardIndex(card); i < source.CardsCount(); ++i)
        move->Cards->push_back(Common::CardModel(*source.GetCardAtIndex(i)));
    return move;
}

Deck* SpiderCardEngine::FindNearestTableau(const Card& card, bool checkSuit) const
{
    const Deck* own = card.Deck();
    const int ownIndex = own ? own->Index() : 0;
    Deck* best = nullptr;
    for (Deck* column : TableauCells()) {
        if (column == own || !column->HasCards() || !CheckCanAddCard(*column, card, checkSuit))
            continue;
        if (!best) {
            best = column;
            continue;
        }
        // The longest run first, then the nearest column; columns come in index order, so the lower index
        // already holds a tie of distance.
        const int run = column->ActiveCardsCount(), bestRun = best->ActiveCardsCount();
        // From column 4, columns 1 and 6 with runs of 2 lie 3 and 2 away, so 6 wins; column 9 with
        // a run of 3 beats both despite its distance.
        const int distance = std::abs(column->Index() - ownIndex), bestDistance = std::abs(best->Index() - ownIndex);
        if (run > bestRun || (run == bestRun && distance < bestDistance))
            best = column;
    }
    return best;
}

Deck* SpiderCardEngine::FindNearestEmptyTableau(const Card& card) const
{
    const Deck* own = card.Deck();
    // Moving a whole column to an empty one changes nothing.
    if (!own || own->GetCardIndex(card) == 0)
        return nullptr;
    Deck* best = nullptr;
    for (Deck* column : TableauCells()) {
        if (column == own || column->HasCards())
            continue;
        // The strict comparison keeps the first of two equally near columns: from column 5, with 3
        // and 7 both empty, 3 stays.
        if (!best || std::abs(column->Index() - own->Index()) < std::abs(best->Index() - own->Index()))
            best = column;
    }
    return best;
}

// --- taps and drops ------------------------------------------------------------------------------------------

void SpiderCardEngine::OnClick(Card& card)
{
    Deck* deck = card.Deck();
    if (!deck || deck->Type() == DeckType::Dealer)
        return;
    if (deck->Type() == DeckType::ExtraDeal) {
        OnDealOneExtraDealerClick();
        return;
    }
    // Targets are tried from best to worst: a top card of the same suit, then of any suit, then an
    // empty column. The same suit comes first because only a run of one suit stays movable as a
    // whole.
    if (card.IsDragable() && deck->Type() != DeckType::Foundation) {
        Deck* target = FindNearestTableau(card, true);
        if (!target)
            target = FindNearestTableau(card, false);
        if (!target)
            target = FindNearestEmptyTableau(card);
        if (target) {
            DoMove(GetStackForMove(card, *target), true);
            return;
        }
        PlaySound(Sounds::WrongMove);
        card.WrongMove();
        return;
    }
    deck->Compress();
}

void SpiderCardEngine::OnClickAtNotDragable(Card& card)
{
    const Deck* deck = card.Deck();
    if (!deck || deck->Type() != DeckType::Dealer)
        return;
    if (State() != GameState::Idle && State() != GameState::Default)
        return;
    if (Common::Communicator* hub = Hub())
        hub->ClickOnDealerInIdle();
}

void SpiderCardEngine::OnDeckClick(Deck& deck)
{
    if (IsCardAnimated || CardCreator().IsCardMove())
        return;
    if (Card* top = deck.TopCard())
        OnClick(*top);
}

// Answers whether the drop was taken. Any suit will do, but a drop outside the tableau is refused,
// even on a foundation. The refusal is shown on the target's top card, so an empty target stays
// silent.
bool SpiderCardEngine::DoCardDrag(Card& card, Deck& targetDeck)
{
    if (targetDeck.Type() == DeckType::Tableau && CheckCanAddCard(targetDeck, card, false)) {
        DoMove(GetStackForMove(card, targetDeck), true);
        return true;
    }
    if (Card* top = targetDeck.TopCard()) {
        PlaySound(Sounds::WrongMove);
        top->WrongMove();
    }
    return false;
}

// --- moves and scoring ---------------------------------------------------------------------------------------

void SpiderCardEngine::TrackRoutine(Host::RoutineHandle handle)
{
    std::erase_if(_moveRoutines, [](const Host::RoutineHandle& h) { return !h.IsRunning(); });
    if (handle.IsRunning())
        _moveRoutines.push_back(handle);
}

// Handles that ended since the last TrackRoutine call may still be listed, so each is asked
// whether it runs; a list that is not empty proves nothing.
bool SpiderCardEngine::HasPendingMoveWork() const
{
    for (const Host::RoutineHandle& handle : _moveRoutines)
        if (handle.IsRunning())
            return true;
    return false;
}

// The move is executed and counted at once; scoring, saving and the win check wait in
// AfterMoveRoutine until the cards settle. The counter rises before that routine starts, so its
// save holds the new count.
void SpiderCardEngine::DoMove(std::shared_ptr<Move> move, bool countMoves)
{
    GetMover().Execute(move);
    // Without unrestricted undo a completed run is final.
    if (!_unrestrictedUndo && move->IsWasWinStack)
        GetMover().ClearHistory();
    if (countMoves)
        MovesCount().SetMoves(MovesCount().Moves() + 1);
    TrackRoutine(StartRoutine(AfterMoveRoutine(std::move(move))));
}

// The move is taken by value: the coroutine outlives the call that starts it, and its own shared
// pointer keeps the move alive across the waits.
Host::Routine SpiderCardEngine::AfterMoveRoutine(std::shared_ptr<Move> move)
{
    co_await Host::WaitWhile(CardAnimationRuns);
    CalcScore(*move);
    co_await Host::NextFrame();
    if (State() == GameState::PlayWinAnimation || State() == GameState::Win)
        co_return;
    // A new deal asked for while this move still flew has taken the table over: saving now would store a
    // table that is being gathered and dealt, which a relaunch would restore as an empty game. The deal
    // writes its own save when it ends.
    if (State() == GameState::Dealing)
        co_return;
    // Marking turns up an uncovered card, so the save must follow it to store that card face up.
    // The win check comes last because WinRoutine deletes the saved game, which a later save would
    // bring back.
    CalculateDragableCards();
    SaveGameCardState(false);
    CheckWin();
}

// One move can earn both rewards: a run that completes and uncovers a face-down card gets
// CardRevealed plus FoundationCompleted.
void SpiderCardEngine::CalcScore(const Move& move)
{
    int points = 0;
    if (move.IsOnFaceDownCard)
        points += Score::CardRevealed;
    // Once per move, even when one row completes two runs.
    if (move.IsWasWinStack)
        points += Score::FoundationCompleted;
    if (points)
        ScoreSystem().AddScore(points);
}

// Takes back what CalcScore gave and charges UndoPenalty on top, so undoing a move that revealed a
// card costs UndoPenalty plus CardRevealed. Undoing a stock deal costs UndoFromStockPenalty alone.
void SpiderCardEngine::CalcUndoScore(const Move& move)
{
    if (move.SourceDeck && move.SourceDeck->Type() == DeckType::ExtraDeal) {
        ScoreSystem().Penalty(Score::UndoFromStockPenalty);
        return;
    }
    int penalty = Score::UndoPenalty;
    if (move.IsOnFaceDownCard)
        penalty += Score::CardRevealed;
    if (move.IsWasWinStack)
        penalty += Score::FoundationCompleted;
    ScoreSystem().Penalty(penalty);
}

// The penalty is taken before the save so that the stored score includes it. A null move costs
// nothing, but the cards are still marked and the game saved.
void SpiderCardEngine::DoUndo(const std::shared_ptr<Move>& move)
{
    if (move)
        CalcUndoScore(*move);
    CalculateDragableCards();
    SaveGameCardState(false);
}

void SpiderCardEngine::DoRedo(const std::shared_ptr<Move>& move)
{
    CalculateDragableCards();
    // A redone move lands over the next frames (a stock row, a completed run); the runs are marked again
    // once it has, or the cards it covered would stay movable.
    if (move)
        TrackRoutine(StartRoutine(RedoRoutine()));
}

Host::Routine SpiderCardEngine::RedoRoutine()
{
    // One frame passes first so the redone move can raise the animation flag; tested at once, it
    // might still be false and the wait would end too early.
    co_await Host::NextFrame();
    co_await Host::WaitWhile(CardAnimationRuns);
    CalculateDragableCards();
}

// --- the win -------------------------------------------------------------------------------------------------

void SpiderCardEngine::CheckWin()
{
    if (FoundationCardsCount() == Common::SpiderCardsCount)
        Win();
}

Host::Routine SpiderCardEngine::WinRoutine()
{
    // The statistics keep the win before the saved game goes: a crash from here on still counts it once.
    NotePendingWinStatistics(ScoreSystem().Score() +
                             WinBonus(_suitCountMode, MovesCount().Moves(), Timer().ElapsedTime()));
    _savedGame->Delete();
    // Set before the first wait, so an AfterMoveRoutine that resumes later sees the win and leaves
    // without saving.
    SetState(GameState::PlayWinAnimation);
    if (WinAnimationManager().IsPlayed())
        co_return;

    co_await Host::WaitSeconds(0.5f);
    // Stopped before the bonus is worked out, so the bonus, the analytics and the win window use
    // the same time.
    Timer().Stop();
    ScoreSystem().AddScore(WinBonus(_suitCountMode, MovesCount().Moves(), Timer().ElapsedTime()));
    // The score now contains the bonus, so it is not added again as in the first note, which was
    // made before the wait with an earlier time.
    if (NeedSaveStats())
        NotePendingWinStatistics(ScoreSystem().Score()); // the figures the animation's end will record

    _isAutocompleteRunning = false;
    GetMover().ClearHistory();

    WinAnimationManager().PlayAnimation(Common::WinAnimationType::Figures, FoundationCells(), Dealer(),
                                        [this] { HandleWinAnimationComplete(); });
    _hints->ShowTapToContinueHint();

    using Names = Common::Constants::Analytics::Names;
    const float elapsed = Timer().ElapsedTime();
    if (CurrentDealType() == Common::DealType::Random) {
        SendGameEvent(Names::RandomGameWin, elapsed);
    } else if (CurrentDealType() == Common::DealType::DailyDeal && _dailyDeal) {
        // Read before this win is stored, so that the win window receives the results from before
        // it.
        _oldDailyDealResults = _dailyDeals->GetWinLevelResults(*_dailyDeal);
        Klondike::WinLevelResults results;
        results.Time = int(elapsed);
        results.Score = ScoreSystem().Score();
        results.Moves = MovesCount().Moves();
        _dailyDeals->SetDailyDealPuzzlePassed(*_dailyDeal, results);
        const std::string date = std::to_string(Klondike::ConvertDateTimeToNumber(*_dailyDeal));
        SendGameEvent(Names::DailyDealGameWin, elapsed, date.c_str());
    }
    _analytics->LogLevelAchieved(0);
}

void SpiderCardEngine::DoWinAnimationComplete()
{
    Statistics().SetSuitMode(_suitCountMode);
    Common::Communicator* hub = Hub();
    if (!hub)
        return;
    // The values travel without names, so their order and types are the contract with the
    // receiver. An absent daily deal or earlier result is sent as an empty std::any, which keeps
    // the positions fixed.
    std::vector<std::any> parameters{ScoreSystem().Score(),
                                     Timer().ElapsedTime(),
                                     MovesCount().Moves(),
                                     _suitCountMode,
                                     CurrentDealType(),
                                     _dailyDeal ? std::any(*_dailyDeal) : std::any(),
                                     _oldDailyDealResults ? std::any(*_oldDailyDealResults) : std::any()};
    hub->ShowWinWindow(parameters);
}

// Goes straight to the win window with the current figures: no bonus is added, the state stays as
// it is and the saved game is kept.
void SpiderCardEngine::CheatWin()
{
    DoWinAnimationComplete();
}

} // namespace Tindra::Spider
