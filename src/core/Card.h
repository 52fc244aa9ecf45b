#pragma once
// Card: the on-table object of one of the 104 cards.
//
// Sections: construction and parts · identity · pile membership · look · animations · touch.
//
// Scene structure: the card node (touch area, moved by pile layouts; the card above in a pile hangs under
// it) carries the basis node (outline sprite; the flip turns it), which carries the face and the back. So a
// flip turns only this card, while a slide or a drag carries every card above with it.
// The card distinguishes a tap from a drag and carries the dragged run; every rule is the engine's
// (ICardBehaviour).
#include "core/ITouchInput.h"
#include "common/model/CardEnums.h"
#include "common/model/CardIndex.h"
#include "common/model/CardModel.h"
#include "host/Math.h"
#include "host/Routine.h"
#include "host/Tween.h"

#include <memory>
#include <string>

namespace Tindra::Host {
class Node;
class Sprite;
class BoxCollider;
} // namespace Tindra::Host

namespace Tindra::Common {

class BackView;
class CardFace;
class Deck;
class ICardBehaviour;

// Designer values of the card template.
struct CardTemplate
{
    Host::Vec2 Size{1.0f, 1.4f};               // the basis outline and the touch area, world units
    std::string BasisPicture = "card/basis/0"; // "card/basis/<style>"
    int ColliderPriority = 1;                  // above any pile's collider
};

class Card final : public ITouchInput, public Host::RoutineOwner
{
  public:
    static constexpr int TotalRanksCount = Common::TotalRanksCount;
    static constexpr int TotalSuitsCount = Common::TotalSuitsCount;
    // A card is being dragged, or was dropped less than 0.25 s ago; blocks hints and undo.
    static inline bool IsDragNow = false;

    // --- construction and parts ---
    Card(const CardTemplate& cardTemplate, CardSuit suit, CardRank rank, int cardId);
    ~Card() override; // leaves its pile; the cards hanging under it keep their world positions
    Card(const Card&) = delete;
    Card& operator=(const Card&) = delete;

    Host::Node& GetNode() const { return *_node; }
    Host::Node& BasisNode() const { return *_basisNode; }
    Host::Sprite& Basis() const { return *_basis; }
    Host::BoxCollider& Collider() const { return *_collider; }
    Host::Vec2 Size() const { return _size; }

    CardFace* Face() const { return _face.get(); }
    // Replaces (destroys) the old face; the new one hangs under the basis at local 0 without rotation.
    void SetFace(std::unique_ptr<CardFace> face);
    Common::BackView* BackView() const { return _backView.get(); }
    // The back keeps the local position it was given (the template's); it hangs under the basis.
    void SetBackView(std::unique_ptr<Common::BackView> backView);

    ICardBehaviour* CardBehaviour() const { return _cardBehaviour; }
    void SetCardBehaviour(ICardBehaviour* cardBehaviour) { _cardBehaviour = cardBehaviour; }

    // --- identity ---
    CardSuit Suit() const { return _suit; }
    CardRank Rank() const { return _rank; }
    CardRank Number() const { return _rank; }
    CardColor Color() const { return ColorOfSuit(_suit); }
    int Index() const { return int(_rank) + int(_suit) * TotalRanksCount; }
    int CardId() const { return _cardId; }
    void SetCardId(int cardId) { _cardId = cardId; }
    // The cached record; suit, rank and id are copied once, the face-down flag is refreshed on every read.
    Common::CardModel CardModel() const { return Common::CardModel(*this); }
    std::string ToString() const; // "Ace of Spades"

    // --- pile membership (the pile keeps the order; these keep the card's link and the pile's list) ---
    Common::Deck* Deck() const { return _deck; }
    int IndexInDeck() const; // position in its pile, 0 = bottom; -1 without a pile
    // Leaves the old pile, joins `deck` on top and lays `deck` out; nothing when it already lies there.
    void SetDeckWithUpdate(Common::Deck* deck);
    void SetDeckWithoutUpdate(Common::Deck* deck);
    // Joins `deck` at `newPosition`, without layout; nothing when it already lies there.
    void SetDeckWithoutUpdate(Common::Deck* deck, int newPosition);
    // Leaves the current pile (even when it is `deck`) and joins `deck` on top, without layout.
    void SetDeckInLastPos(Common::Deck* deck);
    // Sets the link and joins `deck` on top without leaving the old pile: the win animations take a card off
    // its pile's list themselves (Deck::RemoveCard) and then detach it with null.
    void SetDeck(Common::Deck* deck);

    // --- look ---
    int SortingOrder() const { return _sortingOrder; }
    // Basis S, back S + 1, face S + 4 (its views, overlay and backgrounds follow the face's offsets).
    void SetSortingOrder(int sortingOrder);
    bool IsVisible() const { return _isVisible; }
    void SetIsVisible(bool isVisible);
    bool IsDimmed() const { return _isDimmed; }
    void SetIsDimmed(bool isDimmed);
    bool IsDragable() const { return _isDragable; }
    void SetIsDragable(bool isDragable) { _isDragable = isDragable; }
    bool IsCanMove() const { return _isCanMove; }
    void SetIsCanMove(bool isCanMove); // also dims the card when it cannot move
    bool IsFaceDown() const { return _isFaceDown; }
    bool IsRotate() const { return _isRotate; }
    bool IsDragging() const { return _isDragging; }
    bool IsMoving() const { return _localMove.IsActive(); } // a layout slide runs
    bool IsInteractable() const;
    // Ignored while IsInteractableWhileMove is off, so layouts cannot re-enable a card held by an animation.
    void SetIsInteractable(bool isInteractable);
    bool IsInteractableWhileMove() const { return _isInteractableWhileMove; }
    void SetIsInteractableWhileMove(bool value);
    // Shows the dimming overlay exactly when card highlighting is on and the card is dimmed.
    void SetUpOverlay();

    bool IsFrozen = false;      // a frozen card reports no taps; Spider never freezes one
    bool IsOuterMoving = false; // moved by another animation; Spider never sets it

    // --- animations ---
    // The layout slide to a local position (out-sine); a slide to the same target keeps running.
    void MoveLocal(Host::Vec3 localPosition, float durationSeconds);
    // Places the card at once, ending a slide that was going elsewhere.
    void SetLocalPositionAtOnce(Host::Vec3 localPosition);
    Host::Vec3 LocalMoveTarget() const { return _localPos; }
    void SetSide(bool isFaceDown); // at once, ending a flip
    void SetSide();                // shows the side the card is on
    void SetSideForAnim();         // face down, back shown, for an animation that turns it later
    // The half-turn flip over 0.25 / speedCoeff seconds; at once while animations are off unless ignoreDisabled.
    void Rotate(bool isFaceDown, float speedCoeff = 1.f, bool ignoreDisabled = false);
    void WrongMove(bool ignoreDisabledAnimation = false);
    void CompleteWrongMove(bool isComplete);
    bool IsWrongMoving() const { return _wrongMove.IsActive(); }
    // The hint slide to a world position and back; returns how many cards move (this one and those above).
    int SimulateMovement(Host::Vec3 position, float durationSeconds);
    void CompleteSimulateMovement();
    bool IsSimulating() const { return _simulateTweener.IsActive(); }

    // --- touch (world positions) ---
    void OnTouchDown(Host::Vec3 position) override;
    void OnTouchDrag(Host::Vec3 position, Host::Vec3 offset, std::function<void()> onDragOverBoard) override;
    void OnTouchUp(Host::Vec3 position) override;

  private:
    void LeaveDeck();
    void ShowSide();
    void SetCollidersEnabled(bool enabled);
    void BeginDrag();
    Host::Routine EndDragRoutine();

    // What the rules, the layouts and the saved game read of every card on every move, kept together at
    // the front: a save or a rules pass over the 104 cards then touches one cache line per card.
    CardRank _rank;
    CardSuit _suit;
    int _cardId = 0;
    bool _isFaceDown = false;
    bool _isDragable = true;
    bool _isDimmed = false;
    bool _isVisible = true;
    int _sortingOrder = 0;
    // Whether every part shows _sortingOrder: a layout sets each card's order again, and reaching into
    // every sprite of a card that keeps its place was half of a layout's cost. A new face is built with
    // its own orders, so it clears this.
    bool _sortingApplied = false;
    bool _isDragging = false;
    bool _isInteractableWhileMove = true;
    bool _interactable = true; // what the collider's enabled flag is; only this card changes it
    Common::Deck* _deck = nullptr;
    std::unique_ptr<Host::Node> _node;
    Host::BoxCollider* _collider = nullptr;

    std::unique_ptr<Host::Node> _basisNode;
    Host::Sprite* _basis = nullptr;
    Host::Vec2 _size;
    std::unique_ptr<CardFace> _face;
    Host::Tween _localMove;
    Host::Vec3 _localPos{};
    bool _isRotate = false;
    Host::Sequence _rotateSequence;
    bool _isCanMove = true;
    Host::Tween _simulateTweener;
    bool _isTouchOnNotDragable = false;
    Host::Tween _wrongMove;
    int _saveSortOrder = 0;
    std::unique_ptr<Common::BackView> _backView;
    ICardBehaviour* _cardBehaviour = nullptr;
    Host::RoutineHandle _endDragRoutine;
};

} // namespace Tindra::Common
