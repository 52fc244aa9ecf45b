// Daily deals in the engine: the win of a daily deal records its results in the store and shows the old
// ones, and the refresh deals the day again from a fresh shuffle.
#include "spider/SpiderEngineTestTable.h"

namespace Tindra::Spider::Testing {
namespace {

using Common::DealType;
using Common::GameState;

class RecordingDailyDeals final : public IDailyDealResults
{
  public:
    std::optional<Klondike::WinLevelResults> GetWinLevelResults(const Klondike::DailyDeal& day) override
    {
        asked.push_back(day.Date());
        return previous;
    }
    void SetDailyDealPuzzlePassed(const Klondike::DailyDeal& day, const Klondike::WinLevelResults& results) override
    {
        passed.push_back({day.Date(), results});
    }
    std::optional<Klondike::SpiderDailyData> RefreshDailyDeal(const Klondike::DailyDeal& day) override
    {
        refreshed.push_back(day.Date());
        return fresh;
    }

    std::optional<Klondike::WinLevelResults> previous;
    std::optional<Klondike::SpiderDailyData> fresh;
    std::vector<Klondike::CalendarDate> asked, refreshed;
    std::vector<std::pair<Klondike::CalendarDate, Klondike::WinLevelResults>> passed;
};

class SpiderDailyDeal : public SpiderTableTest
{
  protected:
    void BeforeStart() override {}
    // Replaces the base set-up without calling it: the store has to be in the scene before Start
    // takes the scene over. The card order and suit mode are set first as well.
    void SetUp() override
    {
        table = std::make_unique<HeadlessTable>();
        SpiderGameSettings::SetPreviousCardsOrder(TwoPacksInOrder());
        SpiderGameSettings::SetSuitCountMode(SuitCountMode::FourSuit);
        SpiderCardEngine::Scene scene = table->MakeScene();
        scene.dailyDeals = &store;
        scene.hintFinderFactory = [this](IHints&) { return std::make_unique<RecordingHintFinder>(hints); };
        table->Start(std::move(scene));
    }

    // The slashes build a calendar date rather than divide: 2024 / 3 / 5 is 5 March 2024, which
    // the analytics check below expects as "20240305".
    static constexpr Klondike::CalendarDate Day = std::chrono::year{2024} / 3 / 5;
    RecordingDailyDeals store;
};

TEST_F(SpiderDailyDeal, AWonDailyDealMarksItsDayAndShowsTheResultsItHadBefore)
{
    // None of these three numbers equals the 160 moves of the new win, so old and new results
    // cannot be confused unnoticed.
    store.previous = Klondike::WinLevelResults{300, 5000, 150};
    Position position;
    // Seven runs are home and the eighth lacks only its Ace, which lies alone in column 1, so a
    // single move wins.
    position.completedRuns = {CardSuit::Hearts, CardSuit::Hearts, CardSuit::Diamonds, CardSuit::Diamonds,
                              CardSuit::Clubs,  CardSuit::Clubs,  CardSuit::Spades};
    position.columns[0] = SuitRun(CardSuit::Spades, 12, 1);
    position.columns[1] = {"AS"};
    position.dealType = DealType::DailyDeal;
    position.dailyDeal = Klondike::DailyDeal(Day, 4, 31, Klondike::SpiderDailyData{4, TwoPacksInOrder()});
    // The half second makes truncation visible: 280.5 has to be stored as 280, while analytics
    // gets the fraction too.
    position.time = 280.5f;
    position.moves = 159;
    Put(position);

    // The tap names no target, so the engine has to pick column 0 itself. It counts as one move:
    // 159 + 1 = 160.
    ASSERT_TRUE(table->Tap(*table->Column(1).TopCard()));
    ASSERT_TRUE(table->Settle());
    ASSERT_EQ(Engine().State(), GameState::Win);

    ASSERT_EQ(store.passed.size(), 1u);
    EXPECT_EQ(store.passed[0].first, Day);
    const Klondike::WinLevelResults& results = store.passed[0].second;
    EXPECT_EQ(results.Time, int(Engine().Timer().ElapsedTime())) << "whole seconds";
    EXPECT_EQ(results.Score, table->Score());
    EXPECT_EQ(results.Moves, 160);
    ASSERT_TRUE(Engine().OldDailyDealResults());
    EXPECT_EQ(*Engine().OldDailyDealResults(), *store.previous);

    ASSERT_EQ(table->hud.winWindows.size(), 1u);
    // The window's parameters are read by position, and any_cast throws unless the stored type
    // matches exactly, so both their order and their types are fixed here.
    const std::vector<std::any>& window = table->hud.winWindows[0];
    EXPECT_EQ(std::any_cast<DealType>(window[4]), DealType::DailyDeal);
    EXPECT_EQ(std::any_cast<Klondike::DailyDeal>(window[5]).Date(), Day);
    EXPECT_EQ(std::any_cast<Klondike::WinLevelResults>(window[6]), *store.previous);

    // The win has to be the last event sent; one logged after it would fail these checks.
    const RecordingAnalytics::Event& win = table->analytics.events.back();
    EXPECT_EQ(win.name, "DailyDeal_Game_Win");
    EXPECT_EQ(win.parameters.at("Date"), "20240305");
    EXPECT_EQ(win.parameters.at("SuitsCount"), "FourSuit");
    ASSERT_TRUE(win.valueToSum);
    EXPECT_FLOAT_EQ(*win.valueToSum, Engine().Timer().ElapsedTime());
}

TEST_F(SpiderDailyDeal, TheRefreshDealsTheSameDayAgainFromTheStoresFreshShuffle)
{
    std::vector<int32_t> first = TwoPacksInOrder();
    // The day's own suit count, 2, must override the four suits chosen in SetUp.
    table->hub.PlayDailyDeal(Klondike::DailyDeal(Day, 4, 31, Klondike::SpiderDailyData{2, first}));
    ASSERT_TRUE(table->Settle());
    ASSERT_EQ(Engine().SuitMode(), SuitCountMode::TwoSuit);

    // The fresh shuffle differs from the first in both card order and suit count, so a deal from
    // the old data fails either check.
    std::vector<int32_t> second = first;
    std::reverse(second.begin(), second.end());
    store.fresh = Klondike::SpiderDailyData{1, second};
    table->hub.RefreshDailyDeal();
    table->hub.Play(DealType::DailyDeal); // the pause window raises both; the second finds a deal running
    ASSERT_TRUE(table->Settle());

    // One entry only: the Play call that follows the refresh must not ask the store again.
    ASSERT_EQ(store.refreshed.size(), 1u);
    EXPECT_EQ(store.refreshed[0], Day);
    EXPECT_EQ(Engine().SuitMode(), SuitCountMode::OneSuit);
    EXPECT_EQ(SpiderGameSettings::PreviousCardsOrder(), second);
    ASSERT_TRUE(Engine().CurrentDailyDeal());
    // Cup progress and month length carry over from the day being played; only its Spider data is
    // replaced.
    EXPECT_EQ(Engine().CurrentDailyDeal()->CupProgress(), 4);
    EXPECT_EQ(Engine().CurrentDailyDeal()->MonthDaysCount(), 31);
    EXPECT_EQ(Engine().CurrentDailyDeal()->SpiderData.Hand, second);
    EXPECT_EQ(table->statistics.losses.size(), 1u) << "the refreshed day abandons the game in play";
}

} // namespace
} // namespace Tindra::Spider::Testing
