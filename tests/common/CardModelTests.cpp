/*
 * Pins down the numbering of cards and the small value types built on it. An index is 13 times the
 * suit plus the rank, with suits in the order Hearts, Diamonds, Clubs, Spades and the Ace as rank
 * 0. The suit count mapping folds such indexes onto fewer suits, and the deal order check accepts
 * a list only if it holds two full packs; both are fed from TwoPacks. The card and deck models are
 * built from fakes, so no table is needed.
 */
#include "common/model/CardIndex.h"
#include "common/model/CardModel.h"
#include "common/model/DeckModel.h"
#include "common/model/SettingsEnums.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>

using namespace Tindra::Common;

namespace {

// Two packs in pack order: each card index exactly twice.
std::vector<int32_t> TwoPacks()
{
    std::vector<int32_t> order(104);
    for (int32_t k = 0; k < 104; ++k)
        order[size_t(k)] = k % 52;
    return order;
}

} // namespace

TEST(CardIndex, DecodesSuitAndRank)
{
    struct Case
    {
        int32_t index;
        CardSuit suit;
        CardRank rank;
    };
    // The first and last card of each suit pin the borders between the blocks of 13, where an
    // off-by-one would show. The last row lies inside a block: 45 = 3 * 13 + 6, and rank 6 counted
    // from the Ace at 0 is the Seven.
    const Case cases[] = {
        {0, CardSuit::Hearts, CardRank::Ace},    {12, CardSuit::Hearts, CardRank::King},
        {13, CardSuit::Diamonds, CardRank::Ace}, {25, CardSuit::Diamonds, CardRank::King},
        {26, CardSuit::Clubs, CardRank::Ace},    {38, CardSuit::Clubs, CardRank::King},
        {39, CardSuit::Spades, CardRank::Ace},   {51, CardSuit::Spades, CardRank::King},
        {45, CardSuit::Spades, CardRank::Seven},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(SuitOfIndex(c.index), c.suit);
        EXPECT_EQ(RankOfIndex(c.index), c.rank);
        EXPECT_EQ(CardIndex(c.suit, c.rank), c.index);
    }
}

TEST(CardIndex, EveryIndexRoundTripsAndColourFollowsSuit)
{
    for (int32_t index = 0; index < CardIndexCount; ++index) {
        const CardSuit suit = SuitOfIndex(index);
        // Splitting and joining must cancel out for all indexes, not just for the borders tested
        // above.
        EXPECT_EQ(CardIndex(suit, RankOfIndex(index)), index);
        const bool red = suit == CardSuit::Hearts || suit == CardSuit::Diamonds;
        EXPECT_EQ(ColorOfSuit(suit), red ? CardColor::Red : CardColor::Black) << index;
    }
}

TEST(SuitCountMapping, MapsIndexesPerMode)
{
    struct Case
    {
        SuitCountMode mode;
        int32_t index;
        int32_t expected;
    };
    // The rank survives each mapping and only the block changes. With two suits the red 13 becomes
    // 0 and the black 26 becomes 39; with one suit, index 30 = 26 + 4 becomes 39 + 4 = 43.
    const Case cases[] = {
        {SuitCountMode::TwoSuit, 0, 0},   // Ace of Hearts stays
        {SuitCountMode::TwoSuit, 13, 0},  // Ace of Diamonds -> Ace of Hearts
        {SuitCountMode::TwoSuit, 25, 12}, // King of Diamonds -> King of Hearts
        {SuitCountMode::TwoSuit, 26, 39}, // Ace of Clubs -> Ace of Spades
        {SuitCountMode::TwoSuit, 38, 51}, // King of Clubs -> King of Spades
        {SuitCountMode::TwoSuit, 51, 51}, // King of Spades stays
        {SuitCountMode::OneSuit, 0, 39},  {SuitCountMode::OneSuit, 25, 51}, {SuitCountMode::OneSuit, 30, 43},
        {SuitCountMode::OneSuit, 51, 51}, {SuitCountMode(3), 30, 30}, // not a mode: dealt as four suits
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChangeIndexWithSuitCount(c.mode, c.index), c.expected)
            << "mode " << int(c.mode) << " index " << c.index;
    for (int32_t index = 0; index < CardIndexCount; ++index)
        EXPECT_EQ(ChangeIndexWithSuitCount(SuitCountMode::FourSuit, index), index);
}

// A valid deal order under any mode must give exactly eight complete King-to-Ace runs, spread over the
// suits of that mode; anything else makes an unwinnable game.
TEST(SuitCountMapping, ValidOrderYieldsEightCompleteRunsInEveryMode)
{
    struct Case
    {
        SuitCountMode mode;
        std::map<CardSuit, int> runsPerSuit;
    };
    // 104 cards make 104 / 13 = 8 runs in each mode, so the counts of each row add up to eight: 8,
    // 4 + 4, or 2 + 2 + 2 + 2.
    const Case cases[] = {
        {SuitCountMode::OneSuit, {{CardSuit::Spades, 8}}},
        {SuitCountMode::TwoSuit, {{CardSuit::Hearts, 4}, {CardSuit::Spades, 4}}},
        {SuitCountMode::FourSuit,
         {{CardSuit::Hearts, 2}, {CardSuit::Diamonds, 2}, {CardSuit::Clubs, 2}, {CardSuit::Spades, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        std::map<int32_t, int> copies;
        for (int32_t entry : TwoPacks())
            ++copies[ChangeIndexWithSuitCount(c.mode, entry)];
        // Each write replaces the one before, so a suit ends up with the count of its highest
        // index. The next loop compares the other ranks with that one and so finds an uneven suit.
        std::map<CardSuit, int> suitsSeen;
        for (const auto& [index, count] : copies)
            suitsSeen[SuitOfIndex(index)] = count; // every rank of a suit must show the same count
        for (const auto& [index, count] : copies)
            EXPECT_EQ(count, suitsSeen[SuitOfIndex(index)]) << index;
        // The loops visit only indexes that occur, so a rank missing altogether would slip past
        // them. The number of distinct indexes catches it: 13, 26 or 52.
        EXPECT_EQ(copies.size(), c.runsPerSuit.size() * 13);
        EXPECT_EQ(suitsSeen, c.runsPerSuit);
    }
}

TEST(DealOrder, ValidationAcceptsTwoPacksOnly)
{
    EXPECT_TRUE(IsValidDealOrder(TwoPacks()));
    auto third = TwoPacks();
    third[0] = 1; // a third copy of index 1, no second of 0
    EXPECT_FALSE(IsValidDealOrder(third));
    auto outOfRange = TwoPacks();
    // 52 is the first number past the King of Spades at 51.
    outOfRange[5] = 52;
    EXPECT_FALSE(IsValidDealOrder(outOfRange));
    auto negative = TwoPacks();
    negative[5] = -1;
    EXPECT_FALSE(IsValidDealOrder(negative));
    // 103 entries in range with no index more than twice, so only the length gives this order
    // away.
    auto shortOrder = TwoPacks();
    shortOrder.pop_back();
    EXPECT_FALSE(IsValidDealOrder(shortOrder));
    EXPECT_FALSE(IsValidDealOrder({}));
}

TEST(EnumNames, NamesRoundTripAndUnknownValuesHaveNone)
{
    EXPECT_EQ(NameOf(DeckType::ExtraDeal), "ExtraDeal");
    EXPECT_EQ(ParseEnum<DeckType>("Tableau"), DeckType::Tableau);
    EXPECT_EQ(ParseEnum<DealType>("DailyDeal"), DealType::DailyDeal);
    EXPECT_EQ(ParseEnum<SuitCountMode>("FourSuit"), SuitCountMode::FourSuit);
    EXPECT_EQ(ParseEnum<CardFaceType>("Face_17"), CardFaceType::Face_17);
    // The names count from 1 and the values from 0, so Face_17 is 16 and Back_9 is 8. Code that
    // turns a number into a face or back must allow for that shift.
    EXPECT_EQ(int(CardFaceType::Face_17), 16);
    EXPECT_EQ(int(BackgroundType::Back_9), 8);
    EXPECT_EQ(ParseEnum<GameState>("tableau"), std::nullopt); // names are case-sensitive
    EXPECT_EQ(ParseEnum<DeckType>(""), std::nullopt);

    // A cast can produce a value outside the enum; it yields an empty name rather than an error.
    EXPECT_EQ(NameOf(SuitCountMode(3)), "");
    EXPECT_FALSE(IsDefined(CardFaceType(99)));
    EXPECT_FALSE(IsDefined(GameState(-1)));
    EXPECT_TRUE(IsDefined(GameState::NoMoves));
    EXPECT_EQ(TotalRanksCount, 13);
    EXPECT_EQ(TotalSuitsCount, 4);
}

namespace {

// Offers the readers that CardModel copies from. Each default differs from that of an empty
// CardModel (Hearts, Ace, face up, id 0), so a field left uncopied would show up in the test.
struct FakeCard
{
    CardSuit suit = CardSuit::Clubs;
    CardRank rank = CardRank::Queen;
    bool faceDown = true;
    int32_t id = 77;
    CardSuit Suit() const { return suit; }
    CardRank Rank() const { return rank; }
    bool IsFaceDown() const { return faceDown; }
    int32_t CardId() const { return id; }
};

// Again both values differ from an empty DeckModel, which is the Dealer with index 0.
struct FakeDeck
{
    DeckType Type() const { return DeckType::ExtraDeal; }
    int32_t Index() const { return 4; }
};

} // namespace

TEST(CardModel, CopiesTheCardAndFollowsFaceWhenRefreshed)
{
    FakeCard card;
    CardModel model(card);
    EXPECT_EQ(model.Suit(), CardSuit::Clubs);
    EXPECT_EQ(model.Rank(), CardRank::Queen);
    EXPECT_EQ(model.Id(), 77);
    EXPECT_TRUE(model.IsFaceDown());

    card.faceDown = false; // the card object refreshes its cached model's face on every read
    model.SetIsFaceDown(card.IsFaceDown());
    EXPECT_FALSE(model.IsFaceDown());
    EXPECT_EQ(model, CardModel(CardSuit::Clubs, CardRank::Queen, false, 77));

    // An empty model equals a face-up Ace of Hearts with id 0, so its fields alone do not tell
    // that no card was set.
    const CardModel empty;
    EXPECT_EQ(empty, CardModel(CardSuit::Hearts, CardRank::Ace, false, 0));
}

TEST(DeckModel, TakesKindAndIndexOfThePile)
{
    // The fake is a temporary that is gone after this line; the checks below read what the model
    // kept for itself.
    const DeckModel model{FakeDeck{}};
    EXPECT_EQ(model.Type(), DeckType::ExtraDeal);
    EXPECT_EQ(model.Index(), 4);
    EXPECT_EQ(model, DeckModel(DeckType::ExtraDeal, 4));
    EXPECT_NE(model, DeckModel(DeckType::Tableau, 4));
    EXPECT_EQ(DeckModel(), DeckModel(DeckType::Dealer, 0));
}
