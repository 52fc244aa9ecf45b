// The card factory: 104 cards from a deal order, lookups by id, and restyling faces and backs.
#include "InputFixture.h"

#include "settings/GameSettings.h"
#include "core/BackView.h"
#include "core/Card.h"
#include "core/CardFace.h"
#include "core/CardView.h"
#include "core/Deck.h"
#include "core/ICardBehaviour.h"
#include "common/model/CardIndex.h"
#include "host/Node.h"
#include "input/CardCreator.h"
#include "input/TableLayoutDesign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

namespace Tindra::Testing {
namespace {

using Common::Card;
using Common::CardBackType;
using Common::CardCreator;
using Common::CardFaceType;
using Common::CardModel;
using Common::CardRank;
using Common::CardSuit;
using Common::Deck;
using Common::GameSettings;
using Common::SuitCountMode;

// The engine as far as a card is concerned; the factory only hands it to every card.
struct StubEngine final : Common::ICardBehaviour
{
    // DragContainer returns a reference, so the stub needs a real node of its own to hand out.
    Host::Node container{"DragContainer"};
    Host::Node& DragContainer() override { return container; }
    void UpdateDragContainerPosition(Card&, Host::Vec3, bool) override {}
    // Null here and in OnDragEnd means no target deck, and CardDrag refuses, so the stub never
    // moves a card.
    Deck* FindClosestDeck(Card&, Deck*, int) override { return nullptr; }
    bool CardDrag(Card&, Deck*) override { return false; }
    Deck* OnDragEnd(Card&) override { return nullptr; }
    void OnClick(Card&) override {}
    void OnClickAtNotDragable(Card&) override {}
    float YStartPoint() const override { return 5; }
};

// A deal order as the shuffler leaves it: both packs, interleaved so that positions and indexes differ.
std::vector<int32_t> MixedOrder()
{
    std::vector<int32_t> order(104);
    // 37 and 52 share no factor, so 52 consecutive positions hit each index once and 104 positions
    // hit each twice. Position 0 gives 11, position 1 gives 48, and position 52 gives 11 again.
    for (int k = 0; k < 104; ++k)
        order[size_t(k)] = (k * 37 + 11) % 52;
    return order;
}

// Returns the picture of the first face view whose node is named "FaceView". The result refers to
// the view's own string, so it must not be kept beyond the card's face.
const std::string& FacePicture(const Card& card)
{
    for (const auto& view : card.Face()->Views()) {
        if (view->GetNode().Name() == "FaceView")
            return view->SpriteRenderer().PictureId;
    }
    // Static, so that the returned reference stays valid when no view matches. The empty name then
    // fails the comparison in the test.
    static const std::string none;
    return none;
}

class CardCreatorTest : public InputFixture
{
  protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        auto design = Common::LoadTableLayoutDesign(Common::DefaultTableLayoutFile());
        // A fatal failure here leaves SetUp before the design is dereferenced, and GoogleTest then
        // skips the test body. TearDown still runs, and resetting the empty creator is harmless.
        ASSERT_TRUE(design);
        creator = std::make_unique<CardCreator>(design->cards);
        // Moves the dealer off the origin, so a card left at a default position cannot pass for
        // one placed on the dealer.
        dealer.GetNode().SetPosition({1.5f, 2.f, 0});
    }
    void TearDown() override
    {
        // The factory goes first, while the decks, the engine stub and the base fixture's set-up
        // still exist.
        creator.reset();
        InputFixture::TearDown();
    }

    // Face and back are separate nodes that are switched on and off, so the tests check both to
    // catch a card showing two sides or none.
    bool ShowsFace(const Card& card) const { return card.Face()->GetNode().ActiveSelf(); }
    bool ShowsBack(const Card& card) const { return card.BackView()->GetNode().ActiveSelf(); }

    StubEngine engine;
    Deck dealer;
    Deck column;
    std::unique_ptr<CardCreator> creator;
};

// A suit count mode and the number of different suits it leaves among the 104 cards. Each suit
// present then has 104 / suitsSeen cards: 26, 52 or 104.
struct ModeCase
{
    SuitCountMode mode;
    int suitsSeen;
};

class CardsFromAnOrder : public CardCreatorTest, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(CardsFromAnOrder, MakeOneFaceDownCardPerPositionOnTheDealer)
{
    const auto [mode, suitsSeen] = GetParam();
    const auto order = MixedOrder();
    creator->CreateCards(engine, dealer, order, mode);

    ASSERT_EQ(creator->AllCards().size(), 104u);
    ASSERT_EQ(dealer.CardsCount(), 104);
    std::vector<int> perSuit(4, 0);
    for (int k = 0; k < 104; ++k) {
        Card* card = creator->AllCards()[size_t(k)];
        // The expected card comes from the same mapping the factory should apply to the order, so
        // this loop checks that it is applied at the right position. The suit counts after the
        // loop check the result of the mapping independently.
        const int32_t index = Common::ChangeIndexWithSuitCount(mode, order[size_t(k)]);
        // The id is the position in the order, not the card index, so the two copies of a card
        // stay distinguishable.
        EXPECT_EQ(card->CardId(), k);
        EXPECT_EQ(card->Suit(), Common::SuitOfIndex(index)) << k;
        EXPECT_EQ(card->Rank(), Common::RankOfIndex(index)) << k;
        EXPECT_EQ(card->GetNode().Name(), std::string(NameOf(card->Suit())) + std::string(NameOf(card->Rank())));
        EXPECT_EQ(dealer.Cards()[size_t(k)], card) << "the last entry of the order is the dealer's top card";
        EXPECT_EQ(card->Deck(), &dealer);
        EXPECT_EQ(card->CardBehaviour(), &engine);
        EXPECT_TRUE(card->IsFaceDown());
        EXPECT_TRUE(ShowsBack(*card));
        EXPECT_FALSE(ShowsFace(*card));
        EXPECT_TRUE(card->IsVisible());
        EXPECT_EQ(card->GetNode().Position(), dealer.Position());
        EXPECT_EQ(creator->GetCard(CardModel(card->Suit(), card->Rank(), false, k)), card);
        ++perSuit[size_t(card->Suit())];
    }
    EXPECT_EQ(std::count_if(perSuit.begin(), perSuit.end(), [](int n) { return n > 0; }), suitsSeen);
    for (int n : perSuit)
        EXPECT_TRUE(n == 0 || n == 104 / suitsSeen) << "every suit present has whole packs' worth";
    // The flag is static and so shared by all decks; creating the cards must not leave it set.
    EXPECT_FALSE(Deck::UpdatesDisabled);
}

INSTANTIATE_TEST_SUITE_P(Modes, CardsFromAnOrder,
                         ::testing::Values(ModeCase{SuitCountMode::FourSuit, 4}, ModeCase{SuitCountMode::TwoSuit, 2},
                                           ModeCase{SuitCountMode::OneSuit, 1}));

TEST_F(CardCreatorTest, LookupByAnyOtherIdFindsNothing)
{
    creator->CreateCards(engine, dealer, MixedOrder(), SuitCountMode::FourSuit);
    // Valid ids run from 0 to 103, so these are one below, one above and one far outside.
    for (int id : {-1, 104, 1000})
        EXPECT_EQ(creator->GetCard(CardModel(CardSuit::Spades, CardRank::Ace, false, id)), nullptr) << id;
}

TEST_F(CardCreatorTest, ANewDealReplacesEveryCard)
{
    // The first deal exists only to be replaced. Ten of its cards are moved to the column, so the
    // second deal must clear cards from a deck it does not deal to.
    creator->CreateCards(engine, dealer, MixedOrder(), SuitCountMode::FourSuit);
    // Some cards were dealt elsewhere in the first game.
    for (int k = 0; k < 10; ++k)
        creator->AllCards()[size_t(k)]->SetDeckWithoutUpdate(&column);
    std::vector<int32_t> order(104);
    // Two plain runs of 0 to 51, which makes the expected cards easy to work out: position 60
    // holds index 8, the ninth rank counted from the ace.
    std::iota(order.begin(), order.begin() + 52, 0);
    std::iota(order.begin() + 52, order.end(), 0);
    creator->CreateCards(engine, dealer, order, SuitCountMode::OneSuit);

    EXPECT_EQ(column.CardsCount(), 0);
    EXPECT_EQ(dealer.CardsCount(), 104);
    EXPECT_EQ(creator->AllCards().size(), 104u);
    EXPECT_EQ(creator->AllCards()[0]->Suit(), CardSuit::Spades);
    EXPECT_EQ(creator->AllCards()[60]->Rank(), CardRank::Nine);
}

TEST_F(CardCreatorTest, UsesTheChosenStylesAndBack)
{
    GameSettings::SetCardFace(CardFaceType::Face_5);
    GameSettings::SetCardBack(CardBackType::CardBack_3);
    creator->CreateCards(engine, dealer, MixedOrder(), SuitCountMode::FourSuit);
    const Card& card = *creator->AllCards()[7];
    // Style names count from one and pictures from zero, so CardBack_3 is back/2 and Face_5 is
    // face/4. The last two parts of a face picture are the numeric suit and rank.
    EXPECT_EQ(card.BackView()->SpriteRenderer().PictureId, "back/2");
    EXPECT_EQ(FacePicture(card), "face/4/" + std::to_string(int(card.Suit())) + "/" + std::to_string(int(card.Rank())));
    EXPECT_EQ(card.Basis().PictureId, "card/basis/4");
    EXPECT_TRUE(card.Face()->HasOverlay());
}

TEST_F(CardCreatorTest, ChangingTheBackRepaintsEveryBackWithoutMovingACard)
{
    creator->CreateCards(engine, dealer, MixedOrder(), SuitCountMode::FourSuit);
    creator->AllCards()[3]->SetDeckWithoutUpdate(&column);
    column.GetNode().SetPosition({-2, 0, 0});
    // Taken after card 3 changed decks and the column moved, so a difference found later can only
    // come from the repaint.
    std::vector<Host::Vec3> before;
    for (Card* card : creator->AllCards())
        before.push_back(card->GetNode().Position());

    GameSettings::SetCardBack(CardBackType::CardBack_8);
    // The handler takes no argument, so the new back must be in the settings before this call.
    creator->HandleChangeCardBack();
    for (size_t k = 0; k < 104; ++k) {
        const Card& card = *creator->AllCards()[k];
        EXPECT_EQ(card.BackView()->SpriteRenderer().PictureId, "back/7");
        EXPECT_EQ(card.GetNode().Position(), before[k]);
    }
    EXPECT_EQ(creator->AllCards()[3]->Deck(), &column);
}

TEST_F(CardCreatorTest, ChangingTheFaceRestylesEveryCardAndKeepsItsSide)
{
    creator->CreateCards(engine, dealer, MixedOrder(), SuitCountMode::FourSuit);
    // Turns over 35 cards, 0 to 102 in steps of three, so the restyle meets both sides. Replacing
    // a face must not switch it on for a face-down card.
    for (int k = 0; k < 104; k += 3)
        creator->AllCards()[size_t(k)]->SetSide(false); // face up

    GameSettings::SetCardFace(CardFaceType::Face_17);
    creator->HandleChangeCardFace();
    for (int k = 0; k < 104; ++k) {
        const Card& card = *creator->AllCards()[size_t(k)];
        const bool faceUp = k % 3 == 0;
        EXPECT_EQ(card.IsFaceDown(), !faceUp) << k;
        EXPECT_EQ(ShowsFace(card), faceUp) << k;
        EXPECT_EQ(ShowsBack(card), !faceUp) << k;
        EXPECT_EQ(FacePicture(card),
                  "face/16/" + std::to_string(int(card.Suit())) + "/" + std::to_string(int(card.Rank())));
        EXPECT_EQ(card.Basis().PictureId, "card/basis/16");
    }
}

TEST_F(CardCreatorTest, CardsGoBackToTheStartPileInDealOrder)
{
    creator->CreateCards(engine, dealer, MixedOrder(), SuitCountMode::TwoSuit);
    // Scatter: a few cards to a column, and the dealer's order disturbed.
    for (int k : {5, 50, 103, 0})
        creator->AllCards()[size_t(k)]->SetDeckWithoutUpdate(&column);
    // This card stays with the dealer but at another place, so returning only the cards from the
    // column would not restore the order.
    creator->AllCards()[20]->SetDeckInLastPos(&dealer);

    creator->CardToStartDeck();
    ASSERT_EQ(dealer.CardsCount(), 104);
    EXPECT_EQ(column.CardsCount(), 0);
    // The ids equal the deal positions, so this compares the whole pile with the original order.
    for (int k = 0; k < 104; ++k)
        EXPECT_EQ(dealer.Cards()[size_t(k)]->CardId(), k);
}

TEST_F(CardCreatorTest, AStyleOutsideTheListFallsBackToTheFirst)
{
    // One value lies above the list and one below zero, so both ends of the range check are
    // exercised. Each falls back to entry 0.
    GameSettings::SetCardFace(CardFaceType(40));
    GameSettings::SetCardBack(CardBackType(-3));
    creator->CreateCards(engine, dealer, MixedOrder(), SuitCountMode::FourSuit);
    const Card& card = *creator->AllCards()[0];
    EXPECT_EQ(card.BackView()->SpriteRenderer().PictureId, "back/0");
    EXPECT_EQ(card.Basis().PictureId, "card/basis/0");
}

} // namespace
} // namespace Tindra::Testing
