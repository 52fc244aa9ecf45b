// The daily deal reminder: its times, and the schedule file it leaves when the app goes to the background.
#include "settings/KlondikeGameSettings.h"
#include "app/startup/NotificationsManager.h"
#include "host/Log.h"
#include "host/SaveFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace Tindra::Common {
namespace {

using namespace std::chrono;

// A local time carries no time zone, so the expected values are the same on a machine in any zone.
local_seconds At(year_month_day day, int hour, int minute, int second = 0)
{
    return local_days(day) + hours(hour) + minutes(minute) + seconds(second);
}

struct ReminderCase
{
    const char* name;
    year_month_day today;
    int hour, minute, second;
    // True up to and including 17:30:00; the list then has eleven entries instead of ten.
    bool includesToday;
    // Ten days after today in both kinds of case: leaving out today shortens the list and does not
    // move its end.
    year_month_day lastDay;
};

class ReminderTimesTest : public ::testing::TestWithParam<ReminderCase>
{
};

TEST_P(ReminderTimesTest, EveryDayAtHalfPastFiveTodayOnlyWhenNotPast)
{
    const ReminderCase& c = GetParam();
    const std::vector<local_seconds> times =
        NotificationsManager::ReminderTimes(At(c.today, c.hour, c.minute, c.second));
    ASSERT_EQ(times.size(), c.includesToday ? 11u : 10u);
    // From 5 March at 18:00 the list runs from 6 to 15 March, ten times; at 17:00 it runs from 5
    // to 15 March, eleven times.
    const local_days firstDay = local_days(c.today) + days(c.includesToday ? 0 : 1);
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_EQ(times[i], firstDay + days(int(i)) + hours(17) + minutes(30)) << "reminder " << i;
    // Rounding down to whole days drops the 17:30, leaving a date to compare.
    EXPECT_EQ(floor<days>(times.back()), local_days(c.lastDay));
}

// The two cases around 17:30 fix the limit to the second. The leap day case crosses 29 February:
// ten days after 25 February is 6 March in 2024, but would be 7 March in a common year.
INSTANTIATE_TEST_SUITE_P(
    Times, ReminderTimesTest,
    ::testing::Values(ReminderCase{"evening", 2024y / March / 5d, 18, 0, 0, false, 2024y / March / 15d},
                      ReminderCase{"afternoon", 2024y / March / 5d, 17, 0, 0, true, 2024y / March / 15d},
                      ReminderCase{"on the minute", 2024y / March / 5d, 17, 30, 0, true, 2024y / March / 15d},
                      ReminderCase{"a second late", 2024y / March / 5d, 17, 30, 1, false, 2024y / March / 15d},
                      ReminderCase{"midnight", 2024y / March / 5d, 0, 0, 0, true, 2024y / March / 15d},
                      ReminderCase{"across a leap day", 2024y / February / 25d, 18, 0, 0, false, 2024y / March / 6d}),
    [](const auto& info) {
        std::string name = info.param.name;
        // Test names may not contain spaces, so "on the minute" becomes "on_the_minute". The cast
        // is needed because isalnum is undefined for negative char values.
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

class ReminderScheduleTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("reminders-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Host::Log::SetEchoToStderr(false);
        Host::SaveFiles::SetDataFolder(folder);
    }
    void TearDown() override
    {
        Host::SaveFiles::DropAll();
        std::filesystem::remove_all(folder);
    }
    // No value means that nothing is stored under the key; a stored but empty list would still
    // count as a value.
    std::optional<std::vector<std::string>> Stored() const
    {
        Host::SaveFiles::DropAll(); // read what is on disk
        return Host::SaveFiles::Named(NotificationsManager::ScheduleFileName)
            .GetStringList(NotificationsManager::ScheduleKey);
    }

    std::filesystem::path folder;
};

TEST_F(ReminderScheduleTest, GoingToTheBackgroundWritesTheTimesOnlyWhileSubscribed)
{
    // The manager asks this function for the time, so it is 18:00 in every run, past today's
    // reminder, and the first one falls on 6 March.
    NotificationsManager manager([] { return At(2024y / March / 5d, 18, 0); });

    Klondike::KlondikeGameSettings::SetSubscribeToDailyPushNotification(true);
    manager.OnApplicationPause(false);
    EXPECT_FALSE(Stored()) << "coming back prepares nothing";

    manager.OnApplicationPause(true);
    const auto stored = Stored();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 10u);
    EXPECT_EQ(stored->front(), "2024-03-06T17:30:00");
    EXPECT_EQ(stored->back(), "2024-03-15T17:30:00");

    Klondike::KlondikeGameSettings::SetSubscribeToDailyPushNotification(false);
    // The earlier pause left ten times on disk, so this one has to remove them; merely writing
    // nothing would leave the old reminders in place.
    manager.OnApplicationPause(true);
    EXPECT_FALSE(Stored()) << "an unsubscribed player gets none of the earlier reminders";
    EXPECT_TRUE(manager.Prepared().empty());
}

} // namespace
} // namespace Tindra::Common
