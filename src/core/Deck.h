#pragma once
// Deck: one pile on the table (the dealer pile, a tableau column, a foundation cell, a stock pile).
//
// Sections: construction · identity · queries · membership · transfers · layout and look · touch.
//
// The pile owns the order of its cards (index 0 is the bottom card) and lays them out after every change:
// card 0 hangs under the pile's node and every later card under the card below it, so each card's local
// position is its step from the previous card. It decides each card's drawing order, visibility and touch,
// and runs the transfer animations that belong to a pile. It never judges whether a card may be put on it.
#include "core/ITouchInput.h"
#include "common/model/CardEnums.h"
#include "common/model/DeckModel.h"
#include "host/Math.h"
#include "host/Routine.h"
#include "host/Tween.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tindra::Host {
class Node;
class Sprite;
class BoxCollider;
} // namespace Tindra::Host

namespace Tindra::Common {

class Card;
class CardModel;
class Deck;
class ISuitEffect;

// Receiver of taps on the pile itself (not on its cards). The engine sets itself on the dealer pile.
class IDeckClick
{
  public:
    virtual ~IDeckClick() = default;
    virtual void OnDeckClick(Deck& deck) = 0;
};

// Designer values of a pile template.
struct DeckTemplate
{
    std::string Name;
    Host::Vec2 Size{1.0f, 1.4f}; // the frame and the touch area, world units
    std::string FramePicture;    // "pile/empty", "pile/foundation", "pile/stock"; empty: none
    std::string HighlightPicture = "ui/highlight";
    Host::Vec2 HighlightSize{1.12f, 1.52f};
    int FrameSortingOrder = -10;             // below every card of the pile
    float FaceDownCardSpacerY = -0.18f;      // step below a face-down card, when shorter than the normal one
    float DimmedCompressCardSpacerY = -0.2f; // step below a dimmed card in compressed layout
};

class Deck : public ITouchInput, public Host::RoutineOwner
{
  public:
    // While true, layout requests of every pile are ignored (batch changes lay out once at the end).
    static inline bool UpdatesDisabled = false;

    // --- construction ---
    explicit Deck(const DeckTemplate& deckTemplate = {});
    ~Deck() override; // forgets its cards (they keep living); stops its animations
    Deck(const Deck&) = delete;
    Deck& operator=(const Deck&) = delete;

    Host::Node& GetNode() const { return *_node; }
    Host::Sprite* Frame() const { return _frame; }
    Host::Sprite& HighlightSprite() const { return *_highlight; }
    Host::BoxCollider& Collider() const { return *_collider; }
    Host::Vec3 Position() const; // world

    // --- identity ---
    virtual DeckType Type() const { return _type; }
    virtual void SetType(DeckType type) { _type = type; }
    int Index() const { return _index; }
    void SetIndex(int index) { _index = index; }
    // This pile's model, made from Type and Index on first use and then always the same object, so that
    // moves built from live piles compare by identity.
    const std::shared_ptr<Common::DeckModel>& DeckModel();

    IDeckClick* DeckClick() const { return _deckClick; }
    void SetDeckClick(IDeckClick* deckClick) { _deckClick = deckClick; }
    ISuitEffect* SuitEffect() const { return _suitEffect; }
    void SetSuitEffect(ISuitEffect* suitEffect) { _suitEffect = suitEffect; }

    // Layout parameters (world units; steps are negative: downward).
    float CardSpacerX() const { return _cardSpacerX; }
    void SetCardSpacerX(float value) { _cardSpacerX = value; }
    float CardSpacerY() const { return _cardSpacerY; }
    void SetCardSpacerY(float value) { _cardSpacerY = value; }
    float LocalCardSpacerY() const { return _localCardSpacerY; } // the step the last layout used
    float MaxCardsSpace() const { return _maxCardsSpace; }       // room of the fan; <= 0 switches fitting off
    void SetMaxCardsSpace(float value) { _maxCardsSpace = value; }
    float FaceDownCardSpacerY() const { return _faceDownCardSpacerY; }
    float DimmedCompressCardSpacerY() const { return _dimmedCompressCardSpacerY; }
    bool IsCompressed() const { return _isCompressed; }
    int ActiveCardsCount() const { return _activeCardsCount; } // length of the movable run on top
    void SetActiveCardsCount(int count) { _activeCardsCount = count; }

    // --- queries ---
    Card* TopCard() const { return _cards.empty() ? nullptr : _cards.back(); }
    Card* BottomCard() const { return _cards.empty() ? nullptr : _cards.front(); }
    bool HasCards() const { return !_cards.empty(); }
    int CardsCount() const { return int(_cards.size()); }
    const std::vector<Card*>& Cards() const { return _cards; }
    bool HaveFaceDownCard() const;
    int GetCardIndex(const Card& card) const; // -1 when absent
    Card* GetCardAtIndex(int index) const;    // the position must exist
    bool IsExistCardAtIndex(int index) const { return index >= 0 && index < CardsCount(); }
    // The card is not the bottom card and the card just below it is face down.
    bool IsOnFaceDownCard(const Card& card) const;
    virtual std::vector<Card*> GetDragableCards() const;
    Card* GetCard(CardRank rank, CardSuit suit) const; // the first match from the bottom
    bool Has(CardRank rank, CardSuit suit) const { return GetCard(rank, suit) != nullptr; }
    bool Has(CardRank rank, CardColor color) const;
    std::vector<Common::CardModel> GetCardModelsList() const;

    // --- membership (list only: the card's pile setters call these and keep the card's link) ---
    void AddCard(Card& card);
    void InsertCard(int index, Card& card);
    void RemoveCard(Card& card);

    // --- transfers ---
    // `count` times: the top card is undimmed and set to `toDeck`, which lays itself out at each arrival.
    void Draw(Deck& toDeck, int count);
    // `count` times: the top card is undimmed, turned to `isFaceDown` (at once when fastRotate) and moved
    // without layout; `toDeck` is laid out once at the end.
    void Draw(Deck& toDeck, int count, bool isFaceDown, bool fastRotate);
    // Flies the completed run on top of this column to `foundation`, Ace first, one card every 0.1 s from
    // 0.35 s on; clears CardEngineFlags::IsCardAnimated 0.25 s after the King left (the caller set it).
    void DrawSpiderWinStackAnimate(Deck& foundation);
    void MakeAllCardsDragable(bool isDragable);
    void KillAllsequences(); // completes every running transfer animation of this pile
    int RunningSequencesCount() const { return int(_sequencesList.size()); }
    // Rearranges the cards into a deal order (after the suit-count mapping) and lays out at once. Cards
    // with the same suit and rank keep their relative order.
    void OrderWithIndexes(const std::vector<int32_t>& order, SuitCountMode suitCountMode);

    // --- layout and look ---
    // Lays all cards out; ignored while UpdatesDisabled. `instant` uses the minimum duration.
    virtual void UpdateCards(bool instant);
    // Toggles compressed layout on a squeezed column (or back off); otherwise makes sure it is off.
    void Compress();
    // In a stacked pile (no vertical step) draws only the cards down to the first settled one.
    virtual void CheckShowUpper();
    // Fades the highlight frame in, holds and out, a third of the duration each.
    void Highlight(float durationSeconds);
    void CompleteHighlight();
    bool IsHighlighting() const { return _highlightSequence.IsActive(); }
    // Arrival cue of a move to this pile: a foundation plays its suit effect and "MoveFoundation", any
    // other pile "CardMove".
    void CardsMoveToDeck(CardSuit suit);
    void PlayEffect(CardSuit suit, float delaySeconds);
    virtual std::string ToString() const;

    // --- touch on the pile itself ---
    void OnTouchDown(Host::Vec3 position) override;
    void OnTouchDrag(Host::Vec3 position, Host::Vec3 offset, std::function<void()> onDragOverBoard) override;
    void OnTouchUp(Host::Vec3 position) override;

  protected:
    // How a layout treats its cards; the Spider stock and foundation piles differ from a column.
    struct LayoutOptions
    {
        bool allowCompressed = true;           // the compressed step may apply
        bool disableTouchUntilSettled = false; // every card's touch waits for the delayed update
        std::function<int(int)> sortingOrder;  // drawing order of card i; null = i × SortingDistance
        float dealerDurationCoeff = 1.5f;      // a Dealer pile's layout runs this much faster
    };
    void LayOutCards(bool instant, const LayoutOptions& options);
    // The delayed update of one card: after `seconds` of game time, touch on, drawing order, visibility.
    virtual Host::Routine Delay(Card& card, int sortOrder, float seconds);
    void FinishCardUpdate(Card& card, int sortOrder);
    float FittedCardSpacerY() const;
    float CompressedCardSpacerY() const;
    // Keeps a transfer sequence in the running list until it ends.
    void TrackSequence(Host::Sequence sequence);
    void ForgetSequence(const Host::Sequence& sequence);

  private:
    void StopDelayedUpdates();
    void StopDelayedUpdate(const Card& card);

    std::unique_ptr<Host::Node> _node;
    std::unique_ptr<Host::Node> _highlightNode;
    Host::Sprite* _frame = nullptr;
    Host::Sprite* _highlight = nullptr;
    Host::BoxCollider* _collider = nullptr;
    Host::Sequence _highlightSequence;
    std::vector<Host::Sequence> _sequencesList;
    ISuitEffect* _suitEffect = nullptr;
    float _faceDownCardSpacerY = -0.18f;
    float _dimmedCompressCardSpacerY = -0.2f;
    bool _isCompressed = false;
    std::shared_ptr<Common::DeckModel> _deckModel;
    bool _isTouchDown = false;
    IDeckClick* _deckClick = nullptr;
    std::vector<Card*> _cards;
    DeckType _type = DeckType::Dealer;
    int _index = 0;
    int _activeCardsCount = 0;
    float _cardSpacerX = 0;
    float _cardSpacerY = 0;
    float _localCardSpacerY = 0;
    float _maxCardsSpace = 0;
    struct DelayedUpdate
    {
        const Card* card;
        Host::RoutineHandle routine;
    };
    std::vector<DelayedUpdate> _delayedUpdates;
};

} // namespace Tindra::Common
