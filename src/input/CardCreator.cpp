/*
 * Builds the cards of a deal from templates and restyles them in place later. CreateCards clears
 * the previous deal, picks the face style and back picture once, then assembles the cards one by
 * one and records them in two parallel lists: one owns, the other serves lookups and loops. A
 * card's id is its index in those lists, so their order must not change during a deal. The start
 * pile is remembered by plain pointer and has to outlive its use here.
 */
#include "input/CardCreator.h"

#include "settings/GameSettings.h"
#include "core/BackView.h"
#include "core/CardFace.h"
#include "core/Deck.h"
#include "common/model/CardIndex.h"
#include "host/Log.h"
#include "host/Node.h"

namespace Tindra::Common {

namespace {

// Layouts are switched off for a batch and put back as they were, so that a caller that had them off
// (a restore) keeps them off.
class LayoutsOff
{
  public:
    // The initializer reads the flag before the body sets it, so nested scopes unwind to the
    // outermost value.
    LayoutsOff() : _was(Deck::UpdatesDisabled) { Deck::UpdatesDisabled = true; }
    ~LayoutsOff() { Deck::UpdatesDisabled = _was; }
    LayoutsOff(const LayoutsOff&) = delete;
    LayoutsOff& operator=(const LayoutsOff&) = delete;

  private:
    bool _was;
};

std::unique_ptr<CardView> MakeView(const CardFacePartTemplate& part)
{
    switch (part.kind) {
    case CardViewKind::Rank:
        return std::make_unique<RankView>(part.view);
    case CardViewKind::Suit:
        return std::make_unique<SuitView>(part.view);
    case CardViewKind::Face:
        break;
    }
    // Face and any value outside the enum end here, so the caller receives a view in every case.
    return std::make_unique<FaceView>(part.view);
}

// ChosenBackPicture returns by reference, so its "no picture" answer needs an object that outlives
// the call.
const std::string NoPicture;

} // namespace

CardCreator::CardCreator(CardCreatorDesign design) : _design(std::move(design)) {}

CardCreator::~CardCreator()
{
    DestroyCards();
}

void CardCreator::DestroyCards()
{
    // Top cards first: each card leaves its pile as it goes, and the pile's list stays short to search.
    for (auto it = _ownedCards.rbegin(); it != _ownedCards.rend(); ++it)
        it->reset();
    // The lookup list holds plain pointers to the cards just destroyed, so both lists have to be
    // emptied together.
    _ownedCards.clear();
    _allCards.clear();
}

const CardDeck* CardCreator::ChosenCardDeck() const
{
    if (_design.cardDecks.empty())
        return nullptr;
    // A negative setting would wrap to a huge index and so take the same fallback as one that is
    // too large.
    const auto index = size_t(GameSettings::CardFace());
    if (index < _design.cardDecks.size())
        return &_design.cardDecks[index];
    // The settings only hold styles the settings window offers; anything else came from a damaged store.
    Host::Log::Warning("Card factory: no face style " + std::to_string(index) + ", using the first one");
    return &_design.cardDecks.front();
}

const std::string& CardCreator::ChosenBackPicture() const
{
    if (_design.cardBackSprites.empty())
        return NoPicture;
    const auto index = size_t(GameSettings::CardBack());
    if (index < _design.cardBackSprites.size())
        return _design.cardBackSprites[index];
    Host::Log::Warning("Card factory: no card back " + std::to_string(index) + ", using the first one");
    return _design.cardBackSprites.front();
}

std::unique_ptr<CardFace> CardCreator::MakeFace(const CardDeck& cardDeck, CardRank rank) const
{
    // The array has 13 entries and this access is unchecked, so the rank must be 0..12.
    // CreateCards ensures that by replacing invalid indices before it makes a card.
    const CardFaceTemplate& faceTemplate = cardDeck.faces[size_t(rank)];
    auto face = std::make_unique<CardFace>("Face");
    for (const CardFacePartTemplate& part : faceTemplate.parts)
        face->AddView(MakeView(part));
    if (!faceTemplate.background.empty())
        face->SetBackground(faceTemplate.background, faceTemplate.backgroundSize);
    if (!faceTemplate.subBackground.empty())
        face->SetSubBackground(faceTemplate.subBackground, faceTemplate.subBackgroundSize);
    if (_design.isAddOverlay)
        face->AddOverlay(_design.overlayTemplate.size, _design.overlayTemplate.picture, _design.overlayTemplate.tint);
    return face;
}

void CardCreator::GiveFace(Card& card, const CardDeck& cardDeck) const
{
    if (!cardDeck.basisPicture.empty())
        card.Basis().PictureId = cardDeck.basisPicture;
    card.SetFace(MakeFace(cardDeck, card.Rank()));
    // Setup goes through the card because ownership of the face has already moved there. The face
    // is given a sorting order two above the card's own: 12 for a card at 10.
    card.Face()->Setup(card.Suit(), card.Rank(), cardDeck.sprites, card.SortingOrder() + 2);
    // Applies the card's current side again now that the face is a new object, so that a restyle
    // does not turn the card over.
    card.SetSide(card.IsFaceDown());
}

void CardCreator::GiveBack(Card& card, const std::string& picture) const
{
    auto back = std::make_unique<BackView>(_design.backTemplate.size, _design.backTemplate.localPosition, "Back");
    back->Setup(picture);
    card.SetBackView(std::move(back));
}

void CardCreator::CreateCards(ICardBehaviour& cardEngine, Deck& deck, const std::vector<int32_t>& cardsOrders,
                              SuitCountMode suitCountMode)
{
    // Declared before the old cards are destroyed, so that their leaving the piles is covered too.
    // The former state returns when the function exits.
    const LayoutsOff layoutsOff;
    DestroyCards();

    _startDeck = &deck;
    // Both choices are made once for the whole batch, so a setting out of range logs one warning
    // rather than one per card.
    const CardDeck* cardDeck = ChosenCardDeck();
    const std::string& backPicture = ChosenBackPicture();

    _ownedCards.reserve(cardsOrders.size());
    _allCards.reserve(cardsOrders.size());
    for (size_t k = 0; k < cardsOrders.size(); ++k) {
        // The suit mapping comes first and its result is what gets checked, while the log below
        // names the entry as it was passed in.
        int32_t index = ChangeIndexWithSuitCount(suitCountMode, cardsOrders[k]);
        if (!IsValidCardIndex(index)) {
            // Orders are validated where they are read; an entry outside 0..51 here would decode to no
            // card at all, so it is made the Ace of Spades rather than an undefined suit.
            Host::Log::Error("Card factory: deal order entry " + std::to_string(cardsOrders[k]) + " at " +
                             std::to_string(k) + " is not a card");
            index = CardIndex(CardSuit::Spades, CardRank::Ace);
        }
        // The id is the position k, not the card index, since a deal may repeat a card: orders {5,
        // 5} give two cards of equal suit and rank with ids 0 and 1.
        auto card = std::make_unique<Card>(_design.cardTemplate, SuitOfIndex(index), RankOfIndex(index), int(k));
        card->SetDeckWithoutUpdate(&deck);
        card->SetCardBehaviour(&cardEngine);
        if (cardDeck)
            GiveFace(*card, *cardDeck);
        GiveBack(*card, backPicture);
        // Set after both face and back are attached, so that the side applies to the complete
        // card.
        card->SetSide(true);
        card->SetIsVisible(true);
        card->GetNode().SetParent(&deck.GetNode(), false);
        card->GetNode().SetPosition(deck.Position());
        _allCards.push_back(card.get());
        _ownedCards.push_back(std::move(card));
    }
}

Card* CardCreator::GetCard(const CardModel& cardModel) const
{
    const int32_t id = cardModel.Id();
    // The sign is tested before the cast, which would turn -1 into a huge number. Before the first
    // deal the list is empty and every id yields null.
    if (id < 0 || size_t(id) >= _allCards.size())
        return nullptr;
    return _allCards[size_t(id)];
}

void CardCreator::CardToStartDeck()
{
    if (!_startDeck)
        return;
    for (Card* card : _allCards) {
        // Going through the cards in id order and putting each one last rebuilds the deal order on
        // the pile.
        card->SetDeckInLastPos(_startDeck);
        _startDeck->UpdateCards(false);
    }
}

void CardCreator::HandleChangeCardFace()
{
    const CardDeck* cardDeck = ChosenCardDeck();
    if (!cardDeck)
        return;
    // Styles can differ in their parts, so the whole face is rebuilt. A back differs only in its
    // picture, so HandleChangeCardBack updates the existing view instead.
    for (Card* card : _allCards)
        GiveFace(*card, *cardDeck);
}

void CardCreator::HandleChangeCardBack()
{
    const std::string& picture = ChosenBackPicture();
    for (Card* card : _allCards) {
        if (BackView* back = card->BackView())
            back->Setup(picture);
    }
}

bool CardCreator::IsCardMove() const
{
    for (const Card* card : _allCards) {
        if (card->IsMoving())
            return true;
    }
    return false;
}

} // namespace Tindra::Common
