/*
 * Each trip to the background rebuilds the whole reminder list from the local clock and replaces
 * the stored one, so nothing is merged with earlier reminders. With the subscription setting off,
 * the list in memory and the stored key are both cleared instead. The time helpers are static and
 * work on local times without a zone, so their results depend on the given moment alone, apart
 * from the one that reads the system clock.
 */
#include "app/startup/NotificationsManager.h"

#include "settings/GameSettings.h"
#include "settings/KlondikeGameSettings.h"
#include "host/Log.h"
#include "host/SaveFile.h"
#include "platform/OstrelSdk.h"

#include <cstdio>
#include <ctime>

namespace Tindra::Common {

using namespace std::chrono;

NotificationsManager::NotificationsManager(LocalClock clock) : _clock(std::move(clock)) {}

void NotificationsManager::Init()
{
    OstrelSdk& sdk = OstrelSdk::Instance();
    sdk.InitNotifications();
    sdk.SetNotificationsTag("");
    if (!GameSettings::HasPromptedForPushRegistration())
        sdk.SetNotificationsEnabled(false);
}

void NotificationsManager::OnApplicationPause(bool paused)
{
    if (!paused)
        return;
    Host::SaveFile& schedule = Host::SaveFiles::Named(ScheduleFileName);
    if (!Klondike::KlondikeGameSettings::SubscribeToDailyPushNotification()) {
        // A player who switched the reminder off must not get the ones prepared earlier.
        _prepared.clear();
        if (schedule.HasKey(ScheduleKey))
            schedule.DeleteKey(ScheduleKey);
        return;
    }
    // An empty std::function tests false; calling it would throw, hence the fallback to the system
    // clock.
    _prepared = ReminderTimes(_clock ? _clock() : SystemLocalNow());
    std::vector<std::string> texts;
    for (const local_seconds time : _prepared)
        texts.push_back(FormatLocalTime(time));
    if (!schedule.SetStringList(ScheduleKey, texts))
        Host::Log::Warning("the daily deal reminders could not be written; none will be delivered");
}

std::vector<local_seconds> NotificationsManager::ReminderTimes(local_seconds now)
{
    const local_days today = floor<days>(now);
    const auto atReminder = [](local_days day) { return day + hours(ReminderHour) + minutes(ReminderMinute); };
    std::vector<local_seconds> times;
    // The comparison is inclusive: at 17:30:00 today still counts and the list has 11 times, at
    // 17:30:01 it starts tomorrow and has 10.
    if (now <= atReminder(today))
        times.push_back(atReminder(today));
    for (int day = 1; day <= FollowingDays; ++day)
        times.push_back(atReminder(today + days(day)));
    return times;
}

std::string NotificationsManager::FormatLocalTime(local_seconds time)
{
    const local_days day = floor<days>(time);
    const year_month_day date(day);
    // Subtracting the day leaves the time since local midnight, which hh_mm_ss splits into its
    // fields.
    const hh_mm_ss<seconds> clock(time - day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()), int(clock.hours().count()), int(clock.minutes().count()),
                  int(clock.seconds().count()));
    return text;
}

local_seconds NotificationsManager::SystemLocalNow()
{
    const std::time_t now = system_clock::to_time_t(system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 mean March 2024.
    const local_days day(year(local.tm_year + 1900) / month(unsigned(local.tm_mon + 1)) / unsigned(local.tm_mday));
    return day + hours(local.tm_hour) + minutes(local.tm_min) + seconds(local.tm_sec);
}

} // namespace Tindra::Common
