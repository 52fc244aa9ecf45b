// The Spider deal on the headless table: where each card of a known order lands, the suit modes, what a
// deal announces and records, restarts, and abandoned games.
#include "spider/SpiderEngineTestTable.h"

namespace Tindra::Spider::Testing {
namespace {

using Common::DealType;
using Common::GameState;

// Fixture for the deal tests. A test sets options, asks the table for a deal, and calls Settle to
// let it finish before reading piles, settings, statistics and analytics. Checks placed between
// Deal and Settle look at the table while cards are still moving, so moving a Settle call changes
// what a test proves.
class SpiderDeal : public SpiderTableTest
{
  protected:
    // Keeps the pile's own order, with the first card dealt at the front and the top card last, so
    // comparing with a literal list checks the order as well as the contents.
    std::vector<int> Ids(const Deck& pile) const
    {
        std::vector<int> ids;
        for (const Card* card : pile.Cards())
            ids.push_back(card->CardId());
        return ids;
    }
};

TEST_F(SpiderDeal, AKnownOrderLandsCardByCardInColumnsAndStock)
{
    // A daily deal hands the engine its order; every card's id is its position in it.
    std::vector<int32_t> hand = TwoPacksInOrder();
    Common::Shuffler::Shuffle(hand);
    // The 4 is the suit count that comes back as FourSuit in the stored settings, and the 5th of
    // March is what Day() is checked against.
    Klondike::DailyDeal deal(std::chrono::year{2024} / 3 / 5, 2, 31, Klondike::SpiderDailyData{4, hand});
    table->hub.PlayDailyDeal(deal);
    ASSERT_TRUE(table->Settle());

    // Dealing takes the highest id first and goes across the ten columns, so card id lands in
    // column (103 - id) % 10 at depth (103 - id) / 10. Id 64 gives 39: column 9, depth 3. The 54
    // column cards end at id 50, which leaves the sixth row only for columns 0 to 3.
    EXPECT_EQ(Ids(table->Column(0)), (std::vector<int>{103, 93, 83, 73, 63, 53}));
    EXPECT_EQ(Ids(table->Column(3)), (std::vector<int>{100, 90, 80, 70, 60, 50}));
    EXPECT_EQ(Ids(table->Column(4)), (std::vector<int>{99, 89, 79, 69, 59}));
    EXPECT_EQ(Ids(table->Column(9)), (std::vector<int>{94, 84, 74, 64, 54}));
    // Ids 49 to 0 go to the stock in tens, pile 4 first and pile 0 last.
    EXPECT_EQ(Ids(table->Stock(4)), (std::vector<int>{49, 48, 47, 46, 45, 44, 43, 42, 41, 40}));
    EXPECT_EQ(Ids(table->Stock(0)), (std::vector<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_FALSE(table->Dealer().HasCards());

    for (int c = 0; c < 10; ++c) {
        const Deck& column = table->Column(c);
        ASSERT_EQ(column.CardsCount(), c < 4 ? 6 : 5);
        for (const Card* card : column.Cards()) {
            const bool top = card == column.TopCard();
            EXPECT_EQ(card->IsFaceDown(), !top) << "column " << c;
            EXPECT_EQ(card->IsDragable(), top);
            // The id is only a position in the order; the value stored there determines suit and
            // rank.
            const int32_t index = hand[size_t(card->CardId())];
            EXPECT_EQ(card->Suit(), Common::SuitOfIndex(index));
            EXPECT_EQ(card->Rank(), Common::RankOfIndex(index));
        }
    }
    for (int s = 0; s < 5; ++s)
        for (const Card* card : table->Stock(s).Cards()) {
            EXPECT_TRUE(card->IsFaceDown());
            EXPECT_FALSE(card->IsDragable());
        }

    // The daily deal's order and suit count become the stored ones.
    EXPECT_EQ(SpiderGameSettings::PreviousCardsOrder(), hand);
    EXPECT_EQ(SpiderGameSettings::SuitCountMode(), SuitCountMode::FourSuit);
    EXPECT_EQ(Engine().GetDealType(), DealType::DailyDeal);
    // Stops the test here if there is no daily deal, because the next line dereferences it.
    ASSERT_TRUE(Engine().CurrentDailyDeal());
    EXPECT_EQ(Engine().CurrentDailyDeal()->Day(), 5);
}

struct SuitModeCase
{
    SuitCountMode mode;
    // Expected number of cards per suit. The order must match the numeric values of the suit enum,
    // since the counts are gathered by casting Suit() to an index.
    int hearts, diamonds, clubs, spades;
};

// GoogleTest finds this by argument-dependent lookup and shows the mode's name for a failing case
// instead of raw bytes.
void PrintTo(const SuitModeCase& c, std::ostream* out)
{
    *out << Common::NameOf(c.mode);
}

class SpiderDealSuits : public SpiderDeal, public ::testing::WithParamInterface<SuitModeCase>
{
};

TEST_P(SpiderDealSuits, TheSuitCountModeDecidesTheSuitsOfTheNextRandomDeal)
{
    // Set before the deal is requested, because the deal takes its mode from the settings.
    SpiderGameSettings::SetSuitCountMode(GetParam().mode);
    table->Deal(DealType::Random);
    ASSERT_TRUE(table->Settle());

    std::array<int, 4> suits{};
    std::array<int, 52> copies{};
    for (const Card* card : table->creator->AllCards()) {
        ++suits[size_t(card->Suit())];
        // Index() is suit * 13 + rank, so both copies of a card from two packs count in the same
        // slot.
        ++copies[size_t(card->Index())];
    }
    // Two suits give 52 cards each, so 4 copies of each rank; one suit gives 8 copies and four
    // suits give 2. An absent suit has 0 throughout and passes the loop below as well.
    EXPECT_EQ(suits, (std::array<int, 4>{GetParam().hearts, GetParam().diamonds, GetParam().clubs, GetParam().spades}));
    // Whatever the mode, the cards make eight complete runs: each rank of a present suit equally often.
    for (int suit = 0; suit < 4; ++suit)
        for (int rank = 1; rank < 13; ++rank)
            EXPECT_EQ(copies[size_t(suit * 13 + rank)], copies[size_t(suit * 13)]);
    EXPECT_EQ(Engine().SuitMode(), GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(Modes, SpiderDealSuits,
                         ::testing::Values(SuitModeCase{SuitCountMode::OneSuit, 0, 0, 0, 104},
                                           SuitModeCase{SuitCountMode::TwoSuit, 52, 0, 0, 52},
                                           SuitModeCase{SuitCountMode::FourSuit, 26, 26, 26, 26}));

TEST_F(SpiderDeal, ARandomDealShufflesStartsFromZeroAndSavesTheNewGame)
{
    // A copy, taken first because the deal replaces the stored order.
    const std::vector<int32_t> before = *SpiderGameSettings::PreviousCardsOrder();
    table->Deal(DealType::Random);
    // Deal returns while the cards are still being dealt; Playing is reached only after Settle.
    EXPECT_EQ(Engine().State(), GameState::Dealing);
    ASSERT_TRUE(table->Settle());

    EXPECT_EQ(Engine().State(), GameState::Playing);
    const std::vector<int32_t> after = *SpiderGameSettings::PreviousCardsOrder();
    EXPECT_NE(after, before);
    EXPECT_TRUE(Common::IsValidDealOrder(after));
    EXPECT_EQ(Engine().PreviousDealCardsOrder(), after);

    EXPECT_EQ(table->Score(), 0);
    EXPECT_EQ(table->Moves(), 0);
    EXPECT_FALSE(Engine().GetMover().HasHistory());
    ASSERT_TRUE(table->savedGame.game);
    EXPECT_EQ(PositionOf(*table->savedGame.game), PositionOf(Engine().CaptureState()));
    EXPECT_EQ(table->CountTrace("StartCheckTouchTime 15"), 1) << "automatic hints are on by default";
    // Guards the back() calls below, which are undefined on an empty vector.
    ASSERT_FALSE(table->analytics.events.empty());
    EXPECT_EQ(table->analytics.events.back().name, "Random_Game_Start");
    EXPECT_EQ(table->analytics.events.back().parameters.at("SuitsCount"), "FourSuit");
    EXPECT_EQ(table->CountSound("Shuffle"), 1);
    EXPECT_EQ(table->CountSound("FillDeck"), 5);
}

TEST_F(SpiderDeal, AutomaticHintsFollowTheSettingAtTheEndOfEachDeal)
{
    SpiderGameSettings::SetAutoHintOn(false);
    table->Deal(DealType::Random);
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(table->CountTrace("StopCheckTouchTime"), 1);
    EXPECT_EQ(table->CountTrace("StartCheckTouchTime"), 0);
    EXPECT_FALSE(table->touchInput->IsCheckTouchTime());
}

TEST_F(SpiderDeal, TheDealHoldsTouchesOffUntilTheStockIsFilled)
{
    table->Deal(DealType::Random);
    table->Seconds(1.5f);
    // Makes sure 1.5 seconds still falls within the deal; otherwise the flag check below would say
    // nothing about dealing.
    ASSERT_EQ(Engine().State(), GameState::Dealing);
    EXPECT_TRUE(CardEngineFlags::IsCardAnimated);
    ASSERT_TRUE(table->Settle());
    EXPECT_FALSE(CardEngineFlags::IsCardAnimated);
}

TEST_F(SpiderDeal, ARestartDealsTheSameGameAgainWithTheSameCards)
{
    table->Deal(DealType::Random);
    ASSERT_TRUE(table->Settle());
    const TablePosition dealt = PositionOf(Engine().CaptureState());
    // Copies the pointers, so the later comparison tests for the same card objects and not merely
    // equal cards.
    const std::vector<Card*> cards = table->creator->AllCards();
    ASSERT_TRUE(table->TapStock());
    ASSERT_TRUE(table->Settle());
    // Without a changed position, a restart that did nothing would pass the comparison with the
    // first deal.
    ASSERT_NE(PositionOf(Engine().CaptureState()), dealt);
    // Differs from the running game's FourSuit, so the mode check after the restart can tell the
    // game's own mode from the setting.
    SpiderGameSettings::SetSuitCountMode(SuitCountMode::OneSuit);

    table->Deal(DealType::Restart);
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(LookOf(PositionOf(Engine().CaptureState())), LookOf(dealt));
    EXPECT_EQ(table->creator->AllCards(), cards) << "a restart keeps the card objects";
    EXPECT_EQ(Engine().SuitMode(), SuitCountMode::FourSuit) << "a restart replays the game in its own mode";
    // The restarted game keeps the type of its first deal; Restart does not become its type.
    EXPECT_EQ(Engine().GetDealType(), DealType::Random);
    EXPECT_EQ(table->Moves(), 0);
    EXPECT_EQ(table->analytics.events.back().name, "Game_Replay");
}

TEST_F(SpiderDeal, ADealAskedForDuringPlayRecordsTheAbandonedGameAsLost)
{
    // At the start nothing is in play: no loss.
    table->Deal(DealType::Random);
    ASSERT_TRUE(table->Settle());
    EXPECT_TRUE(table->statistics.losses.empty());

    // Changing the mode before the second deal separates the abandoned game's mode from the new
    // one in the recorded loss.
    SpiderGameSettings::SetSuitCountMode(SuitCountMode::TwoSuit);
    table->Deal(DealType::Random);
    // Checked without Settle: the loss is recorded within the Deal call itself.
    ASSERT_EQ(table->statistics.losses.size(), 1u);
    EXPECT_EQ(table->statistics.losses[0], SuitCountMode::FourSuit) << "the mode of the abandoned game";
    EXPECT_EQ(table->analytics.events.back().name, "Game_Loss");
    // A second request while dealing is refused and records nothing.
    table->Deal(DealType::Random);
    EXPECT_EQ(table->statistics.losses.size(), 1u);
    ASSERT_TRUE(table->Settle());
    EXPECT_EQ(Engine().SuitMode(), SuitCountMode::TwoSuit);
}

TEST_F(SpiderDeal, ATapOnTheDealerBeforeAnyGameOpensThePauseWindow)
{
    ASSERT_EQ(Engine().State(), GameState::Default);
    ASSERT_TRUE(table->Tap(*table->Dealer().TopCard()));
    EXPECT_EQ(table->hud.dealerClicksInIdle, 1);
    // All 104 cards still on the dealer shows that the tap did not start a deal.
    EXPECT_EQ(table->Dealer().CardsCount(), 104);
}

} // namespace
} // namespace Tindra::Spider::Testing
