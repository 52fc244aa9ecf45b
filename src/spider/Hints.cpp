#include "spider/Hints.h"

#include "events/Communicator.h"
#include "common/Constants.h"
#include "core/AudioPlayer.h"
#include "core/Card.h"
#include "core/Deck.h"
#include "host/Node.h"
#include "host/Scene.h"

#include <any>

namespace Tindra::Spider {

using Common::Card;
using Common::Deck;
using Common::Hint;
using Animations = Common::Constants::Animations;

namespace {

// Draws the frame above every card of a pile except those in flight or dragged.
constexpr int FrameSortingOrder = 999;
constexpr int DefaultSortingLayer = 0;

} // namespace

Hints::Hints(IHints& engine) : _engine(engine)
{
    Host::Sprite& frame = _engine.HintHighlight();
    const Host::Vec3 local = frame.GetNode().LocalPosition();
    _hintHighlightOffset = {local.x, local.y};
    _hintHighlightYSize = frame.Size.y;
    frame.Enabled = false;
    Host::Scene::MarkDirty();
}

Hints::~Hints()
{
    // The routines run on the engine's host and the fade calls back into this object: neither may outlive it.
    _hintsRoutine.Stop();
    _flashRoutine.Stop();
    _fadeTweener.Kill();
}

// --- search -----------------------------------------------------------------------------------------------

std::vector<Hint> Hints::GetUsefulMoves(const Deck& tableau) const
{
    std::vector<Hint> moves;
    if (!tableau.HasCards())
        return moves;
    const std::vector<Card*> movable = tableau.GetDragableCards();
    if (movable.empty())
        return moves;
    Card* head = movable.front();
    // The suit does not matter: any card one rank higher takes the run. Empty columns are offered separately.
    const int wantedRank = int(head->Rank()) + 1;
    for (Deck* target : _engine.TableauCells())
    {
        if (target == &tableau || !target->HasCards())
            continue;
        const Card& top = *target->TopCard();
        if (int(top.Rank()) != wantedRank)
            continue;
        const Host::Vec3 landing = top.GetNode().Position() + Host::Vec3{0, target->CardSpacerY(), 0};
        moves.push_back({head, landing});
    }
    return moves;
}

Deck* Hints::FirstStockWithCards() const
{
    for (Deck* stock : _engine.ExtraDeals())
        if (stock->HasCards())
            return stock;
    return nullptr;
}

// --- entry points -----------------------------------------------------------------------------------------

void Hints::ShowHint()
{
    CancelHints();
    _hintsRoutine = _engine.RoutineHost().StartRoutine(HintRoutine());
}

void Hints::AutoShowHint()
{
    CancelHints();
    AutoHint();
}

void Hints::AutoHint()
{
    // Only as far as the first column with a move: the automatic hint shows one move, never a list.
    Deck* firstEmpty = nullptr;
    std::vector<Hint> found;
    for (Deck* tableau : _engine.TableauCells())
    {
        if (!tableau->HasCards() && !firstEmpty)
            firstEmpty = tableau;
        found = GetUsefulMoves(*tableau);
        if (!found.empty())
            break;
    }

    if (!found.empty())
    {
        PlayHintSound();
        Card& card = *found.front().Card;
        const Deck* pile = card.Deck();
        const int cardsAbove = pile ? pile->CardsCount() - 1 - card.IndexInDeck() : 0;
        // No slide and no fade-in: the frame keeps the opacity the last fade left, and the flash takes over.
        ShowFrameOnCard(card, cardsAbove);
        StartFlash();
        return;
    }
    if (firstEmpty)
    {
        firstEmpty->Highlight(Animations::HighlightDuration);
        _emptyDecks.push_back(firstEmpty);
        StartFlash();
        return;
    }
    if (Deck* stock = FirstStockWithCards())
    {
        ShowFrameOnPile(*stock);
        StartFlash();
        return;
    }
    // Nothing to show on the table: the HUD label flashes instead.
    if (Common::Communicator* hub = Common::Communicator::Instance())
        hub->ShowHintText({HintType::NoUsefulMoves, int32_t(0), int32_t(0), int32_t(0), true});
}

void Hints::CancelHints()
{
    _hintsRoutine.Stop();
    _hintsRoutine = {};

    for (const Hint& hint : _hints)
        if (hint.Card)
            hint.Card->CompleteSimulateMovement();
    _hints.clear();

    for (Deck* deck : _emptyDecks)
        deck->CompleteHighlight();
    _emptyDecks.clear();

    if (_isFlashAnim)
    {
        _isFlashAnim = false;
        _flashRoutine.Stop();
        _flashRoutine = {};
        // The fade's end hides the frame and takes it home, now that the flash no longer holds it.
        FadeOut();
    }
    else
    {
        HideFrame();
    }
    SendHintText(HintType::Clear);
}

void Hints::ShowCantUnrestrictedDealHint()
{
    CancelHints();
    _hintsRoutine = _engine.RoutineHost().StartRoutine(CantUnrestrictedDealHintRoutine());
}

void Hints::ShowTapToContinueHint()
{
    CancelHints();
    if (Common::Communicator* hub = Common::Communicator::Instance())
        hub->ShowHintText({HintType::TapToContinue});
}

// --- routines ---------------------------------------------------------------------------------------------

Host::Routine Hints::HintRoutine()
{
    // The button's own frame finishes first, so the search sees the table as the player left it.
    co_await Host::EndOfFrame{};

    Deck* firstEmpty = nullptr;
    for (Deck* tableau : _engine.TableauCells())
    {
        if (!tableau->HasCards() && !firstEmpty)
            firstEmpty = tableau;
        std::vector<Hint> moves = GetUsefulMoves(*tableau);
        _hints.insert(_hints.end(), moves.begin(), moves.end());
    }

    const int count = int(_hints.size());
    if (count > 0)
    {
        for (int i = 0; i < count; ++i)
        {
            // A copy: CancelHints may empty the list while this routine waits.
            const Hint hint = _hints[size_t(i)];
            PlayHintSound();
            const int moving = hint.Card->SimulateMovement(hint.Position, Animations::SimulateDuration);
            ShowFrameOnCard(*hint.Card, moving - 1);
            FadeIn();
            SendHintText(HintType::Move, i + 1, count);
            co_await Host::WaitSeconds(Animations::SimulateDuration);
            // Hidden but left on the card: the next cancel takes it home.
            _engine.HintHighlight().Enabled = false;
            Host::Scene::MarkDirty();
        }
    }
    else if (firstEmpty)
    {
        PlayHintSound();
        firstEmpty->Highlight(Animations::HighlightDuration);
        _emptyDecks.push_back(firstEmpty);
        SendHintText(HintType::FillEmpty);
        co_await Host::WaitSeconds(Animations::HintTextDuration);
    }
    else if (Deck* stock = FirstStockWithCards())
    {
        PlayHintSound();
        ShowFrameOnPile(*stock);
        FadeIn();
        SendHintText(HintType::DealCard);
        co_await Host::WaitSeconds(Animations::HintTextDuration);
        HideFrame();
    }
    else
    {
        SendHintText(HintType::NoUsefulMoves);
        co_await Host::WaitSeconds(Animations::HintTextDuration);
    }
    SendHintText(HintType::Clear);
}

Host::Routine Hints::CantUnrestrictedDealHintRoutine()
{
    SendHintText(HintType::UnrestrictedDeal);
    co_await Host::WaitSeconds(Animations::HintLimitTextDuration);
    SendHintText(HintType::Clear);
}

Host::Routine Hints::FlashRoutine()
{
    _isFlashAnim = true;
    bool shown = true;
    co_await Host::WaitSeconds(Animations::HintFlashShowTextDuration);
    for (;;)
    {
        if (shown)
        {
            FadeOut();
            co_await Host::WaitSeconds(Animations::HintFlashHideTextDuration);
        }
        else
        {
            FadeIn();
            co_await Host::WaitSeconds(Animations::HintFlashShowTextDuration);
        }
        shown = !shown;
    }
}

void Hints::StartFlash()
{
    _flashRoutine.Stop();
    _flashRoutine = _engine.RoutineHost().StartRoutine(FlashRoutine());
}

// --- the frame --------------------------------------------------------------------------------------------

void Hints::ShowFrameOnCard(Card& card, int cardsAbove)
{
    Host::Sprite& frame = _engine.HintHighlight();
    const Deck* pile = card.Deck();
    // The pile's step is negative: the frame grows downward over the run and its middle moves down by half.
    const float step = pile ? pile->LocalCardSpacerY() : 0.f;
    const float runExtent = step * float(cardsAbove);
    frame.Enabled = true;
    frame.GetNode().SetParent(&card.GetNode(), false);
    frame.GetNode().SetLocalPosition({_hintHighlightOffset.x, _hintHighlightOffset.y + runExtent * 0.5f, 0});
    frame.Size.y = _hintHighlightYSize - runExtent;
    frame.SortingLayer = DefaultSortingLayer;
    frame.SortingOrder = FrameSortingOrder;
    Host::Scene::MarkDirty();
}

void Hints::ShowFrameOnPile(Deck& pile)
{
    Host::Sprite& frame = _engine.HintHighlight();
    frame.Enabled = true;
    frame.GetNode().SetParent(&pile.GetNode(), false);
    frame.GetNode().SetLocalPosition({0, 0, 0});
    frame.Size.y = _hintHighlightYSize;
    frame.SortingLayer = DefaultSortingLayer;
    frame.SortingOrder = FrameSortingOrder;
    Host::Scene::MarkDirty();
}

void Hints::HideFrame()
{
    Host::Sprite& frame = _engine.HintHighlight();
    frame.Enabled = false;
    frame.GetNode().SetParent(&_engine.EngineNode(), false);
    Host::Scene::MarkDirty();
}

void Hints::StopFade()
{
    // Killed where it stands: a fade-out cut short must not hide a frame that a new hint has just shown.
    _fadeTweener.Kill();
    _fadeTweener = {};
}

void Hints::FadeIn()
{
    StopFade();
    _fadeTweener = Host::Tweens::Fade(_engine.HintHighlight(), 1.f, Animations::HintFadeDuration);
}

void Hints::FadeOut()
{
    StopFade();
    _fadeTweener =
        Host::Tweens::Fade(_engine.HintHighlight(), 0.f, Animations::HintFadeDuration).OnComplete([this] { FadeComplete(); });
}

void Hints::FadeComplete()
{
    _fadeTweener = {};
    if (!_isFlashAnim)
        HideFrame();
}

// --- HUD and sound ----------------------------------------------------------------------------------------

void Hints::SendHintText(HintType type, int32_t number, int32_t count)
{
    if (Common::Communicator* hub = Common::Communicator::Instance())
        hub->ShowHintText({type, number, count});
}

void Hints::PlayHintSound()
{
    Common::AudioPlayer::Instance().PlaySound(Common::Constants::SoundNames::Hint);
}

} // namespace Tindra::Spider
