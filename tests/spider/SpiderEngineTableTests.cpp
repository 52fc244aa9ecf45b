// The Spider table around play: what each kind of deal does with the order, the cards and the reports;
// the left-handed layout with its foundation backdrop; the dealer tap that opens the pause window only
// while no game is on; and the debug win.
#include "spider/SpiderEngineTestTable.h"

#include <cmath>
#include <string>

namespace Tindra::Spider::Testing {
namespace {

using Common::GameState;

using SpiderTableAround = SpiderTableTest;

class RecordingRatingPrompt final : public Common::IRatingPrompt
{
  public:
    void ReportRatingEvent() override {}
    void ReportCoreAction(const char* action) override { coreActions.emplace_back(action); }

    std::vector<std::string> coreActions;
};

// --- the kinds of deal -------------------------------------------------------------------------------------

struct DealKindCase
{
    Common::DealType kind;
    bool newOrder;             // the deal order changes and is stored (a daily deal: to the day's hand)
    bool newCards;             // the card objects are made anew
    const char* startEvent;    // analytics at the start of the layout; null: none
    const char* coreAction;    // what the review prompt hears; null: nothing
    Common::DealType gameKind; // the kind of the game afterwards
};

void PrintTo(const DealKindCase& c, std::ostream* out)
{
    *out << Common::NameOf(c.kind);
}

class SpiderDealKinds : public SpiderTableTest, public ::testing::WithParamInterface<DealKindCase>
{
  protected:
    void SetUp() override
    {
        table = std::make_unique<HeadlessTable>();
        SpiderGameSettings::SetPreviousCardsOrder(TwoPacksInOrder());
        SpiderGameSettings::SetSuitCountMode(SuitCountMode::FourSuit);
        SpiderCardEngine::Scene scene = table->MakeScene();
        scene.base.ratingPrompt = &rating;
        table->Start(std::move(scene));
    }

    RecordingRatingPrompt rating;
};

TEST_P(SpiderDealKinds, EachKindDealsItsOrderAndReportsItsStart)
{
    const DealKindCase& c = GetParam();
    table->Deal(Common::DealType::Random);
    ASSERT_TRUE(table->Settle());
    const std::vector<int32_t> previous = SpiderGameSettings::PreviousCardsOrder().value();
    const std::vector<Card*> cards = table->creator->AllCards();
    const size_t events = table->analytics.events.size();
    rating.coreActions.clear();

    std::vector<int32_t> hand = TwoPacksInOrder();
    std::reverse(hand.begin(), hand.end());
    switch (c.kind) {
    case Common::DealType::DailyDeal:
        table->hub.PlayDailyDeal(
            Klondike::DailyDeal(std::chrono::year{2024} / 3 / 5, 0, 31, Klondike::SpiderDailyData{2, hand}));
        break;
    case Common::DealType::Winning:
        Engine().HandlePlayWinningDeal(Klondike::SpiderDailyData{1, hand});
        break;
    default:
        table->Deal(c.kind);
        break;
    }
    ASSERT_TRUE(table->Settle());
    ASSERT_EQ(Engine().State(), GameState::Playing);

    const std::vector<int32_t> stored = SpiderGameSettings::PreviousCardsOrder().value();
    if (c.kind == Common::DealType::DailyDeal) {
        EXPECT_EQ(stored, hand) << "the day's own hand";
        EXPECT_EQ(Engine().SuitMode(), SuitCountMode::TwoSuit);
        EXPECT_EQ(SpiderGameSettings::SuitCountMode(), SuitCountMode::TwoSuit) << "the setting follows the day";
    } else {
        EXPECT_EQ(stored != previous, c.newOrder);
        EXPECT_EQ(Engine().SuitMode(), SuitCountMode::FourSuit);
    }
    EXPECT_EQ(Engine().PreviousDealCardsOrder(), stored) << "the stored order is the one dealt";
    // Column 0 is dealt the order's entries 103, 93, ... 53: its top card is entry 53 of the order dealt.
    const Card& top = *table->Column(0).TopCard();
    const int32_t index = Common::ChangeIndexWithSuitCount(Engine().SuitMode(), stored[53]);
    EXPECT_EQ(top.Suit(), Common::SuitOfIndex(index));
    EXPECT_EQ(top.Rank(), Common::RankOfIndex(index));
    EXPECT_EQ(table->creator->AllCards() != cards, c.newCards);

    const std::vector<RecordingAnalytics::Event> logged(table->analytics.events.begin() + long(events),
                                                        table->analytics.events.end());
    const auto started = std::count_if(logged.begin(), logged.end(), [](const RecordingAnalytics::Event& e) {
        return e.name == "Random_Game_Start" || e.name == "Game_Replay";
    });
    if (c.startEvent) {
        ASSERT_EQ(started, 1);
        const auto it = std::find_if(logged.begin(), logged.end(),
                                     [&](const RecordingAnalytics::Event& e) { return e.name == c.startEvent; });
        ASSERT_NE(it, logged.end());
        EXPECT_EQ(it->parameters.at("SuitsCount"), std::string(Common::NameOf(Engine().SuitMode())));
    } else {
        EXPECT_EQ(started, 0);
    }
    EXPECT_EQ(rating.coreActions, c.coreAction ? std::vector<std::string>{c.coreAction} : std::vector<std::string>{});
    EXPECT_EQ(Engine().GetDealType(), c.gameKind);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SpiderDealKinds,
    ::testing::Values(
        DealKindCase{Common::DealType::Random, true, true, "Random_Game_Start", "start_new_game",
                     Common::DealType::Random},
        DealKindCase{Common::DealType::Restart, false, false, "Game_Replay", "restart_game", Common::DealType::Random},
        DealKindCase{Common::DealType::DailyDeal, true, true, nullptr, nullptr, Common::DealType::DailyDeal},
        DealKindCase{Common::DealType::Winning, false, true, nullptr, nullptr, Common::DealType::Winning}),
    [](const ::testing::TestParamInfo<DealKindCase>& info) { return std::string(Common::NameOf(info.param.kind)); });

// --- the left-handed layout ----------------------------------------------------------------------------------

float X(const Deck& deck)
{
    return deck.Position().x;
}

TEST_F(SpiderTableAround, LeftHandedPlayMirrorsEveryRowAndKeepsTheColumnsNumberedFromTheLeft)
{
    table->Deal(Common::DealType::Random);
    ASSERT_TRUE(table->Settle());
    std::vector<float> cells, columns, stock;
    std::vector<float> cellsY, columnsY;
    for (int i = 0; i < 8; ++i) {
        cells.push_back(X(table->Cell(i)));
        cellsY.push_back(table->Cell(i).Position().y);
    }
    for (int i = 0; i < 10; ++i) {
        columns.push_back(X(table->Column(i)));
        columnsY.push_back(table->Column(i).Position().y);
    }
    for (int i = 0; i < 5; ++i)
        stock.push_back(X(table->Stock(i)));
    const float backdropX = Engine().FoundationPlaceHolder().LocalPosition().x;
    const float backdropWidth = Engine().FoundationPlaceHolder().GetSprite()->Size.x;

    SpiderGameSettings::SetIsLeftHanded(true);
    ASSERT_TRUE(table->Settle());

    // Mirroring reflects a row about one vertical line: x + x' is the same sum for every pile of every kind.
    const float sum = cells[0] + X(table->Cell(0));
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(cells[size_t(i)] + X(table->Cell(i)), sum, 1e-4f) << "cell " << i;
        EXPECT_FLOAT_EQ(table->Cell(i).Position().y, cellsY[size_t(i)]);
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(stock[size_t(i)] + X(table->Stock(i)), sum, 1e-4f) << "stock pile " << i;
    for (int i = 0; i < 10; ++i) {
        // The row of columns is reflected and renumbered, so column 0 stays the leftmost.
        EXPECT_NEAR(columns[size_t(9 - i)] + X(table->Column(i)), sum, 1e-4f) << "column " << i;
        EXPECT_FLOAT_EQ(table->Column(i).Position().y, columnsY[size_t(i)]);
    }
    EXPECT_LT(X(table->Column(0)), X(table->Column(9)));
    for (int i = 0; i < 10; ++i)
        for (const Card* card : table->Column(i).Cards())
            EXPECT_NEAR(card->GetNode().Position().x, X(table->Column(i)), 1e-4f) << "cards follow their column";

    // The backdrop spans the row of cells in either hand: centred on its middle, as wide as before.
    const float middle = (X(table->Cell(0)) + X(table->Cell(7))) * 0.5f;
    EXPECT_NEAR(Engine().FoundationPlaceHolder().LocalPosition().x, middle, 1e-4f);
    EXPECT_NEAR(backdropX, (cells[0] + cells[7]) * 0.5f, 1e-4f);
    EXPECT_NEAR(Engine().FoundationPlaceHolder().GetSprite()->Size.x, backdropWidth, 1e-4f);
    EXPECT_GT(backdropWidth, std::fabs(cells[7] - cells[0])) << "wider than the distance between the end cells";
}

// --- the dealer tap ------------------------------------------------------------------------------------------

TEST_F(SpiderTableAround, ATapOnTheDealerOpensThePauseWindowOnlyWhenNoGameIsOn)
{
    // Cards a position does not use wait face down on the dealer pile, so it has a card to tap in play.
    Put(Filled({}));
    ASSERT_TRUE(table->Dealer().HasCards());
    ASSERT_TRUE(table->Tap(*table->Dealer().TopCard()));
    EXPECT_EQ(table->hud.dealerClicksInIdle, 0) << "in play";

    Engine().SetState(GameState::Win);
    ASSERT_TRUE(table->Tap(*table->Dealer().TopCard()));
    EXPECT_EQ(table->hud.dealerClicksInIdle, 0) << "while the win window is open";

    table->hub.CloseWinWindow();
    ASSERT_EQ(Engine().State(), GameState::Idle);
    ASSERT_TRUE(table->Tap(*table->Dealer().TopCard()));
    EXPECT_EQ(table->hud.dealerClicksInIdle, 1) << "after the win window has closed";
}

// --- the debug win -------------------------------------------------------------------------------------------

TEST_F(SpiderTableAround, TheDebugWinOpensTheWinWindowForTheCurrentValuesAndRecordsNothing)
{
    Position position = Filled({});
    position.score = 321;
    position.moves = 12;
    Put(position);

    table->hub.CheatWin();

    ASSERT_EQ(table->hud.winWindows.size(), 1u);
    const std::vector<std::any>& window = table->hud.winWindows[0];
    ASSERT_EQ(window.size(), 7u);
    EXPECT_EQ(std::any_cast<int>(window[0]), 321);
    EXPECT_EQ(std::any_cast<int>(window[2]), 12);
    EXPECT_EQ(std::any_cast<SuitCountMode>(window[3]), SuitCountMode::FourSuit);
    EXPECT_EQ(Engine().State(), GameState::Playing);
    EXPECT_TRUE(table->statistics.wins.empty());
    EXPECT_EQ(table->savedGame.deletes, 0) << "the game goes on";
}

} // namespace
} // namespace Tindra::Spider::Testing
