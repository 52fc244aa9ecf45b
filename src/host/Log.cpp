#include "host/Log.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace Tindra::Host {

namespace {

struct LogState
{
    std::mutex mutex;
    std::ofstream file;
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
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace

void Log::Write(LogLevel level, std::string_view message)
{
    auto& s = State();
    s.counts[static_cast<int>(level)].fetch_add(1, std::memory_order_relaxed);
    std::lock_guard lock(s.mutex);
    s.lastMessage.assign(message);
    // Every line of a message carries the prefix: a bare continuation line would read as another
    // program's output.
    const std::string stamp = s.file.is_open() ? Timestamp() : std::string();
    for (size_t start = 0; start == 0 || start < message.size();) {
        const size_t end = std::min(message.find('\n', start), message.size());
        const std::string_view line = message.substr(start, end - start);
        if (s.echo)
            std::fprintf(stderr, "[spider] %s: %.*s\n", LevelName(level), int(line.size()), line.data());
        if (s.file.is_open())
            s.file << stamp << ' ' << LevelName(level) << ": " << line << '\n';
        start = end + 1;
    }
    // Flushed per message: the log is most useful right before a crash.
    if (s.file.is_open())
        s.file.flush();
}

void Log::SetFolder(const std::string& folder)
{
    auto& s = State();
    std::unique_lock lock(s.mutex);
    if (s.file.is_open())
        s.file.close();
    if (folder.empty())
        return;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    s.file.open(std::filesystem::path(folder) / "spider.log", std::ios::app);
    if (!s.file.is_open()) {
        lock.unlock();
        Warning("Cannot open spider.log in " + folder + "; logging to stderr only");
    }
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

std::string Log::LastMessage()
{
    std::lock_guard lock(State().mutex);
    return State().lastMessage;
}

} // namespace Tindra::Host
