#pragma once
// The host log: stderr and "spider.log" in the data folder. Environment failures are logged once with what
// they mean; nothing is shown to the player.
#include <string>
#include <string_view>

namespace Tindra::Host {

enum class LogLevel
{
    Info,
    Warning,
    Error
};

class Log
{
public:
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }
    static void Write(LogLevel level, std::string_view message);

    // The file goes to this folder from now on; empty = stderr only.
    static void SetFolder(const std::string& folder);
    static void SetEchoToStderr(bool echo); // the CLI keeps stdout/stderr clean
    static int Count(LogLevel level);       // lines written since start (tests check that a fault was logged)
    static std::string LastMessage();
};

} // namespace Tindra::Host
