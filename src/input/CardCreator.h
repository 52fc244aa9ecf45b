#pragma once
// CardCreator: the card factory. Makes the card objects of a deal from a deal order, owns them until the
// next CreateCards, finds them by id, and restyles faces and backs when the settings change.
//
// A face style (CardDeck) is 13 face templates, one per rank, plus the style's pictures (CardSprites) and
// the basis outline that goes with them. The face style is chosen by GameSettings::CardFace and the back
// picture by GameSettings::CardBack, both read at the moment of use. Main thread only.
#include "core/Card.h"
#include "core/CardSprites.h"
#include "core/CardView.h"
#include "core/TableServices.h"
#include "host/Math.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Tindra::Common {

class CardFace;
class Deck;

enum class CardViewKind
{
    Face, // the face picture of the suit and rank
    Rank, // the rank glyph, red or black by suit
    Suit  // the suit symbol
};

struct CardFacePartTemplate
{
    CardViewKind kind = CardViewKind::Face;
    CardViewTemplate view;
};

// The recipe of one face: its parts and optional background sprites (empty picture = none).
struct CardFaceTemplate
{
    std::vector<CardFacePartTemplate> parts;
    std::string background;
    Host::Vec2 backgroundSize{};
    std::string subBackground;
    Host::Vec2 subBackgroundSize{};
};

// One face style.
struct CardDeck
{
    std::array<CardFaceTemplate, 13> faces; // by rank value
    CardSprites sprites;
    std::string basisPicture; // the outline drawn under this style's faces; empty keeps the template's
};

struct BackTemplate
{
    Host::Vec2 size{1.f, 1.4f};
    Host::Vec3 localPosition{};
};

struct OverlayTemplate
{
    Host::Vec2 size{1.f, 1.4f};
    std::string picture = "card/overlay";
    Host::Color tint{0.f, 0.f, 0.f, 0.35f};
};

// Scene values of the card factory.
struct CardCreatorDesign
{
    CardTemplate cardTemplate;
    std::vector<CardDeck> cardDecks; // by CardFaceType value
    BackTemplate backTemplate;
    std::vector<std::string> cardBackSprites; // by CardBackType value
    bool isAddOverlay = true;                 // every face gets a dimming overlay
    OverlayTemplate overlayTemplate;
};

class CardCreator final : public ICardCreator
{
  public:
    explicit CardCreator(CardCreatorDesign design);
    ~CardCreator() override; // destroys the cards it made
    CardCreator(const CardCreator&) = delete;
    CardCreator& operator=(const CardCreator&) = delete;

    // Destroys the old cards and makes card k from cardsOrders[k] (after the suit-count mapping), with
    // id k, face down on `deck` at position k, under the pile's node at its position. Pile layouts are
    // off meanwhile; the caller lays the pile out.
    void CreateCards(ICardBehaviour& cardEngine, Deck& deck, const std::vector<int32_t>& cardsOrders,
                     SuitCountMode suitCountMode) override;
    // The card whose id is the record's id, or null.
    Card* GetCard(const CardModel& cardModel) const override;
    // Every card back onto the start pile in deal-order position, laying the pile out after each one.
    void CardToStartDeck() override;
    // A new face of the chosen style on every card, each card keeping the side it shows.
    void HandleChangeCardFace() override;
    // The chosen back picture on every card; nothing moves.
    void HandleChangeCardBack() override;
    bool IsCardMove() const override;
    const std::vector<Card*>& AllCards() const override { return _allCards; }

    Deck* StartDeck() const { return _startDeck; }
    const CardCreatorDesign& Design() const { return _design; }

  private:
    void DestroyCards();
    const CardDeck* ChosenCardDeck() const;
    const std::string& ChosenBackPicture() const;
    std::unique_ptr<CardFace> MakeFace(const CardDeck& cardDeck, CardRank rank) const;
    void GiveFace(Card& card, const CardDeck& cardDeck) const;
    void GiveBack(Card& card, const std::string& picture) const;

    CardCreatorDesign _design;
    std::vector<std::unique_ptr<Card>> _ownedCards;
    // Every card made, in deal-order position; as ids are the positions, this is also the id lookup.
    std::vector<Card*> _allCards;
    Deck* _startDeck = nullptr;
};

} // namespace Tindra::Common
