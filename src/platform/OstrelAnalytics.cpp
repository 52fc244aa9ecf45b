/*
 * Turns each analytics event into one JSON line with a UTC time and appends it to the log file in
 * the data folder. The public logging calls differ only in which optional fields they pass to
 * Append, which drops the event unless Start has run. Failures are not returned to the caller;
 * they show in the log and in the count of written lines.
 */
#include "platform/OstrelAnalytics.h"

#include "host/AppendFile.h"
#include "host/Log.h"
#include "host/SaveFile.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace Tindra::Common {

namespace {

std::string UtcNow()
{
    using namespace std::chrono;
    // Cutting to whole milliseconds makes the subseconds below a count from 0 to 999, which fits
    // the three digits of the format.
    const auto now = floor<milliseconds>(system_clock::now());
    const auto days = floor<std::chrono::days>(now);
    const year_month_day date{sys_days{days}};
    // What is left after removing whole days is the time since midnight: 90,061,005 ms after the
    // epoch is one day plus 3,661,005 ms, printed as 1970-01-02T01:01:01.005Z.
    const hh_mm_ss time{now - days};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()), int(time.hours().count()), int(time.minutes().count()),
                  int(time.seconds().count()), int(time.subseconds().count()));
    return text;
}

// One write() per line on a file opened for appending: a crash leaves whole lines, never half of one.
// A link planted under the name is moved aside, never written through (`notice` says so once).
bool AppendLine(const std::string& path, const std::string& line, int& error, std::string& notice)
{
    const int fd = Host::OpenForAppending(path, notice);
    if (fd < 0) {
        // Errors come back as negated error numbers, so -13 becomes 13, the form strerror expects.
        error = -fd;
        return false;
    }
    const int result = Host::AppendAll(fd, line);
    ::close(fd);
    error = -result;
    return result == 0;
}

} // namespace

OstrelAnalytics& OstrelAnalytics::Instance()
{
    static OstrelAnalytics sdk;
    return sdk;
}

void OstrelAnalytics::Start()
{
    _started = true;
    // Each start allows one new message about dropped events and one about failed writes.
    _droppedLogged = false;
    _failureLogged = false;
    _written = 0;
}

void OstrelAnalytics::Stop()
{
    _started = false;
}

void OstrelAnalytics::LogEvent(const std::string& name)
{
    Append(name, std::nullopt, std::nullopt);
}

void OstrelAnalytics::LogEvent(const std::string& name, const std::string& parametersText)
{
    Append(name, parametersText, std::nullopt);
}

void OstrelAnalytics::LogLevelAchieved(int32_t level)
{
    Append("LevelAchieved", std::nullopt, level);
}

void OstrelAnalytics::Append(const std::string& name, const std::optional<std::string>& parametersText,
                             const std::optional<int32_t>& level)
{
    if (!_started) {
        if (!_droppedLogged)
            Host::Log::Warning("Analytics event \"" + name + "\" dropped: the analytics service is not started.");
        _droppedLogged = true;
        return;
    }
    // An indent of -1 and the escaping of line breaks inside strings keep an event on a single
    // line, whatever its texts contain.
    nlohmann::json line = {{"time", UtcNow()}, {"event", name}};
    if (parametersText)
        line["parameters"] = *parametersText;
    // Tests for presence, not value, so level 0 is still written.
    if (level)
        line["level"] = *level;
    // Replacing invalid UTF-8 keeps one bad label from making the whole line unreadable.
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    const std::string path = (Host::SaveFiles::DataFolder() / LogFileName).string();
    int error = 0;
    std::string notice;
    const bool written = AppendLine(path, text, error, notice);
    // After a successful write the notice is only a warning; after a failure it replaces the
    // system's error text in the message below.
    if (written && !notice.empty())
        Host::Log::Warning(std::string(LogFileName) + " " + notice + ".");
    if (written) {
        ++_written;
        return;
    }
    if (!_failureLogged)
        Host::Log::Error("Analytics events cannot be written to " + path + " (" +
                         (notice.empty() ? std::string(std::strerror(error)) : notice) + "); they are dropped.");
    // Stays set until the next Start, so later failures are silent even if writes succeeded in
    // between.
    _failureLogged = true;
}

} // namespace Tindra::Common
