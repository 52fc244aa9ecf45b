/*
 * Sends each message to stderr, if echo is on, and to spider.log once SetFolder has opened it. One
 * mutex guards the file, the echo flag and the last message, and keeps the lines of one message
 * together; the counters are atomic and are read without it.
 */
#include "host/Log.h"

#include "host/AppendFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace Tindra::Host {

namespace {

struct LogState
{
    std::mutex mutex;
    int file = -1; // spider.log, appended to; -1 when there is none
    std::string lastMessage;
    bool echo = true;
    std::atomic<int> counts[3] = {0, 0, 0};
};

// Never destroyed: destructors of static objects may still log while the process exits.
LogState& State()
{
    static LogState* state = new LogState;
    return *state;
}

const char* LevelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}

std::string Timestamp()
{
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    // Fills a local struct, where localtime would share a static buffer with other threads.
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace

void Log::Write(LogLevel level, std::string_view message)
{
    auto& s = State();
    // Counts once per call, however many lines the message has.
    s.counts[static_cast<int>(level)].fetch_add(1, std::memory_order_relaxed);
    std::lock_guard lock(s.mutex);
    s.lastMessage.assign(message);
    // Every line of a message carries the prefix: a bare continuation line would read as another
    // program's output. One write per line, unbuffered: the log is most useful right before a crash.
    const std::string stamp = s.file >= 0 ? Timestamp() : std::string();
    // "a\nb" gives lines at 0 and 2, then start is 4 and the loop ends. The start == 0 test lets
    // an empty message still write one line, and a trailing newline adds no empty one.
    for (size_t start = 0; start == 0 || start < message.size();) {
        const size_t end = std::min(message.find('\n', start), message.size());
        const std::string_view line = message.substr(start, end - start);
        // The view is not null-terminated, so its length is passed along.
        if (s.echo)
            std::fprintf(stderr, "[spider] %s: %.*s\n", LevelName(level), int(line.size()), line.data());
        if (s.file >= 0) {
            std::string text = stamp;
            text += ' ';
            text += LevelName(level);
            text += ": ";
            text += line;
            text += '\n';
            AppendAll(s.file, text);
        }
        start = end + 1;
    }
}

void Log::SetFolder(const std::string& folder)
{
    auto& s = State();
    std::unique_lock lock(s.mutex);
    if (s.file >= 0)
        ::close(s.file);
    s.file = -1;
    if (folder.empty())
        return;
    // The error is not looked at: if the folder could not be made, opening the file fails and is
    // reported below.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string notice;
    const int fd = OpenForAppending(std::filesystem::path(folder) / "spider.log", notice);
    s.file = fd >= 0 ? fd : -1;
    // Warning goes through Write, which takes the same non-recursive mutex; calling it with the
    // lock held would deadlock.
    lock.unlock();
    if (fd < 0)
        Warning("spider.log in " + folder + " " + notice + "; logging to stderr only");
    else if (!notice.empty())
        Warning("spider.log in " + folder + " " + notice + ".");
}

void Log::SetEchoToStderr(bool echo)
{
    std::lock_guard lock(State().mutex);
    State().echo = echo;
}

int Log::Count(LogLevel level)
{
    return State().counts[static_cast<int>(level)].load(std::memory_order_relaxed);
}

// Returns a copy made under the lock, as another thread may replace the message right after.
std::string Log::LastMessage()
{
    std::lock_guard lock(State().mutex);
    return State().lastMessage;
}

} // namespace Tindra::Host
