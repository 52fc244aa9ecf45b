/*
 * Keeps one pile of cards, ordered from bottom to top, and places them on the table. Transfers and
 * reordering change the card list and then ask for a layout; LayOutCards works out the spacing,
 * sends each card to its place and, with animations on, leaves its drawing order and touch state
 * to a delayed routine per card. A new layout cancels the routines of the one before. The spacing
 * last used stays in _localCardSpacerY, from which Compress tells whether the column is squeezed.
 * The pile only points to its cards and does not own them, while its routines and tween sequences
 * must end with it.
 */
#include "core/Deck.h"

#include "common/Constants.h"
#include "core/AudioPlayer.h"
#include "core/Card.h"
#include "core/EngineFlags.h"
#include "core/ISuitEffect.h"
#include "common/model/CardIndex.h"
#include "host/Log.h"
#include "host/Node.h"
#include "host/Scene.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace Tindra::Common {

using Host::Vec3;
using Solitaire = Constants::Solitaire;
using Animations = Constants::Animations;

namespace {

// Local depth step between neighbouring cards: each card sits a little nearer the viewer than the one below.
constexpr float CardDepthStep = 0.001f;

// A vertical step this short (world units) draws the cards on top of one another: the engine's stacked piles
// use it.
constexpr float StackedCardSpacerY = 0.001f;

// Where a completed run starts leaving, and how far apart its cards leave (seconds).
constexpr float WinStackStartDelay = 0.35f;
constexpr float WinStackCardInterval = 0.1f;

// Settled: nothing moves it any more, so the cards below it are covered exactly.
bool IsSettled(const Card& card)
{
    // The depth is left out because the layout gives each card a z other than 0. A card fanned
    // sideways has x other than 0, so it does not count as settled and hides nothing below it.
    const Vec3 local = card.GetNode().LocalPosition();
    const Vec3 angles = card.GetNode().LocalEulerAngles();
    return !card.IsDragging() && local.x == 0.f && local.y == 0.f && angles.SqrMagnitude() < 1e-10f && !card.IsRotate();
}

} // namespace

// --- construction ---

Deck::Deck(const DeckTemplate& deckTemplate)
    : _node(std::make_unique<Host::Node>(deckTemplate.Name)), _highlightNode(std::make_unique<Host::Node>("Highlight")),
      _faceDownCardSpacerY(deckTemplate.FaceDownCardSpacerY),
      _dimmedCompressCardSpacerY(deckTemplate.DimmedCompressCardSpacerY)
{
    if (!deckTemplate.FramePicture.empty()) {
        _frame = &_node->AddSprite();
        _frame->PictureId = deckTemplate.FramePicture;
        _frame->Size = deckTemplate.Size;
        _frame->SortingOrder = deckTemplate.FrameSortingOrder;
    }
    _highlightNode->SetParent(_node.get(), false);
    _highlight = &_highlightNode->AddSprite();
    _highlight->PictureId = deckTemplate.HighlightPicture;
    _highlight->Size = deckTemplate.HighlightSize;
    // One above the frame, so the highlight covers it; alpha 0 keeps it unseen until Highlight
    // fades it in.
    _highlight->SortingOrder = deckTemplate.FrameSortingOrder + 1;
    _highlight->SetAlpha(0.f);
    _collider = &_node->AddCollider();
    _collider->SetSize(deckTemplate.Size);
    _collider->SetPriority(0);
    _collider->SetReceiver(this);
}

Deck::~Deck()
{
    // Routines and sequences go first: the delayed updates and the win callbacks use this pile and
    // its cards, and must not run once it is gone.
    StopAllRoutines();
    _highlightSequence.Kill();
    for (Host::Sequence& sequence : _sequencesList)
        sequence.Kill();
    // The cards outlive their pile here (scene teardown); they must not point at it afterwards.
    for (Card* card : _cards) {
        // A card that already names another pile keeps that link.
        if (card->Deck() == this)
            card->SetDeck(nullptr);
    }
}

Vec3 Deck::Position() const
{
    return _node->Position();
}

const std::shared_ptr<Common::DeckModel>& Deck::DeckModel()
{
    // Type and index are read on the first call only; later calls return the same shared model.
    if (!_deckModel)
        _deckModel = std::make_shared<Common::DeckModel>(Type(), Index());
    return _deckModel;
}

// --- queries ---

bool Deck::HaveFaceDownCard() const
{
    return std::any_of(_cards.begin(), _cards.end(), [](const Card* card) { return card->IsFaceDown(); });
}

int Deck::GetCardIndex(const Card& card) const
{
    const auto found = std::find(_cards.begin(), _cards.end(), &card);
    return found == _cards.end() ? -1 : int(found - _cards.begin());
}

Card* Deck::GetCardAtIndex(int index) const
{
    assert(IsExistCardAtIndex(index) && "GetCardAtIndex: check IsExistCardAtIndex first");
    return _cards[size_t(index)];
}

bool Deck::IsOnFaceDownCard(const Card& card) const
{
    const int index = GetCardIndex(card);
    // index > 0 rules out two cases at once: the bottom card (0), which lies on nothing, and a
    // card that is not in this pile (-1).
    return index > 0 && _cards[size_t(index - 1)]->IsFaceDown();
}

std::vector<Card*> Deck::GetDragableCards() const
{
    std::vector<Card*> result;
    std::copy_if(_cards.begin(), _cards.end(), std::back_inserter(result),
                 [](const Card* card) { return card->IsDragable(); });
    return result;
}

Card* Deck::GetCard(CardRank rank, CardSuit suit) const
{
    const auto found = std::find_if(_cards.begin(), _cards.end(),
                                    [&](const Card* card) { return card->Rank() == rank && card->Suit() == suit; });
    return found == _cards.end() ? nullptr : *found;
}

bool Deck::Has(CardRank rank, CardColor color) const
{
    if (color == CardColor::Black)
        return Has(rank, CardSuit::Clubs) || Has(rank, CardSuit::Spades);
    return Has(rank, CardSuit::Hearts) || Has(rank, CardSuit::Diamonds);
}

std::vector<Common::CardModel> Deck::GetCardModelsList() const
{
    std::vector<Common::CardModel> models;
    models.reserve(_cards.size());
    for (Card* card : _cards)
        models.push_back(card->CardModel());
    return models;
}

// --- membership ---

void Deck::AddCard(Card& card)
{
    _cards.push_back(&card);
}

void Deck::InsertCard(int index, Card& card)
{
    // An index out of range is pulled to the nearest end: with 5 cards, -2 inserts at the bottom
    // and 9 on top. As with AddCard, only the list changes; neither the layout nor the card's own
    // link to a pile is touched.
    const int position = std::clamp(index, 0, CardsCount());
    _cards.insert(_cards.begin() + position, &card);
}

void Deck::RemoveCard(Card& card)
{
    const auto found = std::find(_cards.begin(), _cards.end(), &card);
    if (found == _cards.end())
        return;
    _cards.erase(found);
    // The pending update was for this pile's order; it no longer applies to the card.
    StopDelayedUpdate(card);
}

// --- transfers ---

void Deck::Draw(Deck& toDeck, int count)
{
    // Asking for more cards than the pile holds is allowed; the loop ends when it runs empty.
    for (int i = 0; i < count && HasCards(); ++i) {
        Card* card = TopCard();
        card->SetIsDimmed(false);
        card->SetDeckWithUpdate(&toDeck);
    }
}

void Deck::Draw(Deck& toDeck, int count, bool isFaceDown, bool fastRotate)
{
    for (int i = 0; i < count && HasCards(); ++i) {
        Card* card = TopCard();
        card->SetIsDimmed(false);
        // A card without a back view has nothing to turn to and keeps its side.
        if (card->BackView()) {
            if (fastRotate)
                card->SetSide(isFaceDown);
            else
                card->Rotate(isFaceDown);
        }
        card->SetDeckWithoutUpdate(&toDeck);
    }
    // One layout for the whole batch instead of one per card. While UpdatesDisabled is set even
    // this one does nothing, which lets GatherAllCards empty many piles and lay out the dealer
    // once at the end.
    toDeck.UpdateCards(false);
}

// Sends the run on top of the pile to the foundation, from the top card down to the first King,
// one sequence per card. Card k leaves after 0.35 + 0.1 * k seconds, so the King of a 13-card run
// (k = 12) leaves at 1.55. The King's sequence also ends the whole move: it lays out this pile and
// clears IsCardAnimated, on which the engine's routines wait. The run must therefore contain a
// King, or the flag is not cleared here. The foundation has to outlive the sequences, which hold a
// reference to it.
void Deck::DrawSpiderWinStackAnimate(Deck& foundation)
{
    const int count = CardsCount();
    for (int k = 0; count - 1 - k >= 0; ++k) {
        Card* card = _cards[size_t(count - 1 - k)];
        const bool isKing = card->Rank() == CardRank::King;
        Host::Sequence sequence = Host::Tweens::NewSequence(_node.get());
        sequence.AppendInterval(WinStackStartDelay + WinStackCardInterval * float(k))
            .AppendCallback([card, &foundation, k] {
                AudioPlayer::Instance().PlaySound(Constants::SoundNames::MoveFoundation, true);
                card->SetDeckWithUpdate(&foundation);
                // Each foundation gets its own band of orders, and later cards draw above earlier
                // ones: for index 2 and k = 3 the order is 3000 + 3 * SortingDistance.
                card->SetSortingOrder(foundation.Index() * 1000 + k * Solitaire::SortingDistance + 1000);
            })
            .AppendInterval(Animations::MoveDuration)
            .AppendCallback([this, isKing, sequence] {
                if (isKing) {
                    UpdateCards(false);
                    CardEngineFlags::IsCardAnimated = false;
                }
                ForgetSequence(sequence);
            });
        TrackSequence(sequence);
        if (isKing)
            break;
    }
}

void Deck::MakeAllCardsDragable(bool isDragable)
{
    for (Card* card : _cards)
        card->SetIsDragable(isDragable);
}

void Deck::KillAllsequences()
{
    std::vector<Host::Sequence> running;
    // The list is emptied before the kills because a callback run by one may call ForgetSequence,
    // which would otherwise erase from the vector being walked.
    running.swap(_sequencesList);
    for (Host::Sequence& sequence : running)
        sequence.Kill(true);
}

void Deck::TrackSequence(Host::Sequence sequence)
{
    _sequencesList.push_back(sequence);
}

void Deck::ForgetSequence(const Host::Sequence& sequence)
{
    const auto found = std::find(_sequencesList.begin(), _sequencesList.end(), sequence);
    if (found != _sequencesList.end())
        _sequencesList.erase(found);
}

void Deck::OrderWithIndexes(const std::vector<int32_t>& order, SuitCountMode suitCountMode)
{
    const size_t limit = std::min(order.size(), _cards.size());
    // Places 0 to k - 1 are final, so the search starts at k and a second copy of the same card
    // finds the next match, not the one already placed. The rotation keeps the other cards in
    // sequence: if C is wanted first, A B C becomes C A B. If no card matches, place k keeps the
    // card it has.
    for (size_t k = 0; k < limit; ++k) {
        const int32_t index = ChangeIndexWithSuitCount(suitCountMode, order[k]);
        const CardSuit suit = SuitOfIndex(index);
        const CardRank rank = RankOfIndex(index);
        const auto found = std::find_if(_cards.begin() + long(k), _cards.end(),
                                        [&](const Card* card) { return card->Suit() == suit && card->Rank() == rank; });
        if (found != _cards.end())
            std::rotate(_cards.begin() + long(k), found, found + 1);
    }
    UpdateCards(true);
}

// --- layout ---

void Deck::UpdateCards(bool instant)
{
    LayOutCards(instant, {});
}

// Finds the step for face-up cards that fits the column into _maxCardsSpace; steps are negative
// when the fan runs down. Take 3 face-down and 3 face-up cards with steps -0.1 and -0.3: the
// length is 0.3 + 2 * 0.3 = 0.9. Room for 0.8 leaves 0.5 for 2 steps, so -0.25. Room for 0.4 would
// leave only -0.05, shorter than the face-down step, so all 5 steps share the room evenly at
// -0.08.
float Deck::FittedCardSpacerY() const
{
    int faceDown = 0;
    for (const Card* card : _cards)
        faceDown += card->IsFaceDown() ? 1 : 0;
    const int count = CardsCount();
    const int faceUpSteps = count - faceDown - 1; // -1 for an empty pile
    const float fixedLength = _faceDownCardSpacerY * float(faceDown);

    if (_maxCardsSpace > std::fabs(fixedLength + _cardSpacerY * float(faceUpSteps)))
        return _cardSpacerY;
    if (faceUpSteps != 0) {
        // Face-down cards keep their short step; the face-up cards share the rest of the room.
        const float step = -(fixedLength + _maxCardsSpace) / float(faceUpSteps);
        if (step < _faceDownCardSpacerY)
            return step;
    }
    return count > 1 ? -_maxCardsSpace / float(count - 1) : _cardSpacerY;
}

// Like the fitted step, but dimmed cards also take a short step, which leaves more room for the
// movable ones. With 2 face-down cards at -0.1, 4 dimmed at -0.05 and 4 movable at -0.3 the length
// is 0.4 + 0.9 = 1.3; room for 1.0 leaves 0.6 for 3 steps, so -0.2.
float Deck::CompressedCardSpacerY() const
{
    int faceDown = 0, dimmed = 0, movable = 0;
    for (const Card* card : _cards) {
        if (card->IsFaceDown())
            ++faceDown;
        else if (card->IsDimmed())
            ++dimmed;
        else
            ++movable;
    }
    const float shortLength = _faceDownCardSpacerY * float(faceDown) + _dimmedCompressCardSpacerY * float(dimmed);
    if (_maxCardsSpace > std::fabs(shortLength + _cardSpacerY * float(movable - 1)))
        return _cardSpacerY;
    // With at most one movable card there is nothing to share: every step then takes the short step of
    // the card it follows, which the nominal (longer) step yields in the per-card choice.
    if (movable <= 1)
        return _cardSpacerY;
    const float step = -(shortLength + _maxCardsSpace) / float(movable - 1);
    // A share shorter than the face-down step still fans the movable cards apart, and shows them where the
    // normal fan buries them among the dimmed ones. Only when the short steps alone fill the room would it
    // stack the movable cards or fan them upward; compressing cannot help such a column, so it keeps its
    // normal fan.
    if (step < -StackedCardSpacerY)
        return step;
    return FittedCardSpacerY();
}

void Deck::LayOutCards(bool instant, const LayoutOptions& options)
{
    // Returns before the pending updates are stopped, so a blocked call changes nothing and is not
    // made up later: whoever clears the flag must ask for a layout if one is needed.
    if (UpdatesDisabled)
        return;
    // Updates left from the last layout would write drawing orders for places the cards may no
    // longer have.
    StopDelayedUpdates();

    const int count = CardsCount();
    const bool compressed = options.allowCompressed && _isCompressed;
    float stepX = _cardSpacerX;
    _localCardSpacerY = _cardSpacerY;
    if (_maxCardsSpace > 0) {
        _localCardSpacerY = compressed ? CompressedCardSpacerY() : FittedCardSpacerY();
        // The sideways step shrinks as the pile grows: room 2 and spacer 0.5 give 0.25 with 4
        // cards and 0.125 with 8. The test keeps an empty pile from dividing by zero.
        stepX = count > 0 ? _maxCardsSpace * _cardSpacerX / float(count) : 0.f;
    }

    const bool animationsOn = !CardEngineFlags::AnimationDisabled;
    float duration = (instant || !animationsOn) ? Animations::MinimumDuration : Animations::MoveDuration;
    if (Type() == DeckType::Dealer)
        duration /= options.dealerDurationCoeff;

    bool anyMoving = false;
    for (int i = 0; i < count; ++i) {
        Card& card = *_cards[size_t(i)];
        // The cards form a chain, each one a child of the card below, so a target is a step from
        // that card and not from the pile. Moving one card carries all those above it.
        Host::Node* parent = i == 0 ? _node.get() : &_cards[size_t(i - 1)]->GetNode();
        if (card.GetNode().Parent() != parent)
            card.GetNode().SetParent(parent, true);

        Vec3 target{0, 0, -CardDepthStep};
        if (i > 0) {
            const Card& below = *_cards[size_t(i - 1)];
            float stepY = _localCardSpacerY;
            if (compressed) {
                // The card below decides the step. Steps are negative, so max picks the shorter:
                // -0.2 against a dimmed step of -0.05 gives -0.05, while a fitted step already
                // shorter than the special one is kept.
                if (below.IsFaceDown())
                    stepY = std::max(_localCardSpacerY, _faceDownCardSpacerY);
                else if (below.IsDimmed())
                    stepY = std::max(_localCardSpacerY, _dimmedCompressCardSpacerY);
            } else if (Type() == DeckType::Tableau && below.IsFaceDown()) {
                stepY = std::max(_localCardSpacerY, _faceDownCardSpacerY);
            }
            target = {stepX, stepY, -float(i + 1) * CardDepthStep};
        }

        const Vec3 current = card.GetNode().LocalPosition();
        const float dx = current.x - target.x, dy = current.y - target.y;
        // MinMovingDist is compared with the squared distance. Smaller offsets are set at once, so
        // a card already in place does not count as moving.
        if (animationsOn && dx * dx + dy * dy > Animations::MinMovingDist) {
            card.SetIsVisible(true);
            card.MoveLocal(target, duration);
            anyMoving = true;
        } else {
            card.SetLocalPositionAtOnce(target);
        }
        // A card is touchable only once the cards below it have stopped moving.
        card.SetIsInteractable(!options.disableTouchUntilSettled && !anyMoving);

        const int sortOrder = options.sortingOrder ? options.sortingOrder(i) : i * Solitaire::SortingDistance;
        // With animations on, even an instant layout goes through the delay, with the minimum
        // duration; callers cannot count on the new orders when this returns. With animations off
        // they are written here.
        if (!animationsOn)
            FinishCardUpdate(card, sortOrder);
        else
            _delayedUpdates.push_back({&card, StartRoutine(Delay(card, sortOrder, duration))});
    }
    CheckShowUpper();
    Host::Scene::MarkDirty();
}

Host::Routine Deck::Delay(Card& card, int sortOrder, float seconds)
{
    co_await Host::WaitSeconds(seconds);
    FinishCardUpdate(card, sortOrder);
}

void Deck::FinishCardUpdate(Card& card, int sortOrder)
{
    card.SetIsInteractable(true);
    card.SetSortingOrder(sortOrder);
    // In a stacked pile only CheckShowUpper decides what is drawn.
    if (_cardSpacerY != 0)
        card.SetIsVisible(true);
}

void Deck::StopDelayedUpdates()
{
    // Stopping has to come before the clear, since the handles are the pile's only means to reach
    // these routines.
    for (DelayedUpdate& update : _delayedUpdates)
        update.routine.Stop();
    _delayedUpdates.clear();
}

void Deck::StopDelayedUpdate(const Card& card)
{
    std::erase_if(_delayedUpdates, [&](DelayedUpdate& update) {
        if (update.card != &card)
            return false;
        update.routine.Stop();
        return true;
    });
}

void Deck::Compress()
{
    // Tells whether the last layout had to shorten the normal step, as -0.3 < -0.2 does. A column
    // that fits is not compressed, but a compressed one can always be switched back.
    const bool squeezed = _cardSpacerY < _localCardSpacerY;
    if (_isCompressed || squeezed) {
        _isCompressed = !_isCompressed;
        UpdateCards(false);
    } else {
        _isCompressed = false;
    }
}

void Deck::CheckShowUpper()
{
    if (_cardSpacerY != 0) {
        for (Card* card : _cards)
            card->SetIsVisible(true);
        return;
    }
    // Walks from the top down: cards stay visible up to and including the first settled one, and
    // the rest are hidden. A card still in flight covers nothing, so the pile beneath it does not
    // vanish early.
    bool covered = false;
    for (auto it = _cards.rbegin(); it != _cards.rend(); ++it) {
        Card& card = **it;
        card.SetIsVisible(!covered);
        if (!covered && IsSettled(card))
            covered = true;
    }
}

void Deck::Highlight(float durationSeconds)
{
    // The running highlight is finished first, so two sequences do not drive the same alpha. The
    // duration is split evenly: 0.9 seconds make 0.3 each to fade in, hold and fade out.
    CompleteHighlight();
    const float third = durationSeconds / 3.f;
    Host::Sequence sequence = Host::Tweens::NewSequence(_highlightNode.get());
    sequence.Append(Host::Tweens::Fade(*_highlight, 1.f, third))
        .AppendInterval(third)
        .Append(Host::Tweens::Fade(*_highlight, 0.f, third));
    _highlightSequence = sequence;
}

void Deck::CompleteHighlight()
{
    if (_highlightSequence.IsActive())
        _highlightSequence.Complete();
    _highlightSequence = {};
}

void Deck::CardsMoveToDeck(CardSuit suit)
{
    // A foundation adds the suit effect to its sound; the other piles play the plain move sound.
    if (Type() == DeckType::Foundation) {
        PlayEffect(suit, Animations::SuitEffectDelay);
        AudioPlayer::Instance().PlaySound(Constants::SoundNames::MoveFoundation,
                                          CardEngineFlags::IsAutocompleteRunning);
    } else {
        AudioPlayer::Instance().PlaySound(Constants::SoundNames::CardMove);
    }
}

void Deck::PlayEffect(CardSuit suit, float delaySeconds)
{
    if (_suitEffect)
        _suitEffect->Play(suit, delaySeconds);
}

std::string Deck::ToString() const
{
    std::string text = "[\n";
    for (const Card* card : _cards)
        text += card->ToString() + "\n";
    text += "]\n";
    return text;
}

// --- touch on the pile itself ---

void Deck::OnTouchDown(Vec3)
{
    if (!CardEngineFlags::IsAutocompleteRunning)
        _isTouchDown = true;
}

void Deck::OnTouchDrag(Vec3, Vec3, std::function<void()>) {}

void Deck::OnTouchUp(Vec3)
{
    // A release counts as a click only after a press this pile accepted, so a press ignored during
    // autocomplete gives no click later.
    if (!_isTouchDown)
        return;
    // Cleared before the handler runs, so one press yields at most one click.
    _isTouchDown = false;
    if (_deckClick)
        _deckClick->OnDeckClick(*this);
}

} // namespace Tindra::Common
