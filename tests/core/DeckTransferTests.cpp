// Pile transfers and queries: the completed-run flight to a foundation cell, arranging a deal order, the
// arrival cue, taps on the pile itself, and the questions the rules ask of a pile.
#include "core/CardTableFixture.h"

#include "common/Constants.h"
#include "core/ISuitEffect.h"

namespace Tindra::Common::Testing {
namespace {

// Checks how a pile behaves when cards arrive, leave or are asked about, on a table the shared
// fixture builds. The flight case steps the clock to just before and just after a landing and
// compares the piles at both moments. The arrival and tap cases hand the pile a small recording
// receiver and read its list afterwards. The other cases call the pile or its cards directly;
// where they compare card pointers, two cards of equal suit and rank still count as different.
struct RecordingSuitEffect : ISuitEffect
{
    void Play(CardSuit suit, float delaySeconds) override { played.push_back({suit, delaySeconds}); }
    std::vector<std::pair<CardSuit, float>> played;
};

// The parameter is the number of face-down cards under the run: with 0 the column ends empty, with
// 3 those cards must stay behind.
class WinStackFlight : public CardTableTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(WinStackFlight, RunLeavesAceFirstOneCardEveryTenthOfASecond)
{
    const int cardsBelow = GetParam();
    Deck& column = MakeColumn(4);
    Deck& foundation = MakeDeck(DeckType::Foundation, 2, 0.001f, 15.f, {0, 5, 0});
    auto cards = Fill(column, FaceDownCards(cardsBelow) + FullRun(CardSuit::Hearts));
    Card& ace = *cards.back();
    Card& king = *cards[size_t(cardsBelow)];

    // Raised by hand because the pile's transfer is called here without a Mover. The flag must
    // still be up just after the King lands and be lowered once the column has settled.
    CardEngineFlags::IsCardAnimated = true;
    column.DrawSpiderWinStackAnimate(foundation);

    // Stops two frames short of the Ace's landing at 0.35 s; the next three frames end one frame
    // past it, so neither check depends on the exact landing frame.
    Seconds(0.35f - 2 * Frame);
    EXPECT_EQ(column.CardsCount(), cardsBelow + 13);
    Seconds(3 * Frame);
    EXPECT_EQ(foundation.TopCard(), &ace);
    EXPECT_EQ(ace.SortingOrder(), 2 * 1000 + 1000);

    // The King leaves at 0.35 + 12 × 0.1 s; the column settles 0.25 s later.
    Seconds(1.55f - 0.35f - 2 * Frame);
    // The clock now stands one frame before 1.55 s, so twelve cards have left and the King is
    // still on the column.
    EXPECT_EQ(column.TopCard(), &king);
    Seconds(3 * Frame);
    EXPECT_EQ(foundation.TopCard(), &king);
    // Cell 2 gives 2000, place 12 gives 12 × 20 = 240, and 1000 more is still added right after
    // the landing: 3240. The Ace at place 0 had 3000.
    EXPECT_EQ(king.SortingOrder(), 2 * 1000 + 12 * 20 + 1000);
    EXPECT_TRUE(CardEngineFlags::IsCardAnimated);
    Seconds(0.25f);
    EXPECT_FALSE(CardEngineFlags::IsCardAnimated);
    EXPECT_EQ(column.RunningSequencesCount(), 0);

    EXPECT_EQ(column.CardsCount(), cardsBelow);
    ASSERT_EQ(foundation.CardsCount(), 13);
    // Rank values run from Ace = 0 to King = 12, so a card's place in the finished cell equals its
    // rank.
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(int(foundation.GetCardAtIndex(i)->Rank()), i) << "Ace at the bottom, King on top";
    EXPECT_EQ(CountSound(Constants::SoundNames::MoveFoundation), 13);
}

INSTANTIATE_TEST_SUITE_P(Columns, WinStackFlight, ::testing::Values(0, 3),
                         [](const auto& info) { return std::to_string(info.param) + "CardsBelow"; });

TEST_F(CardTableTest, OrderWithIndexesArrangesTheDealOrderKeepingTwinsInOrder)
{
    Deck& dealer = MakeDeck(DeckType::Dealer, 0, 0.f, 0.f);
    // As the card factory made them in two-suit mode: Diamonds became Hearts.
    auto cards = Fill(dealer, {{CardSuit::Hearts, CardRank::Ace},
                               {CardSuit::Spades, CardRank::King},
                               {CardSuit::Hearts, CardRank::Ace},
                               {CardSuit::Hearts, CardRank::Two}});
    // Two of Diamonds, Ace of Hearts, King of Spades, Ace of Diamonds.
    dealer.OrderWithIndexes({14, 0, 51, 13}, SuitCountMode::TwoSuit);

    // An index is suit × 13 + rank, so 14 = 13 + 1 is the Two of Diamonds, which two-suit mode
    // finds as the Two of Hearts. Indexes 0 and 13 both lead to an Ace of Hearts: the first takes
    // cards[0], the second cards[2]. Comparing pointers shows whether these twins were swapped.
    const std::vector<Card*> expected{cards[3], cards[0], cards[1], cards[2]};
    EXPECT_EQ(dealer.Cards(), expected);
    Frames(2);
    EXPECT_EQ(cards[2]->SortingOrder(), 3 * 20);
}

struct ArrivalCase
{
    DeckType type;
    const char* sound;
    bool effect;
};

class ArrivalCue : public CardTableTest, public ::testing::WithParamInterface<ArrivalCase>
{
};

TEST_P(ArrivalCue, FoundationPlaysItsSuitEffectOtherPilesTheMoveSound)
{
    const ArrivalCase& c = GetParam();
    Deck& deck = MakeDeck(c.type, 0, -0.5f, 20.f);
    RecordingSuitEffect effect;
    deck.SetSuitEffect(&effect);

    // No card is moved here; the cue is asked for directly, and the suit passed in is the one the
    // effect must receive.
    deck.CardsMoveToDeck(CardSuit::Diamonds);

    // Comparing the whole list also proves that exactly one sound was played.
    EXPECT_EQ(PlayedSounds(), std::vector<std::string>{c.sound});
    if (c.effect) {
        ASSERT_EQ(effect.played.size(), 1u);
        EXPECT_EQ(effect.played[0].first, CardSuit::Diamonds);
        EXPECT_FLOAT_EQ(effect.played[0].second, 0.2f);
    } else {
        // The tableau pile was given an effect too, so an empty list means the pile's type
        // decides, not a missing receiver.
        EXPECT_TRUE(effect.played.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Piles, ArrivalCue,
                         ::testing::Values(ArrivalCase{DeckType::Foundation, "MoveFoundation", true},
                                           ArrivalCase{DeckType::Tableau, "CardMove", false}),
                         [](const auto& info) { return std::string(NameOf(info.param.type)); });

struct CountingDeckClick : IDeckClick
{
    void OnDeckClick(Deck& deck) override { clicked.push_back(&deck); }
    std::vector<Deck*> clicked;
};

TEST_F(CardTableTest, TapOnThePileReachesItsReceiverUnlessAutocompleteRuns)
{
    Deck& dealer = MakeDeck(DeckType::Dealer, 0, 0.f, 0.f);
    CountingDeckClick receiver;
    dealer.SetDeckClick(&receiver);

    dealer.OnTouchDown({});
    dealer.OnTouchUp({});
    dealer.OnTouchUp({}); // a release without a press is no tap
    EXPECT_EQ(receiver.clicked, std::vector<Deck*>{&dealer});

    // The receiver stays attached, so the count remaining at 1 comes from the flag alone.
    CardEngineFlags::IsAutocompleteRunning = true;
    dealer.OnTouchDown({});
    dealer.OnTouchUp({});
    EXPECT_EQ(receiver.clicked.size(), 1u);
}

TEST_F(CardTableTest, PileQueriesAnswerByPositionSuitRankAndColour)
{
    Deck& column = MakeColumn(0);
    Deck& other = MakeColumn(1);
    auto cards = Fill(column, {{CardSuit::Clubs, CardRank::Nine, true},
                               {CardSuit::Hearts, CardRank::Five},
                               {CardSuit::Spades, CardRank::Four},
                               {CardSuit::Spades, CardRank::Four}});
    Card& stranger = *Fill(other, {{CardSuit::Diamonds, CardRank::Ace}})[0];
    // Taking the drag flag off the Five leaves a gap in the middle of the pile, which the drag
    // query must step over.
    cards[1]->SetIsDragable(false);

    EXPECT_FALSE(column.IsOnFaceDownCard(*cards[0])) << "the bottom card lies on nothing";
    EXPECT_TRUE(column.IsOnFaceDownCard(*cards[1]));
    EXPECT_FALSE(column.IsOnFaceDownCard(*cards[2]));
    EXPECT_EQ(column.GetCardIndex(stranger), -1);
    EXPECT_EQ(column.GetCardIndex(*cards[3]), 3);
    EXPECT_TRUE(column.HaveFaceDownCard());
    EXPECT_FALSE(other.HaveFaceDownCard());
    EXPECT_EQ(column.GetCard(CardRank::Four, CardSuit::Spades), cards[2]) << "the first from the bottom";
    EXPECT_EQ(column.GetCard(CardRank::Four, CardSuit::Clubs), nullptr);
    // The Nine lies face down and is still found: this query looks at rank and colour, not at the
    // side shown.
    EXPECT_TRUE(column.Has(CardRank::Nine, CardColor::Black));
    EXPECT_TRUE(column.Has(CardRank::Five, CardColor::Red));
    EXPECT_FALSE(column.Has(CardRank::Four, CardColor::Red));
    // The face-down Nine is in the result because the query goes by the drag flag, which was
    // cleared for the Five alone.
    EXPECT_EQ(column.GetDragableCards(), (std::vector<Card*>{cards[0], cards[2], cards[3]}));
    // Four cards give the places 0 to 3, so the count itself is already out of range.
    EXPECT_FALSE(column.IsExistCardAtIndex(4));
    EXPECT_EQ(MakeColumn(2).TopCard(), nullptr);

    const auto models = column.GetCardModelsList();
    ASSERT_EQ(models.size(), 4u);
    EXPECT_TRUE(models[0].IsFaceDown());
    EXPECT_EQ(models[1].Id(), cards[1]->CardId());
    EXPECT_EQ(other.ToString(), "[\nAce of Diamonds\n]\n");
}

TEST_F(CardTableTest, PileSettersKeepTheCardsLinkAndThePilesListInStep)
{
    // With animation off, the layout check further down can read a position without running any
    // frames.
    CardEngineFlags::AnimationDisabled = true;
    Deck& column = MakeColumn(0);
    Deck& other = MakeColumn(1);
    auto cards = Fill(
        column,
        {{CardSuit::Spades, CardRank::Nine}, {CardSuit::Spades, CardRank::Eight}, {CardSuit::Spades, CardRank::Seven}});

    cards[0]->SetDeckWithoutUpdate(&column, 2); // already there: nothing
    EXPECT_EQ(column.Cards(), cards);
    cards[0]->SetDeckInLastPos(&column); // a restore puts it on top even of its own pile
    EXPECT_EQ(column.Cards(), (std::vector<Card*>{cards[1], cards[2], cards[0]}));

    // The column goes from [1, 2, 0] to [1, 0]: a card put into another pile must also leave the
    // list of the old one.
    cards[2]->SetDeckWithoutUpdate(&other, 0);
    EXPECT_EQ(cards[2]->Deck(), &other);
    EXPECT_EQ(column.GetCardIndex(*cards[2]), -1);
    cards[1]->SetDeckWithUpdate(&other);
    EXPECT_EQ(other.Cards(), (std::vector<Card*>{cards[2], cards[1]}));
    EXPECT_NEAR(cards[1]->GetNode().Position().y, -0.5f, 1e-4f) << "the new pile was laid out";

    // Detached for an animation: the caller takes it off the pile's list, the card forgets the pile.
    other.RemoveCard(*cards[1]);
    cards[1]->SetDeck(nullptr);
    EXPECT_EQ(cards[1]->IndexInDeck(), -1);
    // Linking the detached card to a pile puts it on top of that pile's list, so the column ends
    // as [0, 1].
    cards[1]->SetDeck(&column);
    EXPECT_EQ(column.TopCard(), cards[1]);
}

TEST_F(CardTableTest, PileHandsOutOneCachedModel)
{
    Deck& column = MakeColumn(7);
    const auto& model = column.DeckModel();
    // Move equality compares pile models by identity, so a new model on each call would make two
    // moves between the same piles unequal.
    EXPECT_EQ(model.get(), column.DeckModel().get());
    EXPECT_EQ(*model, DeckModel(DeckType::Tableau, 7));
}

} // namespace
} // namespace Tindra::Common::Testing
