/*
 * Runs the table of one patience game for a rules class derived from it: it owns the piles, passes
 * hub events and card touches on, and keeps the game state. Work starts when the UI reports ready,
 * which builds the piles, has the cards made into the dealer pile, places everything and then
 * tries to restore a saved game. Later events either act on shared members such as the timer, the
 * state and the pile lists, or go to a virtual operation that does little or nothing here. A
 * dropped card is matched to a pile by distance, and the rules then accept or refuse it. Win
 * statistics wait behind a flag so that a result is recorded once.
 */
#include "core/CardEngine.h"

#include "events/Communicator.h"
#include "core/AudioPlayer.h"
#include "core/Card.h"
#include "common/model/DailyDeal.h"

#include <cassert>
#include <limits>
#include <string>

namespace Tindra::Common {

// --- construction and scene ---------------------------------------------------------------------------

CardEngine::CardEngine(Scene scene)
    : _cameraFit(scene.cameraFit), _previousDealCardsOrder(std::move(scene.previousDealCardsOrder)),
      _cardCreator(scene.cardCreator), _columnTemplate(std::move(scene.columnTemplate)),
      _deckPositionManager(scene.deckPositionManager), _dealer(std::move(scene.dealer)), _timer(scene.timer),
      _playStackVerticalSpace(scene.playStackVerticalSpace), _playMinVerticalSpace(scene.playMinVerticalSpace),
      _bottomStackOffset(scene.bottomStackOffset), _cellTemplate(std::move(scene.cellTemplate)),
      _winAnimationManager(scene.winAnimationManager ? scene.winAnimationManager : &_instantWinAnimation),
      _foundationCellsCount(scene.foundationCellsCount), _tableauCellsCount(scene.tableauCellsCount),
      _scoreSystem(std::move(scene.scoreSystem)), _movesCount(std::move(scene.movesCount)), _hub(scene.hub),
      _statistics(scene.statistics ? scene.statistics : &_nullStatistics),
      _ratingPrompt(scene.ratingPrompt ? scene.ratingPrompt : &_nullRatingPrompt),
      _servicesAlive(std::move(scene.servicesAlive))
{
    assert(_cameraFit && _cardCreator && _deckPositionManager && _timer &&
           "CardEngine needs the scene's camera fitter, card creator, pile placer and timer");
    assert(_scoreSystem && _movesCount && "CardEngine owns a score system and a move counter: pass both in the Scene");

    // The dealer pile must exist from here on, because Dealer() and the card creation dereference
    // it without a check.
    if (!_dealer)
        _dealer = std::make_unique<Deck>();
    _dealer->GetNode().SetParent(&_node, false);
    _dragContainer.SetParent(&_node, false);
    _hintHighlightNode.SetParent(&_node, false);
    Host::Sprite& highlight = _hintHighlightNode.AddSprite();
    highlight.PictureId = scene.hintHighlightPicture;
    highlight.Size = scene.hintHighlightSize;
    highlight.DrawMode = Host::SpriteDrawMode::Sliced;
    highlight.Enabled = false;
    _hintHighlight = &highlight;

    // The mover works on this engine through its IMoveContext side, so the engine has to outlive
    // it; owning it ensures that.
    _mover = std::make_unique<Common::Mover>(*this);
    Communicator::RegisterCardEngine(this);
}

CardEngine::~CardEngine()
{
    // The specialisation has already recorded a pending win from its own destructor; this catches an engine
    // that has none.
    TrySaveStatistics();
    // Routines run across frames and use this engine's members, so they are stopped while those
    // members still exist.
    StopAllRoutines();
    Communicator::UnregisterCardEngine(this);
}

void CardEngine::Start()
{
    _cameraFit->Init();
}

// --- state and lookups ---------------------------------------------------------------------------------

void CardEngine::SetState(GameState state)
{
    // The state is stored before the hub is told, so a receiver that asks State() during the event
    // already sees the new value.
    _state = state;
    if (Communicator* hub = Hub())
        hub->ChangeGameState(state);
}

Communicator* CardEngine::Hub() const
{
    // The fallback is looked up on each call and may yield null, which is why callers test the
    // result before raising an event.
    return _hub ? _hub : Communicator::Instance();
}

bool CardEngine::IsBusy() const
{
    if (_dealRoutine.IsRunning() || _orientationRoutine.IsRunning() || _winRoutine.IsRunning() ||
        _winAnimationManager->IsPlayed())
        return true;
    // Undo waits are kept as a list, and a single one still running is enough to make the engine
    // busy.
    for (const Host::RoutineHandle& undo : _undoRoutines)
        if (undo.IsRunning())
            return true;
    return false;
}

Card* CardEngine::GetCard(const CardModel& cardModel)
{
    return _cardCreator->GetCard(cardModel);
}

Deck* CardEngine::GetDeck(const DeckModel&)
{
    return nullptr;
}

// Returns the empty foundation that follows skipCount other empty ones, in index order. With cells
// 0 and 2 filled out of four, skipCount 0 gives cell 1, 1 gives cell 3, and 2 gives null.
Deck* CardEngine::GetEmptyFoundationDeck(int skipCount)
{
    for (Deck* cell : _foundationCells) {
        if (cell->HasCards())
            continue;
        if (skipCount == 0)
            return cell;
        --skipCount;
    }
    return nullptr;
}

Deck* CardEngine::GetLastFullFoundationDeck()
{
    // Searches from the last cell backwards. A pile counts as full here as soon as it holds one
    // card.
    for (auto it = _foundationCells.rbegin(); it != _foundationCells.rend(); ++it)
        if ((*it)->HasCards())
            return *it;
    return nullptr;
}

int CardEngine::FoundationCardsCount() const
{
    int count = 0;
    for (const Deck* cell : _foundationCells)
        count += cell->CardsCount();
    return count;
}

void CardEngine::CardToStartDeck()
{
    _cardCreator->CardToStartDeck();
}

bool CardEngine::TryPlayPrevious()
{
    // The state changes only after a successful restore; the base restore returns false, so
    // without an override this leaves the state alone.
    if (!RestoreGameCardState(false))
        return false;
    SetState(GameState::Playing);
    return true;
}

void CardEngine::CreateCells(int count, const DeckFactory& deckTemplate, float spacerY, float maxCards, DeckType type,
                             std::vector<Deck*>& listToAdd)
{
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<Deck> deck = deckTemplate();
        assert(deck && "a pile template must make a pile");
        deck->GetNode().SetParent(&_node, false);
        deck->SetCardSpacerY(spacerY);
        deck->SetMaxCardsSpace(maxCards);
        deck->SetType(type);
        deck->SetIndex(i);
        deck->GetNode().SetName(std::string(NameOf(type)) + std::to_string(i));
        // The raw pointers are taken before the move below empties the unique_ptr. They stay valid
        // as the lists grow, since the pile itself never moves, only its owner.
        listToAdd.push_back(deck.get());
        _allDecks.push_back(deck.get());
        _ownedDecks.push_back(std::move(deck));
    }
}

// --- hub handlers ----------------------------------------------------------------------------------------

void CardEngine::HandleUIReady()
{
    // A repeated ready event would otherwise create a second set of piles and cards and reset the
    // running game.
    if (_uiReady)
        return;
    _uiReady = true;
    _timer->Reset();
    _movesCount->Reset();

    // Foundations come before columns in _allDecks, so FindClosestDeck keeps the foundation when
    // both are equally near.
    if (_foundationCellsCount > 0 && _cellTemplate)
        CreateCells(_foundationCellsCount, _cellTemplate, _playMinVerticalSpace, 15, DeckType::Foundation,
                    _foundationCells);
    if (_columnTemplate && _tableauCellsCount > 0)
        CreateCells(_tableauCellsCount, _columnTemplate, _playStackVerticalSpace, 20, DeckType::Tableau, _tableauCells);

    // The piles exist at this point but the cards do not, so an override of DoStart can set up
    // piles but must not look for cards.
    DoStart();

    _cardCreator->CreateCards(*this, *_dealer, _previousDealCardsOrder, GetSuitCountMode());
    _dealer->MakeAllCardsDragable(false);

    HandleChangeOrientation(_cameraFit->IsLandscape());

    // Restoring comes last because it needs the piles and cards made above. When there is nothing
    // to restore, the cards remain in the dealer pile, which only has to lay them out.
    if (RestoreGameCardState(false)) {
        SetState(GameState::Playing);
        if (Communicator* hub = Hub())
            hub->StartPreviousGame();
    } else {
        _dealer->UpdateCards(false);
    }
}

void CardEngine::HandlePlay(DealType dealType)
{
    Deal(dealType);
}

void CardEngine::HandlePlayDailyDeal(const Klondike::DailyDeal& dailyDeal)
{
    // The deal continues over later frames, while the reference is only good for this call, so the
    // deal gets its own shared copy.
    Deal(DealType::DailyDeal, std::make_shared<const Klondike::DailyDeal>(dailyDeal));
}

void CardEngine::HandleRefreshDailyDeal()
{
    RefreshDailyDeal();
}

void CardEngine::HandlePlayWinningDeal(const Klondike::SpiderDailyData& dailyData)
{
    Deal(DealType::Winning, nullptr, std::make_shared<const Klondike::SpiderDailyData>(dailyData));
}

void CardEngine::HandleTouchDown()
{
    CancelHints();
    // Every press reaches here, also one on a window over the table; while a window holds the game
    // paused, its taps must not set the clock running behind it.
    if (!_timer->IsRunning() && _state == GameState::Playing && !_isPaused)
        _timer->Run();
    _winAnimationManager->Complete();
}

void CardEngine::HandleHint()
{
    // A hint is skipped unless the game is in play and the table is at rest: no autocomplete,
    // animated card, drag or card still moving.
    if (_state != GameState::Playing || _isAutocompleteRunning || IsCardAnimated || Card::IsDragNow ||
        _cardCreator->IsCardMove())
        return;
    ShowHint();
}

void CardEngine::HandleCardHighlight()
{
    for (Deck* column : _tableauCells)
        for (Card* card : column->Cards())
            card->SetUpOverlay();
}

void CardEngine::HandlePause(bool isPause)
{
    _isPaused = isPause;
    if (isPause)
        _timer->Stop();
    else
        _timer->Run();
}

void CardEngine::HandleLeftHanded()
{
    // Placement is run again with the unchanged orientation, so that the piles can take up the
    // side for the new hand setting.
    HandleChangeOrientation(_cameraFit->IsLandscape());
}

void CardEngine::HandleSetAnimation()
{
    DoSetAnimation();
}

void CardEngine::HandleChangeScores(int score)
{
    DoChangeScores(score);
}

void CardEngine::HandleTimerUpdated(float valueSeconds)
{
    DoTimerUpdated(valueSeconds);
}

void CardEngine::HandleTouchTimePassed()
{
    DoTouchTimePassed();
}

void CardEngine::HandleChangeAutoHintsOn()
{
    DoChangeAutoHintsOn();
}

void CardEngine::HandleChangeCardFace()
{
    _cardCreator->HandleChangeCardFace();
}

void CardEngine::HandleChangeCardBack()
{
    _cardCreator->HandleChangeCardBack();
}

void CardEngine::HandleCloseWinWindow()
{
    // Once the state has left Playing, a press in HandleTouchDown no longer starts the clock.
    SetState(GameState::Idle);
}

void CardEngine::HandleChangeBannerSize(float bannerSize)
{
    // Only stored here; YStartPoint uses the new value the next time it is asked.
    _bannerSize = bannerSize;
}

void CardEngine::TrySaveStatistics()
{
    // If the services are gone, the flag stays set and nothing is recorded.
    if (!_needSaveStats || (_servicesAlive && !_servicesAlive()))
        return;
    // Cleared before recording, so a further call finds nothing pending and the win is not counted
    // twice.
    _needSaveStats = false;
    UpdateWinStatistics();
}

// --- card behaviour ------------------------------------------------------------------------------------

float CardEngine::YStartPoint() const
{
    const float height = _cameraFit->SizeInUnits().y;
    // The banner size is a fraction of the view height, measured down from the top edge at half
    // the height. With height 10 and banner 0.1, the result is 5 - (1 + 0.2) = 3.8.
    return height * 0.5f - (height * _bannerSize + 0.2f);
}

void CardEngine::UpdateDragContainerPosition(Card&, Host::Vec3 position, bool)
{
    _dragContainer.SetPosition(position);
}

namespace {

// Horizontal distance counts double: columns stand side by side, so a drop is judged mostly by x.
float DropDistance(Host::Vec3 card, Host::Vec3 point, float xWeight)
{
    // The weight is applied before squaring, and no root is taken, so limits compared with the
    // result must be squared too.
    const float dx = (card.x - point.x) * xWeight;
    const float dy = card.y - point.y;
    return dx * dx + dy * dy;
}

} // namespace

Deck* CardEngine::FindClosestDeck(Card& card, Deck* deck, int indexInDeck)
{
    const Host::Vec3 cardPosition = card.GetNode().Position();
    float bestDistance = std::numeric_limits<float>::max();
    if (deck) {
        // Home is the card just beneath the dragged one, or the pile's own position when the
        // dragged card is at the bottom.
        const Host::Vec3 home = indexInDeck > 0 && deck->IsExistCardAtIndex(indexInDeck - 1)
                                    ? deck->GetCardAtIndex(indexInDeck - 1)->GetNode().Position()
                                    : deck->Position();
        // Home starts as the distance to beat, at plain weight, which favours staying. With a
        // column 1 unit to the side, a card moved 0.6 scores 0.36 at home against 0.64 and stays;
        // moved 0.7, it scores 0.49 against 0.36 and the column wins.
        bestDistance = DropDistance(cardPosition, home, 1.f);
    }

    Deck* best = nullptr;
    for (Deck* pile : _allDecks) {
        if (pile == deck)
            continue;
        const Host::Vec3 point = pile->HasCards() ? pile->TopCard()->GetNode().Position() : pile->Position();
        const float distance = DropDistance(cardPosition, point, 2.f);
        // The limit of 4 is squared: a pile must be less than 2 units away vertically, or less
        // than 1 unit sideways. If none qualifies, the result is null.
        if (distance < 4.f && distance < bestDistance) {
            bestDistance = distance;
            best = pile;
        }
    }
    return best;
}

bool CardEngine::CardDrag(Card& card, Deck* targetDeck)
{
    // No target, or the pile the card already belongs to, is not a move, so the rules are never
    // asked.
    if (!targetDeck || targetDeck == card.Deck())
        return false;
    return DoCardDrag(card, *targetDeck);
}

// --- rule virtuals: base behaviour -----------------------------------------------------------------------

Deck* CardEngine::OnDragEnd(Card&)
{
    return nullptr;
}

void CardEngine::OnClick(Card&) {}
void CardEngine::OnClickAtNotDragable(Card&) {}
void CardEngine::OnDeckClick(Deck&) {}
void CardEngine::SaveGameCardState(bool) {}
SuitCountMode CardEngine::GetSuitCountMode()
{
    return SuitCountMode::FourSuit;
}
void CardEngine::RefreshDailyDeal() {}
void CardEngine::UpdateDecks() {}
bool CardEngine::CanUndo()
{
    return true;
}
void CardEngine::CancelHints() {}
void CardEngine::ShowHint() {}
bool CardEngine::RestoreGameCardState(bool)
{
    return false;
}
bool CardEngine::IsLeftHandedTableau()
{
    return false;
}
bool CardEngine::IsLeftHandedFoundation()
{
    return false;
}
void CardEngine::CheatWin() {}
void CardEngine::DoStart() {}
void CardEngine::DoChangeOrientation(bool) {}
void CardEngine::DoBeforeDeal(DealType, const DailyDealPtr&) {}
Host::Routine CardEngine::DoDealRoutine(DealType, DailyDealPtr, WinningDataPtr)
{
    // The co_return makes this a coroutine that ends without waiting, so the base deal adds no
    // steps of its own.
    co_return;
}
bool CardEngine::DoCardDrag(Card&, Deck&)
{
    // The base refuses every drop; a rules class has to override this for cards to be movable
    // between piles.
    return false;
}
void CardEngine::DoUndo(const std::shared_ptr<Move>&) {}
void CardEngine::DoRedo(const std::shared_ptr<Move>&) {}
void CardEngine::DoSetAnimation() {}
void CardEngine::DoChangeScores(int) {}
void CardEngine::DoTimerUpdated(float) {}
void CardEngine::DoTouchTimePassed() {}
void CardEngine::DoChangeAutoHintsOn() {}
void CardEngine::DoWinAnimationComplete() {}
Host::Routine CardEngine::WinRoutine()
{
    co_return;
}

void CardEngine::NotePendingWinStatistics(int score)
{
    _statistics->SetSuitMode(GameSuitCountMode());
    // The score is passed in because the final one includes the bonus; time, moves and undo count
    // are read as they stand now.
    _statistics->NotePendingWin(score, _timer->ElapsedTime(), _movesCount->Moves(), _undoCount);
}

void CardEngine::UpdateWinStatistics()
{
    // When reached from the base destructor, this version and the base GameSuitCountMode run even
    // if a derived class overrides them. That is why a specialisation must record its win in its
    // own destructor.
    _statistics->SetSuitMode(GameSuitCountMode());
    _statistics->UpdateWin(_scoreSystem->Score(), _timer->ElapsedTime(), _movesCount->Moves(), _undoCount);
}

} // namespace Tindra::Common
