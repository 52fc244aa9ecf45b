#pragma once
// The notifications manager: sets the maker SDK's notification service up at start-up, and prepares the
// daily deal reminders when the app goes to the background with the reminder setting on: 17:30 local time,
// today when that is not past yet, and on each of the following 10 days. This build delivers nothing
// itself: the prepared times are written to "DailyReminders.json" in the data folder (key "reminders",
// local times "2024-03-05T17:30:00") for the platform to pick up. Main thread only.
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace Tindra::Common {

class NotificationsManager
{
  public:
    static constexpr const char* ScheduleFileName = "DailyReminders.json";
    static constexpr const char* ScheduleKey = "reminders";
    static constexpr int ReminderHour = 17;
    static constexpr int ReminderMinute = 30;
    static constexpr int FollowingDays = 10;

    using LocalClock = std::function<std::chrono::local_seconds()>;
    // clock: the local wall time; empty = the system's local time.
    explicit NotificationsManager(LocalClock clock = {});

    // Initialises the SDK's notification service with an empty tag, switched off until the player has been
    // asked for push registration.
    void Init();

    // The app goes to the background (true) or comes back (false).
    void OnApplicationPause(bool paused);

    // The reminder times for a given local time, earliest first.
    static std::vector<std::chrono::local_seconds> ReminderTimes(std::chrono::local_seconds now);
    static std::string FormatLocalTime(std::chrono::local_seconds time);
    static std::chrono::local_seconds SystemLocalNow();

    // What the last trip to the background prepared (empty when the setting was off).
    const std::vector<std::chrono::local_seconds>& Prepared() const { return _prepared; }

  private:
    LocalClock _clock;
    std::vector<std::chrono::local_seconds> _prepared;
};

} // namespace Tindra::Common
