// The calendar on the daily deal window's shipped layout, over a real store on a fixed today: the culture's
// first day of the week, which days are greyed, the cup counts, the month limits, and the deal that play
// hands over for a won and an unwon day.
#include "DailyFixture.h"

#include "daily/ui/DailyDealWindow.h"
#include "events/Communicator.h"
#include "host/Localization.h"
#include "host/Screen.h"
#include "host/Tween.h"
#include "host/headless/HeadlessBackend.h"
#include "support/UiFixture.h"
#include "ui/LayoutFile.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace Tindra::Testing {
namespace {

using Klondike::Calendar;
using Klondike::DailyDealWindow;

class CalendarTest : public DailyTest
{
  protected:
    void SetUp() override
    {
        DailyTest::SetUp();
        Host::Localization::SetLanguage("en");
    }
    void TearDown() override
    {
        window.reset();
        Calendar::Clear();
        Host::Localization::SetLanguage("en");
        DailyTest::TearDown();
    }

    // The window over a store launched on `today`, opened as the manager would open it.
    Calendar& Show(CalendarDate today, Klondike::DailyDealDesign design = ShortCalendar)
    {
        store = &LaunchOn(today, design);
        const std::filesystem::path designer = std::filesystem::path(SPIDER_ASSETS_DIR) / "designer";
        std::string error;
        const auto theme = UI::Theme::Load(UI::Theme::PathIn(designer), &error);
        EXPECT_TRUE(theme) << error;
        window = std::make_unique<DailyDealWindow>(hub, [this]() -> DailyDealManager& { return *store; });
        EXPECT_TRUE(window->LoadLayout(designer, *theme, &error)) << error;
        window->GetCalendar().Init(*window);
        return window->GetCalendar();
    }
    std::string Text(const std::string& pathInCalendar) const
    {
        const UI::Widget* w = window->Find("Panel/CalendarPlace/Calendar/" + pathInCalendar);
        return w && w->text ? w->text->text : "<none>";
    }
    static int Blanks(const Calendar& calendar)
    {
        int blanks = 0;
        for (const auto& item : calendar.Items())
            blanks += item.Day() < 0;
        return blanks;
    }
    // Ends the running month slide at once.
    static void FinishSlide() { Host::Tweens::KillEverything(true); }

    Common::Communicator hub;
    DailyDealManager* store = nullptr;
    std::unique_ptr<DailyDealWindow> window;
};

struct WeekCase
{
    const char* name;
    const char* language;
    CalendarDate today;
    const char* firstHeader;
    const char* lastHeader;
    int blanks;
};

void PrintTo(const WeekCase& c, std::ostream* os)
{
    *os << c.name;
}

class CalendarWeekTest : public CalendarTest, public ::testing::WithParamInterface<WeekCase>
{
};

TEST_P(CalendarWeekTest, TheWeekStartsOnTheCulturesFirstDay)
{
    const WeekCase& c = GetParam();
    Host::Localization::SetLanguage(c.language);
    const Calendar& calendar = Show(c.today);
    EXPECT_EQ(Text("Weekdays/Day0"), c.firstHeader);
    EXPECT_EQ(Text("Weekdays/Day6"), c.lastHeader);
    EXPECT_EQ(Blanks(calendar), c.blanks);
    ASSERT_FALSE(calendar.Items().empty());
    EXPECT_EQ(calendar.Items().back().Day(), calendar.MonthDaysCount());
}

INSTANTIATE_TEST_SUITE_P(
    Cultures, CalendarWeekTest,
    ::testing::Values(
        // March 2024 begins on a Friday.
        WeekCase{"EnglishMarch", "en", Day(2024, 3, 5), "Sun", "Sat", 5},
        WeekCase{"GermanMarch", "de", Day(2024, 3, 5), "Mo", "So", 4},
        // September 2024 begins on a Sunday: the first day of the English week, the last of the German.
        WeekCase{"EnglishMonthOnItsFirstDay", "en", Day(2024, 9, 10), "Sun", "Sat", 0},
        WeekCase{"GermanMonthOnItsLastDay", "de", Day(2024, 9, 10), "Mo", "So", 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CalendarTest, DaysAfterTodayAreGreyedButAWonDayStaysTappableWithItsCup)
{
    // A win recorded for a later day (a clock set back) still shows its cup and can be picked.
    LaunchOn(Day(2024, 3, 20), ShortCalendar).SetDailyDealPuzzlePassed(Day(2024, 3, 20), {100, 900, 90});
    const Calendar& calendar = Show(Day(2024, 3, 5));
    EXPECT_EQ(Text("Header/Month"), "March 2024");
    for (const auto& item : calendar.Items()) {
        if (item.Day() < 0) {
            EXPECT_FALSE(item.IsTappable()) << "a blank";
            continue;
        }
        const bool expected = item.Day() <= 5 || item.Day() == 20;
        EXPECT_EQ(item.IsTappable(), expected) << "day " << item.Day();
        EXPECT_EQ(item.IsPassed(), item.Day() == 20) << "day " << item.Day();
        const UI::Widget* passed = item.Cell().Find("Passed");
        const UI::Widget* number = item.Cell().Find("Number");
        EXPECT_EQ(passed->active, item.Day() == 20) << "the won mark replaces the number";
        EXPECT_EQ(number->active, item.Day() != 20);
    }
    EXPECT_TRUE(calendar.Items()[5 + 4].IsSelected()) << "today, the 5th, is selected";
}

TEST_F(CalendarTest, DaysBeyondTheStoresWindowAreGreyed)
{
    // 2021-06-09 lies 1000 days before 2024-03-05, one day too far back: June 2021 offers the 10th on.
    Calendar& calendar = Show(Day(2024, 3, 5), {2019, 1});
    for (int i = 0; i < 33; ++i) {
        calendar.PreviousMonth();
        FinishSlide();
    }
    ASSERT_EQ(Calendar::ShownMonth(), Day(2021, 6, 1));
    for (const auto& item : calendar.Items())
        if (item.Day() > 0)
            EXPECT_EQ(item.IsTappable(), item.Day() >= 10) << "day " << item.Day();
    // Three more months back is the limit of 36 months.
    for (int i = 0; i < 5; ++i) {
        calendar.PreviousMonth();
        FinishSlide();
    }
    EXPECT_EQ(Calendar::ShownMonth(), Day(2021, 3, 1));
}

TEST_F(CalendarTest, MonthChangesStopAtTheLimitsAndWaitForTheSlide)
{
    Calendar& calendar = Show(Day(2024, 3, 5)); // the store begins in February 2024
    calendar.NextMonth();
    EXPECT_EQ(Calendar::ShownMonth(), Day(2024, 3, 1)) << "never after the current month";
    EXPECT_FALSE(calendar.IsSetupStarted());

    calendar.PreviousMonth();
    EXPECT_TRUE(calendar.IsSetupStarted());
    EXPECT_EQ(Calendar::ShownMonth(), Day(2024, 2, 1));
    calendar.NextMonth();
    EXPECT_EQ(Calendar::ShownMonth(), Day(2024, 2, 1)) << "refused while the first slide runs";
    FinishSlide();
    EXPECT_FALSE(calendar.IsSetupStarted());
    EXPECT_EQ(calendar.MonthDaysCount(), 29);
    EXPECT_EQ(Text("Header/Month"), "February 2024");

    calendar.PreviousMonth();
    EXPECT_EQ(Calendar::ShownMonth(), Day(2024, 2, 1)) << "the store's first month";
    calendar.NextMonth();
    FinishSlide();
    EXPECT_EQ(Calendar::ShownMonth(), Day(2024, 3, 1));
}

TEST_F(CalendarTest, CupProgressCountsTheMonthsWonDaysAndPlayHandsOverTheOthers)
{
    DailyDealManager& first = LaunchOn(Day(2024, 3, 5), ShortCalendar);
    for (unsigned d : {1u, 3u, 4u})
        first.SetDailyDealPuzzlePassed(Day(2024, 3, d), {200, 1000, 100});
    first.SetDailyDealPuzzlePassed(Day(2024, 2, 10), {200, 1000, 100}); // another month's cup
    Calendar& calendar = Show(Day(2024, 3, 5));
    EXPECT_EQ(calendar.CupProgress(), 3);
    EXPECT_EQ(calendar.MonthDaysCount(), 31);
    EXPECT_EQ(window->Find("Panel/CupPanel/Progress")->text->text, "3/31");
    EXPECT_EQ(window->Find("Panel/CupPanel/MonthDay")->text->text, "Mar 5");

    // Today is not won: the deal carries all three won days.
    window->OnPlayButtonClicked();
    ASSERT_TRUE(window->LastStartedDeal());
    EXPECT_EQ(window->LastStartedDeal()->CupProgress(), 3);
    EXPECT_EQ(window->LastStartedDeal()->MonthDaysCount(), 31);
    EXPECT_EQ(window->LastStartedDeal()->SpiderData, store->GetDailyDealPuzzle(Day(2024, 3, 5)));

    // A won day carries the month's other won days; its win will count it again.
    calendar.Init(*window);
    calendar.OnItemClicked(const_cast<Klondike::CalendarItem&>(calendar.Items()[5 + 2]));
    EXPECT_EQ(Calendar::SelectedDate(), Day(2024, 3, 3));
    EXPECT_EQ(window->Find("Panel/CupPanel/MonthDay")->text->text, "Mar 3");
    window->OnPlayButtonClicked();
    EXPECT_EQ(window->LastStartedDeal()->Date(), Day(2024, 3, 3));
    EXPECT_EQ(window->LastStartedDeal()->CupProgress(), 2);
}

TEST_F(CalendarTest, RefreshPlaysAFreshDealOfTheDayAndKeepsItsResults)
{
    Show(Day(2024, 3, 5));
    const WinLevelResults results{300, 5000, 150};
    store->SetDailyDealPuzzlePassed(Day(2024, 3, 5), results);
    const SpiderDailyData before = store->GetDailyDealPuzzle(Day(2024, 3, 5));
    window->RefreshDailyDeal();
    ASSERT_TRUE(window->LastStartedDeal());
    const SpiderDailyData& started = window->LastStartedDeal()->SpiderData;
    EXPECT_EQ(started, store->GetDailyDealPuzzle(Day(2024, 3, 5))) << "the day now keeps the fresh deal";
    EXPECT_NE(started.Hand, before.Hand);
    EXPECT_EQ(store->GetWinLevelResults(Day(2024, 3, 5)), results);
    EXPECT_EQ(window->LastStartedDeal()->CupProgress(), 0) << "today is won: its own win is not counted in advance";
}

TEST_F(CalendarTest, AWonDayPickedBeforeReopeningMovesToTheLatestUnwonDayBeforeIt)
{
    DailyDealManager& first = LaunchOn(Day(2024, 3, 5), ShortCalendar);
    for (unsigned d : {3u, 4u, 5u})
        first.SetDailyDealPuzzlePassed(Day(2024, 3, d), {200, 1000, 100});
    Calendar& calendar = Show(Day(2024, 3, 5));
    // Reopened without Clear(): the selection is kept and moves off the won day.
    calendar.Init(*window);
    EXPECT_EQ(Calendar::SelectedDate(), Day(2024, 3, 2));
}

TEST_F(CalendarTest, AChangeOfLanguageRebuildsTheMonthForTheNewWeek)
{
    Calendar& calendar = Show(Day(2024, 3, 5));
    calendar.OnItemClicked(const_cast<Klondike::CalendarItem&>(calendar.Items()[5 + 2]));
    Host::Localization::SetLanguage("de");
    calendar.Relocalize();
    EXPECT_EQ(Text("Weekdays/Day0"), "Mo");
    EXPECT_EQ(Blanks(calendar), 4);
    EXPECT_EQ(Text("Header/Month").rfind(Host::Localization::Get("DAILY_DEALS_MARCH"), 0), 0u);
    EXPECT_TRUE(calendar.Items()[4 + 2].IsSelected()) << "the picked 3rd stays picked";
}

TEST_F(CalendarTest, GermanCupPanelPutsTheDayFirst)
{
    Host::Localization::SetLanguage("de");
    Show(Day(2024, 3, 5));
    EXPECT_EQ(window->Find("Panel/CupPanel/MonthDay")->text->text, "5 " + Host::Localization::Get("DAILY_DEALS_MAR"));
    EXPECT_EQ(window->Find("Panel/CupPanel/Year")->text->text, "2024");
}

} // namespace
} // namespace Tindra::Testing

namespace Tindra::Testing {
namespace {

// The window under its manager on the headless backend, turned while open.
TEST_F(CalendarTest, TurningMovesTheCalendarToTheOtherLayoutAndFitsItsCellsAgain)
{
    Host::HeadlessBackend backend;
    Host::FrameLoop::SetBackend(&backend);
    Host::Screen::SetSize(1080, 1920);
    Host::Screen::SetSafeArea({0, 0, 1080, 1920});
    Show(Day(2024, 3, 5));
    UI::Testing::RecordingUiHub uiHub;
    auto manager = std::make_unique<UI::UIManagerNew>(std::vector<UI::UIWindow*>{window.get()}, nullptr, uiHub);
    manager->Init();
    manager->OpenWindow(*window);
    Host::HeadlessBackend::StepSeconds(0.5f);
    // The place that holds the calendar: above a cell lie its grid, the slide, the viewport and the calendar.
    auto calendarParent = [&] {
        const UI::Widget* at = &window->GetCalendar().Items().front().Cell();
        for (int i = 0; i < 5; ++i)
            at = at->Parent();
        return at;
    };
    ASSERT_EQ(calendarParent()->PathFrom(&window->Root()), "Portrait/Panel/CalendarPlace");
    auto markFitsItsCell = [&] {
        // Today's selection mark, sized from the laid-out cell.
        const UI::Widget& cell = window->GetCalendar().Items()[5 + 4].Cell();
        const float side = std::min(cell.worldRect.width, cell.worldRect.height) * 0.86f;
        return std::abs(cell.Find("Selected")->rt.sizeDelta.x - side) < 0.5f;
    };
    EXPECT_TRUE(markFitsItsCell());
    const float portraitWidth = window->GetCalendar().Items().front().Cell().worldRect.width;

    Host::Screen::SetSize(1920, 1080);
    Host::Screen::SetSafeArea({0, 0, 1920, 1080});
    Host::HeadlessBackend::StepFrames(1);
    EXPECT_EQ(calendarParent()->PathFrom(&window->Root()), "Landscape/Panel/CalendarPlace");
    Host::HeadlessBackend::StepFrames(3);
    const UI::Widget& cell = window->GetCalendar().Items().front().Cell();
    EXPECT_NEAR(cell.worldRect.width, cell.Parent()->worldRect.width / 7, 0.5f);
    EXPECT_NE(cell.worldRect.width, portraitWidth);
    EXPECT_TRUE(markFitsItsCell()) << "the marks are fitted again after the turn";

    manager.reset();
    Host::FrameLoop::SetBackend(nullptr);
    Host::FrameLoop::ResetAll();
}

} // namespace
} // namespace Tindra::Testing
