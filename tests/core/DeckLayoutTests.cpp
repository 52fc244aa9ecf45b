// Pile layouts: the fitted and compressed fans of a tableau column, their timing, drawing orders and touch,
// and which cards a stacked pile draws.
#include "core/CardTableFixture.h"

#include "common/Constants.h"

namespace Tindra::Common::Testing {
namespace {

constexpr float Tolerance = 1e-4f;

float WorldY(const Card& card)
{
    return card.GetNode().Position().y;
}

std::vector<CardDesc> Column(int faceDown, int dimmed, int movable)
{
    std::vector<CardDesc> descs = FaceDownCards(faceDown);
    for (int i = 0; i < dimmed; ++i)
        descs.push_back({CardSuit::Hearts, CardRank(i % 13)});
    for (int i = 0; i < movable; ++i)
        descs.push_back({CardSuit::Spades, CardRank(12 - i)});
    return descs;
}

// Checks every step of a laid-out column against the rule: below a face-down card (and, when compressed,
// below a dimmed card) the shorter of the pile's step and the card's own short step, else the pile's step.
void ExpectSteps(const Deck& deck, bool compressed)
{
    const float step = deck.LocalCardSpacerY();
    for (int i = 1; i < deck.CardsCount(); ++i) {
        const Card& below = *deck.GetCardAtIndex(i - 1);
        float expected = step;
        if (below.IsFaceDown())
            expected = std::max(step, deck.FaceDownCardSpacerY());
        else if (compressed && below.IsDimmed())
            expected = std::max(step, deck.DimmedCompressCardSpacerY());
        EXPECT_NEAR(WorldY(*deck.GetCardAtIndex(i)) - WorldY(below), expected, Tolerance)
            << "step below card " << i - 1;
    }
}

float FanLength(const Deck& deck)
{
    return WorldY(*deck.BottomCard()) - WorldY(*deck.TopCard());
}

struct FittedCase
{
    const char* name;
    int faceDown;
    int faceUp;
    float maxCardsSpace;
    float expectedStep;   // LocalCardSpacerY
    float expectedLength; // bottom to top card
};

class FittedLayout : public CardTableTest, public ::testing::WithParamInterface<FittedCase>
{
};

TEST_P(FittedLayout, FanFitsItsRoomWhileFaceDownCardsKeepTheirStep)
{
    const FittedCase& c = GetParam();
    CardEngineFlags::AnimationDisabled = true;
    Deck& column = MakeDeck(DeckType::Tableau, 0, -0.5f, c.maxCardsSpace);
    Fill(column, Column(c.faceDown, 0, c.faceUp));

    EXPECT_NEAR(column.LocalCardSpacerY(), c.expectedStep, Tolerance);
    EXPECT_NEAR(FanLength(column), c.expectedLength, Tolerance);
    ExpectSteps(column, false);
}

INSTANTIATE_TEST_SUITE_P(Columns, FittedLayout,
                         ::testing::Values(
                             // The face-up card lies 0.18 below the last face-down card.
                             FittedCase{"FiveDownOneUp", 5, 1, 20.f, -0.5f, 5 * 0.18f},
                             FittedCase{"FitsWithNominalStep", 2, 4, 20.f, -0.5f, 2 * 0.18f + 3 * 0.5f},
                             // 0.54 + 9 × 0.5 does not fit 4: the nine face-up steps share 4 − 0.54.
                             FittedCase{"FaceUpCardsShareTheRest", 3, 10, 4.f, -(4.f - 0.54f) / 9.f, 4.f},
                             // Sharing would give 0.05, shorter than 0.18: every step becomes 2 / 14.
                             FittedCase{"UniformWhenShareIsShorterThanFaceDownStep", 10, 5, 2.f, -2.f / 14.f, 2.f},
                             FittedCase{"SingleFaceUpCardUsesUniformStep", 20, 1, 3.f, -3.f / 20.f, 3.f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct CompressedCase
{
    const char* name;
    int faceDown, dimmed, movable;
    float maxCardsSpace;
    float expectedStep;
    float expectedLength;
};

class CompressedLayout : public CardTableTest, public ::testing::WithParamInterface<CompressedCase>
{
};

TEST_P(CompressedLayout, TapOnSqueezedColumnTogglesCompressedFan)
{
    const CompressedCase& c = GetParam();
    CardEngineFlags::AnimationDisabled = true;
    Deck& column = MakeDeck(DeckType::Tableau, 0, -0.5f, c.maxCardsSpace);
    auto cards = Fill(column, Column(c.faceDown, c.dimmed, c.movable));
    for (int i = c.faceDown; i < c.faceDown + c.dimmed; ++i)
        cards[size_t(i)]->SetIsDimmed(true);
    LayOutAtOnce(column);
    const float squeezedStep = column.LocalCardSpacerY();
    ASSERT_GT(squeezedStep, column.CardSpacerY()) << "the column must start squeezed";

    column.Compress();
    EXPECT_TRUE(column.IsCompressed());
    EXPECT_NEAR(column.LocalCardSpacerY(), c.expectedStep, Tolerance);
    EXPECT_NEAR(FanLength(column), c.expectedLength, Tolerance);
    ExpectSteps(column, true);

    column.Compress();
    EXPECT_FALSE(column.IsCompressed());
    EXPECT_NEAR(column.LocalCardSpacerY(), squeezedStep, Tolerance);
    ExpectSteps(column, false);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, CompressedLayout,
    ::testing::Values(
        // Face-down (0.18) and dimmed (0.2) cards keep their short steps; four movable steps share the rest.
        CompressedCase{"MovableCardsShareTheRoom", 4, 6, 5, 3.f, -(3.f - 0.72f - 1.2f) / 4.f, 3.f},
        // One movable card: nothing to share, every step is the short step of the card it follows.
        CompressedCase{"OnlyShortStepsWithOneMovableCard", 4, 10, 1, 2.f, -0.5f, 0.72f + 2.0f},
        // The share (0.46 / 5) is shorter than every short step, so each step takes it: the tap still
        // changes the column, from the normal fan of 5 / 28 to 28 steps of 0.092.
        CompressedCase{"ShareShorterThanTheShortStepsIsTaken", 3, 20, 6, 5.f, -0.46f / 5.f, 28 * 0.46f / 5.f},
        // Ten dimmed steps (2.0) alone overflow the room of 1.8: sharing the rest would fan the two movable
        // cards 0.2 upward, so the column keeps its normal, uniform fan of 1.8 / 11.
        CompressedCase{"ShortStepsAloneOverflowKeepTheNormalFan", 0, 10, 2, 1.8f, -1.8f / 11.f, 1.8f},
        // Ten dimmed steps fill the room of 2.0 exactly: the movable cards would lie stacked.
        CompressedCase{"ShortStepsAloneFillTheRoomKeepTheNormalFan", 0, 10, 2, 2.f, -2.f / 11.f, 2.f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CardTableTest, CompressOnColumnThatFitsLeavesItUncompressed)
{
    CardEngineFlags::AnimationDisabled = true;
    Deck& column = MakeColumn(0);
    Fill(column, Column(3, 0, 4));
    const float y = WorldY(*column.TopCard());

    column.Compress();

    EXPECT_FALSE(column.IsCompressed());
    EXPECT_FLOAT_EQ(column.LocalCardSpacerY(), -0.5f);
    EXPECT_FLOAT_EQ(WorldY(*column.TopCard()), y);
}

struct TimingCase
{
    DeckType type;
    float durationSeconds;
};

class LayoutTiming : public CardTableTest, public ::testing::WithParamInterface<TimingCase>
{
};

TEST_P(LayoutTiming, CardsSlideThenGetTouchAndDrawingOrder)
{
    const TimingCase& c = GetParam();
    Deck& deck = MakeDeck(c.type, 0, -0.5f, 20.f, {3, 2, 0});
    Card& settled = *Fill(deck, {{CardSuit::Spades, CardRank::King}})[0];
    Card& first = MakeCard(CardSuit::Spades, CardRank::Queen);
    Card& second = MakeCard(CardSuit::Spades, CardRank::Jack);
    first.SetDeckWithoutUpdate(&deck);
    second.SetDeckWithoutUpdate(&deck);

    deck.UpdateCards(false);

    // The card already in place keeps its touch; the ones sliding in wait for their delayed update.
    EXPECT_TRUE(settled.IsInteractable());
    EXPECT_TRUE(first.IsMoving());
    EXPECT_FALSE(first.IsInteractable());
    EXPECT_FALSE(second.IsInteractable());

    Seconds(c.durationSeconds - 3 * Frame);
    EXPECT_TRUE(second.IsMoving());
    EXPECT_FALSE(second.IsInteractable());
    EXPECT_EQ(second.SortingOrder(), 0);

    Seconds(5 * Frame);
    for (Card* card : {&first, &second}) {
        EXPECT_FALSE(card->IsMoving());
        EXPECT_TRUE(card->IsInteractable());
    }
    EXPECT_EQ(first.SortingOrder(), 20);
    EXPECT_EQ(second.SortingOrder(), 40);
    EXPECT_NEAR(second.GetNode().Position().x, 3.f, Tolerance);
    EXPECT_NEAR(WorldY(second), 2.f - 1.f, Tolerance);
}

INSTANTIATE_TEST_SUITE_P(Piles, LayoutTiming,
                         ::testing::Values(TimingCase{DeckType::Tableau, 0.25f},
                                           // The dealer pile lays out 1.5 times faster.
                                           TimingCase{DeckType::Dealer, 0.25f / 1.5f}),
                         [](const auto& info) { return std::string(NameOf(info.param.type)); });

TEST_F(CardTableTest, WithAnimationsOffLayoutPlacesEveryCardAtOnce)
{
    CardEngineFlags::AnimationDisabled = true;
    Deck& column = MakeDeck(DeckType::Tableau, 0, -0.5f, 20.f, {-2, 1, 0});
    Card& a = MakeCard(CardSuit::Hearts, CardRank::Nine);
    Card& b = MakeCard(CardSuit::Hearts, CardRank::Eight);
    a.SetDeckWithoutUpdate(&column);
    b.SetDeckWithoutUpdate(&column);
    a.SetIsVisible(false);

    column.UpdateCards(false);

    EXPECT_FALSE(b.IsMoving());
    EXPECT_TRUE(a.IsInteractable() && b.IsInteractable());
    EXPECT_TRUE(a.IsVisible());
    EXPECT_EQ(a.SortingOrder(), 0);
    EXPECT_EQ(b.SortingOrder(), 20);
    EXPECT_NEAR(WorldY(b), 1.f - 0.5f, Tolerance);
}

TEST_F(CardTableTest, WhileUpdatesAreDisabledLayoutIsIgnoredButDrawStillMovesCards)
{
    CardEngineFlags::AnimationDisabled = true;
    Deck& source = MakeColumn(0);
    Deck& target = MakeColumn(1);
    auto cards = Fill(source, Column(0, 0, 3));
    const Host::Vec3 before = cards[2]->GetNode().Position();

    Deck::UpdatesDisabled = true;
    source.Draw(target, 2, true, true);
    target.UpdateCards(true);

    EXPECT_EQ(source.CardsCount(), 1);
    EXPECT_EQ(target.CardsCount(), 2);
    EXPECT_EQ(target.BottomCard(), cards[2]);
    EXPECT_TRUE(cards[2]->IsFaceDown());
    EXPECT_EQ(cards[2]->GetNode().Position(), before);

    Deck::UpdatesDisabled = false;
    target.UpdateCards(true);
    EXPECT_NEAR(cards[2]->GetNode().Position().x, 1.f, Tolerance);
}

TEST_F(CardTableTest, StackedPileDrawsOnlyCardsDownToTheFirstSettledOne)
{
    Deck& stock = MakeDeck(DeckType::ExtraDeal, 0, 0.f, 15.f, {-3, 4, 0});
    auto cards = Fill(stock, FaceDownCards(5));
    Seconds(0.3f);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(cards[size_t(i)]->IsVisible()) << i;
    EXPECT_TRUE(cards[4]->IsVisible());

    // A card sliding in on top leaves the card below it drawn until it has landed.
    Card& arriving = MakeCard(CardSuit::Clubs, CardRank::Two, true);
    arriving.SetDeckWithUpdate(&stock);
    EXPECT_TRUE(arriving.IsVisible());
    EXPECT_TRUE(cards[4]->IsVisible());
    EXPECT_FALSE(cards[3]->IsVisible());

    Seconds(0.3f);
    EXPECT_TRUE(arriving.IsVisible());
    EXPECT_FALSE(cards[4]->IsVisible());
}

TEST_F(CardTableTest, SpreadPileDrawsEveryCard)
{
    Deck& column = MakeColumn(0);
    auto cards = Fill(column, Column(2, 0, 2));
    for (Card* card : cards)
        card->SetIsVisible(false);
    column.CheckShowUpper();
    for (Card* card : cards)
        EXPECT_TRUE(card->IsVisible());
}

TEST_F(CardTableTest, HighlightFadesInHoldsAndFadesOutInThirds)
{
    Deck& column = MakeColumn(0);
    Host::Sprite& frame = column.HighlightSprite();

    column.Highlight(1.5f);
    Seconds(0.25f);
    EXPECT_GT(frame.Alpha(), 0.f);
    EXPECT_LT(frame.Alpha(), 1.f);
    Seconds(0.35f); // 0.6 s: holding
    EXPECT_FLOAT_EQ(frame.Alpha(), 1.f);
    Seconds(0.35f); // 0.95 s: still holding
    EXPECT_FLOAT_EQ(frame.Alpha(), 1.f);
    Seconds(0.6f);
    EXPECT_FLOAT_EQ(frame.Alpha(), 0.f);
    EXPECT_FALSE(column.IsHighlighting());

    column.Highlight(1.5f);
    Seconds(0.7f);
    column.CompleteHighlight();
    EXPECT_FLOAT_EQ(frame.Alpha(), 0.f);
    EXPECT_FALSE(column.IsHighlighting());
}

} // namespace
} // namespace Tindra::Common::Testing
