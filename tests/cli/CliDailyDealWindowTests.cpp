// The daily deal window through the driver on 2024-03-05: pick a day and play it, the reminder toggle,
// swipes between months, and the way from a won game's window to a daily deal.
#include "CliFixture.h"

#include "platform/OstrelAnalytics.h"

#include <fstream>

namespace Tindra::Spider::Testing {
namespace {

const std::string CalendarPath = "DailyDealWindow/Panel/CalendarPlace/Calendar/";

// The parameters of every logged event of that name.
std::vector<std::string> Logged(const std::string& name)
{
    std::ifstream in(Host::SaveFiles::DataFolder() / Common::OstrelAnalytics::LogFileName);
    std::vector<std::string> found;
    for (std::string line; std::getline(in, line);) {
        const Json event = Json::parse(line, nullptr, false);
        if (event.is_object() && event.value("event", "") == name)
            found.push_back(event.value("parameters", ""));
    }
    return found;
}

class CliDailyDealWindowTest : public CliTest
{
  protected:
    void Open()
    {
        Start({"--today", "2024-03-05"});
        DealAndSettle();
        Ok({{"cmd", "ui"}, {"open", "DailyDealWindow"}});
        Ok({{"cmd", "settle"}});
    }
    std::string Month() { return Control(Ok({{"cmd", "ui"}}), CalendarPath + "Header/Month").value("text", ""); }
};

TEST_F(CliDailyDealWindowTest, PickADayAndPlayIt)
{
    Open();
    Json ui = Ok({{"cmd", "ui"}});
    EXPECT_EQ(Control(ui, "DailyDealWindow/Panel/CupPanel/MonthDay")["text"], "Mar 5");
    // March 2024 starts on a Friday: five blanks, so the 3rd is cell 7; the 6th on is greyed.
    EXPECT_EQ(Control(ui, CalendarPath + "Viewport/Slide/GridA/Cell10")["interactable"], false);
    Ok({{"cmd", "ui"}, {"click", CalendarPath + "Viewport/Slide/GridA/Cell7"}});
    ui = Ok({{"cmd", "ui"}});
    EXPECT_EQ(Control(ui, "DailyDealWindow/Panel/CupPanel/MonthDay")["text"], "Mar 3");
    EXPECT_FALSE(Send({{"cmd", "ui"}, {"click", CalendarPath + "Viewport/Slide/GridA/Cell10"}})["ok"].get<bool>());

    Ok({{"cmd", "ui"}, {"click", "DailyDealWindow/Panel/Buttons/Play"}});
    Ok({{"cmd", "settle"}});
    EXPECT_EQ(Stack(Ok({{"cmd", "ui"}})), std::vector<std::string>{"HudWindow"});
    const Json state = State();
    EXPECT_EQ(state["state"], "Playing");
    EXPECT_EQ(state["dealType"], "DailyDeal");
    EXPECT_EQ(Logged("DailyDealStart"), std::vector<std::string>{R"({"Date":"20240303"})"});

    // Opened again, it shows today once more: leaving forgot the pick.
    Ok({{"cmd", "ui"}, {"open", "DailyDealWindow"}});
    Ok({{"cmd", "settle"}});
    EXPECT_EQ(Control(Ok({{"cmd", "ui"}}), "DailyDealWindow/Panel/CupPanel/MonthDay")["text"], "Mar 5");
}

TEST_F(CliDailyDealWindowTest, TheReminderToggleStoresEachSwitch)
{
    Open();
    const std::string toggle = "DailyDealWindow/Panel/Reminder/Toggle";
    const bool before = Ok({{"cmd", "get"}, {"key", "SubscribeToDailyPushNotification"}})["value"].get<bool>();
    Ok({{"cmd", "ui"}, {"click", toggle}});
    EXPECT_EQ(Ok({{"cmd", "get"}, {"key", "SubscribeToDailyPushNotification"}})["value"], !before);
    Ok({{"cmd", "ui"}, {"click", toggle}});
    EXPECT_EQ(Ok({{"cmd", "get"}, {"key", "SubscribeToDailyPushNotification"}})["value"], before);

    // Stored from elsewhere, it shows at the next opening.
    Ok({{"cmd", "set"}, {"key", "SubscribeToDailyPushNotification"}, {"value", !before}});
    Ok({{"cmd", "ui"}, {"back", true}});
    Ok({{"cmd", "settle"}});
    Ok({{"cmd", "ui"}, {"open", "DailyDealWindow"}});
    Ok({{"cmd", "settle"}});
    EXPECT_EQ(Control(Ok({{"cmd", "ui"}}), toggle)["on"], !before);
}

TEST_F(CliDailyDealWindowTest, ASwipeBeyondFiftyPixelsChangesTheMonth)
{
    Open();
    const std::string grid = CalendarPath + "Viewport/Slide/GridA/Cell12";
    EXPECT_EQ(Month(), "March 2024");
    Ok({{"cmd", "ui"}, {"drag", {{"path", grid}, {"dx", 40}, {"dy", 0}}}});
    Ok({{"cmd", "settle"}});
    EXPECT_EQ(Month(), "March 2024") << "40 pixels is no swipe";
    Ok({{"cmd", "ui"}, {"drag", {{"path", grid}, {"dx", 60}, {"dy", 0}}}});
    Ok({{"cmd", "settle"}});
    EXPECT_EQ(Month(), "February 2024") << "to the right: the month before";
    Ok({{"cmd", "ui"}, {"drag", {{"path", CalendarPath + "Viewport/Slide/GridB/Cell12"}, {"dx", -60}, {"dy", 0}}}});
    Ok({{"cmd", "settle"}});
    EXPECT_EQ(Month(), "March 2024");
    Ok({{"cmd", "ui"}, {"click", CalendarPath + "Header/Next"}});
    Ok({{"cmd", "settle"}});
    EXPECT_EQ(Month(), "March 2024") << "never after the current month";
    Ok({{"cmd", "ui"}, {"click", CalendarPath + "Header/Previous"}});
    Ok({{"cmd", "settle"}});
    EXPECT_EQ(Month(), "February 2024");
}

TEST_F(CliTest, DailyDealsFromTheWinWindowPlayTheDayEvenWhileTheRandomDealRuns)
{
    Start({"--today", "2024-03-05"});
    DealAndSettle();
    Ok({{"cmd", "hub"}, {"op", "ShowWinWindow"}, {"args", {{1234, 95.5, 140, "TwoSuit", "Random", nullptr, nullptr}}}});
    Ok({{"cmd", "settle"}});
    Ok({{"cmd", "ui"}, {"click", "WinWindow/Panel/Buttons/DailyDeals"}});
    // The win window's slide out ends in its new random deal; play comes while that deal is dealt.
    Ok({{"cmd", "advance"}, {"seconds", 0.5}});
    ASSERT_EQ(State()["state"], "Dealing");
    ASSERT_EQ(Stack(Ok({{"cmd", "ui"}})), (std::vector<std::string>{"HudWindow", "DailyDealWindow"}));
    Ok({{"cmd", "ui"}, {"click", "DailyDealWindow/Panel/Buttons/Play"}});
    Ok({{"cmd", "settle"}});
    const Json state = State();
    EXPECT_EQ(state["state"], "Playing");
    EXPECT_EQ(state["dealType"], "DailyDeal") << "the day's deal is not lost to the running deal";
}

} // namespace
} // namespace Tindra::Spider::Testing
