// The engine's routines: the deal, undo and redo, the orientation change and the win sequence.
#include "events/Communicator.h"
#include "settings/GameSettings.h"
#include "common/Constants.h"
#include "core/AudioPlayer.h"
#include "core/Card.h"
#include "core/CardEngine.h"
#include "core/Move.h"

#include <cmath>

namespace Tindra::Common {

namespace {

bool CardAnimationRuns()
{
    return CardEngineFlags::IsCardAnimated;
}

void PlaySound(const char* name)
{
    AudioPlayer::Instance().PlaySound(name);
}

} // namespace

// --- deal --------------------------------------------------------------------------------------------------

void CardEngine::Deal(DealType dealType, DailyDealPtr dailyDeal, WinningDataPtr winningData)
{
    switch (_state) {
    case GameState::Dealing:
    case GameState::PlayWinAnimation:
    case GameState::Win:
    case GameState::WaitWinAnimation:
        return;
    default:
        break;
    }
    DoBeforeDeal(dealType, dailyDeal);
    SetState(GameState::Dealing);
    CancelHints();
    _dealRoutine = StartRoutine(DealRoutine(dealType, std::move(dailyDeal), std::move(winningData)));
}

void CardEngine::GatherAllCards(bool& gatheredAny)
{
    Deck::UpdatesDisabled = true;
    for (Deck* deck : _allDecks) {
        const int count = deck->CardsCount();
        if (count == 0)
            continue;
        gatheredAny = true;
        deck->Draw(*_dealer, count, true, false);
    }
    Deck::UpdatesDisabled = false;
    _dealer->UpdateCards(false);
    _dealer->MakeAllCardsDragable(false);
}

Host::Routine CardEngine::DealRoutine(DealType dealType, DailyDealPtr dailyDeal, WinningDataPtr winningData)
{
    // A restart replays the game it restarts, so the kind of that game stays what the HUD and the
    // statistics see.
    if (dealType != DealType::Restart)
        _dealType = dealType;

    co_await Host::WaitRealSeconds(0.45f);
    co_await Host::WaitWhile(CardAnimationRuns);

    bool gatheredAny = false;
    GatherAllCards(gatheredAny);
    if (gatheredAny && !AnimationDisabled)
        co_await Host::WaitSeconds(0.25f);

    PlaySound(Constants::SoundNames::Shuffle);
    _timer->Stop();
    _timer->Reset();
    _movesCount->Reset();
    IsCardAnimated = false;
    _mover->ClearHistory();
    _isAutocompleteRunning = false;

    co_await DoDealRoutine(dealType, std::move(dailyDeal), std::move(winningData));

    SetState(GameState::Playing);
}

// --- undo and redo -------------------------------------------------------------------------------------

void CardEngine::HandleUndo()
{
    if (!_mover->HasHistory() || _isAutocompleteRunning || IsCardAnimated || _state == GameState::PlayWinAnimation ||
        Card::IsDragNow || _cardCreator->IsCardMove() || !CanUndo())
        return;

    PlaySound(Constants::SoundNames::UndoMove);
    std::shared_ptr<Move> move = _mover->Undo();
    if (!move)
        return;
    std::erase_if(_undoRoutines, [](const Host::RoutineHandle& handle) { return !handle.IsRunning(); });
    Host::RoutineHandle handle = StartRoutine(UndoRoutine(std::move(move)));
    if (handle.IsRunning())
        _undoRoutines.push_back(handle);
}

Host::Routine CardEngine::UndoRoutine(std::shared_ptr<Move> move)
{
    co_await Host::WaitWhile(CardAnimationRuns);
    _movesCount->SetMoves(_movesCount->Moves() + 1);
    DoUndo(move);
}

void CardEngine::HandleRedo()
{
    // A redo while cards still fly would run its move against piles that have not received them yet (a
    // row still leaving the stock, a run still flying home) and scramble the table; the press is ignored,
    // as an undo is.
    if (_isAutocompleteRunning || IsCardAnimated)
        return;
    PlaySound(Constants::SoundNames::UndoMove);
    DoRedo(_mover->Redo());
}

// --- orientation -----------------------------------------------------------------------------------------

void CardEngine::HandleChangeOrientation(bool isLandscape)
{
    if (!_uiReady)
        return;
    // A newer orientation replaces one still waiting for an animation to end.
    StopRoutine(_orientationRoutine);
    _orientationRoutine = StartRoutine(OrientationRoutine(isLandscape));
    _winAnimationManager->ChangeOrientation();
}

Host::Routine CardEngine::OrientationRoutine(bool isLandscape)
{
    co_await Host::WaitWhile(CardAnimationRuns);

    Deck::UpdatesDisabled = true;
    const float yStart = YStartPoint();
    if (!_foundationCells.empty())
        _deckPositionManager->SetDecksPositions(DeckType::Foundation, _foundationCells, yStart, isLandscape,
                                                IsLeftHandedFoundation(), false);
    if (!_tableauCells.empty()) {
        _deckPositionManager->SetDecksPositions(DeckType::Tableau, _tableauCells, yStart, isLandscape,
                                                IsLeftHandedTableau(), true);
        // The fan of a column may reach down to 0.98 above the screen's bottom edge, less the bottom offset.
        const float bottom = -0.5f * _cameraFit->SizeInUnits().y + 0.98f;
        const float room = std::fabs(bottom - _tableauCells.front()->Position().y) - _bottomStackOffset;
        for (Deck* column : _tableauCells)
            column->SetMaxCardsSpace(room);
    }
    Deck::UpdatesDisabled = false;
    DoChangeOrientation(isLandscape);
}

// --- win -------------------------------------------------------------------------------------------------

void CardEngine::Win()
{
    GameSettings::SetWinCount(GameSettings::WinCount() + 1);
    _ratingPrompt->ReportRatingEvent();
    _undoCount = _mover->UndoCount();
    _needSaveStats = true;
    _winRoutine = StartRoutine(WinRoutine());
}

void CardEngine::HandleWinAnimationComplete()
{
    SetState(GameState::Win);
    DoWinAnimationComplete();
    // Closing the app during the animation may already have recorded this win.
    if (_needSaveStats)
        UpdateWinStatistics();
    _needSaveStats = false;
    CancelHints();
}

} // namespace Tindra::Common
