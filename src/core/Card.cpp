/*
 * Carries out what layouts, the engine and touches ask of a card: pile links, drawing order,
 * slides, flips, shakes and drags. Slides, shakes and hint moves all write the position of the
 * card node, so starting one often means ending another first, while a flip turns only the basis.
 * A touch passes through OnTouchDown, OnTouchDrag and OnTouchUp; the last either offers the
 * dragged card to a pile or reports a tap. Tween callbacks capture the card itself, so the
 * destructor kills the tweens before anything else goes.
 */
#include "core/Card.h"

#include "settings/GameSettings.h"
#include "common/Constants.h"
#include "core/BackView.h"
#include "core/CardFace.h"
#include "core/Deck.h"
#include "core/EngineFlags.h"
#include "core/ICardBehaviour.h"
#include "host/Node.h"
#include "host/Scene.h"

#include <string>

namespace Tindra::Common {

using Host::Vec3;
using Solitaire = Constants::Solitaire;
using Animations = Constants::Animations;

namespace {

// Touches are ignored while the table animates on its own.
bool IsInputBlocked()
{
    return CardEngineFlags::IsAutocompleteRunning || CardEngineFlags::IsCardAnimated;
}

} // namespace

Card::Card(const CardTemplate& cardTemplate, CardSuit suit, CardRank rank, int cardId)
    : _rank(rank), _suit(suit), _cardId(cardId),
      _node(std::make_unique<Host::Node>(std::string(NameOf(suit)) + std::string(NameOf(rank)))),
      _basisNode(std::make_unique<Host::Node>("Basis")), _size(cardTemplate.Size)
{
    _basisNode->SetParent(_node.get(), false);
    _basis = &_basisNode->AddSprite();
    _basis->PictureId = cardTemplate.BasisPicture;
    _basis->Size = cardTemplate.Size;
    _collider = &_node->AddCollider();
    _collider->SetSize(cardTemplate.Size);
    _collider->SetPriority(cardTemplate.ColliderPriority);
    _collider->SetReceiver(this);
    // The stored order is already 0, but _sortingApplied is still false, so this call does reach
    // the sprite and the collider.
    SetSortingOrder(0);
}

Card::~Card()
{
    // A card destroyed within the end-of-drag grace period must not leave the table blocked for ever.
    if (_endDragRoutine.IsRunning())
        IsDragNow = false;
    StopAllRoutines();
    _localMove.Kill();
    _rotateSequence.Kill();
    _wrongMove.Kill();
    _simulateTweener.Kill();
    // Runs while the card's members are still alive, because the pile is handed a reference to
    // this card.
    LeaveDeck();
}

// --- construction and parts ---

void Card::SetFace(std::unique_ptr<CardFace> face)
{
    _face = std::move(face);
    // The new face has its own orders until the next SetSortingOrder; clearing the flag lets that
    // call through even when the order is unchanged. Which side is visible is not decided here but
    // in ShowSide.
    _sortingApplied = false;
    if (_face) {
        Host::Node& faceNode = _face->GetNode();
        faceNode.SetParent(_basisNode.get(), false);
        faceNode.SetLocalPosition({});
        faceNode.SetLocalEulerAngles({});
    }
    SetUpOverlay();
    Host::Scene::MarkDirty();
}

void Card::SetBackView(std::unique_ptr<Common::BackView> backView)
{
    _backView = std::move(backView);
    if (_backView) {
        Host::Node& backNode = _backView->GetNode();
        backNode.SetParent(_basisNode.get(), false);
        backNode.SetLocalPosition(_backView->TemplateLocalPosition());
        // Set directly, because SetSortingOrder would return early for an unchanged order and miss
        // the new back.
        _backView->SpriteRenderer().SortingOrder = _sortingOrder + Solitaire::BackSortingOrder;
    }
    Host::Scene::MarkDirty();
}

// --- identity ---


std::string Card::ToString() const
{
    return std::string(NameOf(_rank)) + " of " + std::string(NameOf(_suit));
}

// --- pile membership ---

int Card::IndexInDeck() const
{
    return _deck ? _deck->GetCardIndex(*this) : -1;
}

void Card::LeaveDeck()
{
    if (_deck)
        _deck->RemoveCard(*this);
}

// Only the joined pile is laid out; the pile the card came from is left to the caller.
void Card::SetDeckWithUpdate(Common::Deck* deck)
{
    if (deck == _deck)
        return;
    SetDeckWithoutUpdate(deck);
    if (deck)
        deck->UpdateCards(false);
}

void Card::SetDeckWithoutUpdate(Common::Deck* deck)
{
    if (deck == _deck)
        return;
    // Has to come before the new link is stored, since LeaveDeck removes the card from whatever
    // pile _deck names.
    LeaveDeck();
    _deck = deck;
    if (deck)
        deck->AddCard(*this);
}

void Card::SetDeckWithoutUpdate(Common::Deck* deck, int newPosition)
{
    if (deck == _deck)
        return;
    LeaveDeck();
    _deck = deck;
    if (deck)
        deck->InsertCard(newPosition, *this);
}

void Card::SetDeckInLastPos(Common::Deck* deck)
{
    LeaveDeck();
    _deck = deck;
    if (deck)
        deck->AddCard(*this);
}

void Card::SetDeck(Common::Deck* deck)
{
    _deck = deck;
    if (deck)
        deck->AddCard(*this);
}

// --- look ---

void Card::SetSortingOrder(int sortingOrder)
{
    if (_sortingApplied && sortingOrder == _sortingOrder)
        return;
    _sortingApplied = true;
    _sortingOrder = sortingOrder;
    _basis->SortingOrder = sortingOrder;
    _collider->SetSortingOrder(sortingOrder);
    if (_backView)
        _backView->SpriteRenderer().SortingOrder = sortingOrder + Solitaire::BackSortingOrder;
    if (_face)
        _face->SetSortingOrder(sortingOrder + Solitaire::FaceSortingOrder);
    Host::Scene::MarkDirty();
}

void Card::SetIsVisible(bool isVisible)
{
    if (_isVisible == isVisible)
        return;
    _isVisible = isVisible;
    // The basis carries the face and the back; the cards above hang under the card node and stay shown.
    _basisNode->SetActive(isVisible);
    Host::Scene::MarkDirty();
}

void Card::SetIsDimmed(bool isDimmed)
{
    if (_isDimmed == isDimmed)
        return;
    _isDimmed = isDimmed;
    SetUpOverlay();
}

void Card::SetIsCanMove(bool isCanMove)
{
    _isCanMove = isCanMove;
    SetIsDimmed(!isCanMove);
}

bool Card::IsInteractable() const
{
    return _interactable;
}

// A layout sets this for every card of the pile; the card's own copy spares reaching into the collider.
void Card::SetIsInteractable(bool isInteractable)
{
    if (_isInteractableWhileMove && isInteractable != _interactable) {
        _interactable = isInteractable;
        _collider->SetEnabled(isInteractable);
    }
}

// The value is both a lock and the new collider state. False disables touches and makes
// SetIsInteractable do nothing; true lifts the lock and enables the collider at once.
void Card::SetIsInteractableWhileMove(bool value)
{
    _isInteractableWhileMove = value;
    _interactable = value;
    _collider->SetEnabled(value);
}

// The highlighting setting is read at the time of the call, so a change of the setting shows only
// after this runs again.
void Card::SetUpOverlay()
{
    if (_face)
        _face->SetOverlayShown(_isDimmed && GameSettings::IsCardHighlightingOn());
    Host::Scene::MarkDirty();
}

// --- animations ---

void Card::MoveLocal(Vec3 localPosition, float durationSeconds)
{
    // The shake moves the same node as the slide, so it is ended first.
    CompleteWrongMove(false);
    if (_localMove.IsActive()) {
        // Layouts run after every change; a slide already heading there keeps its pace.
        if ((localPosition - _localPos).SqrMagnitude() < 1e-10f)
            return;
        _localMove.Kill();
    }
    _localPos = localPosition;
    _localMove =
        Host::Tweens::LocalMove(*_node, localPosition, durationSeconds).SetEase(Host::Ease::OutSine).OnComplete([this] {
            // Cleared before the pile is told, so IsMoving already answers false for this card
            // inside CheckShowUpper.
            _localMove = {};
            if (_deck)
                _deck->CheckShowUpper();
        });
}

void Card::SetLocalPositionAtOnce(Vec3 localPosition)
{
    // The slide is killed before the position is written; otherwise its next step would overwrite
    // it.
    _localMove.Kill();
    _localMove = {};
    _localPos = localPosition;
    _node->SetLocalPosition(localPosition);
}

void Card::ShowSide()
{
    if (_backView)
        _backView->GetNode().SetActive(_isFaceDown);
    if (_face)
        _face->GetNode().SetActive(!_isFaceDown);
    Host::Scene::MarkDirty();
}

void Card::SetSide(bool isFaceDown)
{
    _isFaceDown = isFaceDown;
    _rotateSequence.Kill();
    _rotateSequence = {};
    _isRotate = false;
    // A killed flip may have left the basis partly turned, so the angle is put back to zero.
    _basisNode->SetLocalEulerAngles({});
    ShowSide();
}

void Card::SetSide()
{
    ShowSide();
}

// Sets the flag as well as the picture: Rotate(false) does nothing unless the card counts as face
// down.
void Card::SetSideForAnim()
{
    _isFaceDown = true;
    ShowSide();
}

// The flag changes at the start, so the rules see the new side at once, while the picture changes
// halfway. The basis turns from 0 to 90 degrees, the sides are swapped while it is edge-on, and it
// turns back to 0, so the new side is not mirrored. A card without a face does not flip.
void Card::Rotate(bool isFaceDown, float speedCoeff, bool ignoreDisabled)
{
    if (!_face || _isFaceDown == isFaceDown)
        return;
    _isFaceDown = isFaceDown;
    if (CardEngineFlags::AnimationDisabled && !ignoreDisabled) {
        SetSide();
        return;
    }
    // A flip back before the last one ended starts from wherever the basis is turned now.
    _rotateSequence.Kill();
    _isRotate = true;
    // Each half takes half of the total: with a duration of 0.25 s and speedCoeff 2, that is
    // 0.0625 s.
    const float half = Animations::RotationDuration / (2.f * speedCoeff);
    Host::Sequence sequence = Host::Tweens::NewSequence(_node.get());
    sequence.Append(Host::Tweens::LocalRotate(*_basisNode, {0, 90, 0}, half))
        .AppendCallback([this] { SetSide(); })
        .Append(Host::Tweens::LocalRotate(*_basisNode, {0, 0, 0}, half))
        .AppendCallback([this] { _isRotate = false; });
    _rotateSequence = sequence;
}

void Card::WrongMove(bool ignoreDisabledAnimation)
{
    CompleteWrongMove(true);
    if (CardEngineFlags::AnimationDisabled && !ignoreDisabledAnimation)
        return;
    _saveSortOrder = _sortingOrder;
    _wrongMove =
        Host::Tweens::PunchPosition(*_node, Constants::Vector3Consts::WrongMove, Animations::WrongMoveDuration, 10, 1.f)
            .OnComplete([this] { _wrongMove = {}; });
}

// Ends a running shake and restores the drawing order saved when it began; without a shake it does
// nothing, so callers need not check.
void Card::CompleteWrongMove(bool isComplete)
{
    if (!_wrongMove.IsActive())
        return;
    Host::Tween shake = _wrongMove;
    // The member is emptied before the kill, so the shake no longer counts as running if a
    // callback asks during it.
    _wrongMove = {};
    shake.Kill(isComplete);
    SetSortingOrder(_saveSortOrder);
}

int Card::SimulateMovement(Vec3 position, float durationSeconds)
{
    // An earlier hint slide and any shake are ended before the position is read; otherwise a point
    // in the middle of a movement would be taken as the place to return to.
    if (_simulateTweener.IsActive())
        CompleteSimulateMovement();
    CompleteWrongMove(true);

    const Vec3 startPosition = _node->Position();
    // Order and index are copied into the callback because the card's own order is raised just
    // below.
    const int startOrder = _sortingOrder;
    const int index = IndexInDeck();

    SetSortingOrder(Solitaire::MaxSortingOrder);
    if (_deck && index >= 0) {
        for (int k = index + 1; k < _deck->CardsCount(); ++k)
            _deck->GetCardAtIndex(k)->SetSortingOrder(Solitaire::MaxSortingOrder + Solitaire::SortingDistance * k -
                                                      index);
    }

    _simulateTweener = Host::Tweens::Move(*_node, position, durationSeconds)
                           .SetEase(Host::Ease::OutCubic)
                           .OnComplete([this, startPosition, startOrder, index] {
                               _simulateTweener = {};
                               SetSortingOrder(startOrder);
                               // The cards above get their orders back counted from this card:
                               // with index 3, the card at 5 gets startOrder + 2 ×
                               // SortingDistance.
                               if (_deck && index >= 0) {
                                   for (int k = index + 1; k < _deck->CardsCount(); ++k)
                                       _deck->GetCardAtIndex(k)->SetSortingOrder(
                                           startOrder + Solitaire::SortingDistance * (k - index));
                               }
                               // Only the way out is animated; the return is a single jump.
                               _node->SetPosition(startPosition);
                           });
    // In a pile of 7 with this card at index 4, the answer is 3: the cards at 4, 5 and 6. A card
    // without a pile counts as 1.
    return (_deck && index >= 0) ? _deck->CardsCount() - index : 1;
}

void Card::CompleteSimulateMovement()
{
    if (_simulateTweener.IsActive())
        _simulateTweener.Complete();
    _simulateTweener = {};
}

// --- touch ---

void Card::OnTouchDown(Vec3 position)
{
    if (IsInputBlocked())
        return;
    CompleteWrongMove(true);
    // Remembered from the start of the touch, so OnTouchUp reports what the card was then, even if
    // its dragable state changes meanwhile.
    _isTouchOnNotDragable = !_isDragable;
    if (_isDragable && _cardBehaviour)
        _cardBehaviour->UpdateDragContainerPosition(*this, position, false);
}

// Needs a card behaviour, which OnTouchDrag has checked. The card moves to the drag container and
// is raised above the table.
void Card::BeginDrag()
{
    _isDragging = true;
    IsDragNow = true;
    SetSortingOrder(Solitaire::MaxSortingOrder);
    // A layout slide still running would keep writing positions relative to the old parent.
    _localMove.Kill();
    _localMove = {};
    // Keeps the world position, so the card does not jump when its parent changes; only the local
    // depth is then set to 0.
    _node->SetParent(&_cardBehaviour->DragContainer(), true);
    const Vec3 local = _node->LocalPosition();
    _node->SetLocalPosition({local.x, local.y, 0});
    SetIsInteractable(false);
    if (!_deck)
        return;
    // The orders grow with the pile index, so the cards of the run keep overlapping in the same
    // sequence.
    for (int k = IndexInDeck() + 1; k < _deck->CardsCount(); ++k)
        _deck->GetCardAtIndex(k)->SetSortingOrder(Solitaire::MaxSortingOrder + Solitaire::SortingDistance * k);
    _deck->CheckShowUpper();
}

void Card::OnTouchDrag(Vec3 position, Vec3 offset, std::function<void()> onDragOverBoard)
{
    if (IsInputBlocked() || !_isDragable || !_cardBehaviour)
        return;
    const float deadDistance = Solitaire::DragDeadDistance;
    // Compares squares, which avoids a square root. Until the finger passes the dead distance, the
    // touch still counts as a tap.
    if (offset.XY().SqrMagnitude() <= deadDistance * deadDistance)
        return;
    if (!_isDragging) {
        // The container stays where the touch began on this step, so the run does not jump.
        BeginDrag();
        return;
    }
    SetSortingOrder(Solitaire::MaxSortingOrder);
    _cardBehaviour->UpdateDragContainerPosition(*this, position, true);
    // The position is the card's centre, so half the scaled height is added. With height 1.4 and
    // scale 1, the callback fires once the centre is higher than YStartPoint - 0.4.
    const float topEdge = _node->Position().y + 0.5f * _size.y * _basisNode->LossyScale().y;
    if (topEdge - 0.3f > _cardBehaviour->YStartPoint() && onDragOverBoard)
        onDragOverBoard();
}

// Keeps IsDragNow set for the length of a move after the drop. With animations off there is no
// wait.
Host::Routine Card::EndDragRoutine()
{
    if (!CardEngineFlags::AnimationDisabled)
        co_await Host::WaitSeconds(Animations::MoveDuration);
    IsDragNow = false;
}

void Card::OnTouchUp(Vec3)
{
    if (IsInputBlocked() || !_cardBehaviour)
        return;
    if (_isDragging) {
        _isDragging = false;
        SetIsInteractable(true);
        Common::Deck* target = _cardBehaviour->FindClosestDeck(*this, _deck, IndexInDeck());
        // A routine left from an earlier drop would clear IsDragNow too soon for this one.
        StopRoutine(_endDragRoutine);
        _endDragRoutine = StartRoutine(EndDragRoutine());
        if (target && _cardBehaviour->CardDrag(*this, target))
            return;
        // No pile took the card, so its own pile is laid out again: BeginDrag had moved the node
        // to the drag container.
        if (_deck)
            _deck->UpdateCards(false);
        return;
    }
    if (!IsFrozen) {
        _cardBehaviour->OnDragEnd(*this);
        _cardBehaviour->OnClick(*this);
    }
    // A card that was not dragable at touch down gets this call in addition to OnClick, and only
    // while it lies in a pile. A frozen card skips OnClick but still gets here.
    if (_isTouchOnNotDragable && _deck) {
        _isTouchOnNotDragable = false;
        _cardBehaviour->OnClickAtNotDragable(*this);
    }
}

} // namespace Tindra::Common
