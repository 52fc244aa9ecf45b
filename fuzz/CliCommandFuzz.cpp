// Fuzz target for the headless driver: the input is a session's stdin, one command per line. Every line
// must be answered with exactly one JSON object line whose "ok" is a bool, and a failed answer must say
// why; the session must stay usable afterwards. Anything else traps, so the fuzzer reports it like a crash.
// One session serves the whole run (its start-up costs many frames), so inputs also meet each other's
// tables. Its files are in memory and its calendar a few days old, and each command's cost is bounded
// (a settle or an advance by a few seconds of game time, a solve by a fraction of a second), so that
// hundreds of inputs run each second; restart and kill, which start the whole game again, are refused
// here and left to the kill soak (scripts/kill-soak), which relaunches hundreds of times.
#include "app/startup/CliSession.h"
#include "host/Log.h"
#include "host/SaveFile.h"
#include "support/FuzzSupport.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace {

using Json = nlohmann::json;

using Tindra::Fuzz::Check;

// Lines per input: a long input still runs in bounded time.
constexpr int MaxLines = 16;

Tindra::Spider::CliSession& Session()
{
    static std::unique_ptr<Tindra::Spider::CliSession> session = [] {
        Tindra::Host::Log::SetEchoToStderr(false);
        Tindra::Host::SaveFiles::SetSync(false);
        Tindra::Spider::CliOptions options;
        options.app.seed = 1;
        // Half a second of game time lets a move's flight land; a deal's longer flight ends over the next
        // commands. The cards start without their flights (an input may turn them on again).
        options.limits.settleSeconds = 0.5f;
        options.limits.advanceSeconds = 0.5f;
        options.app.settings.emplace_back("AnimationDisabled", "true");
        options.limits.solveSeconds = 0.02;
        options.limits.relaunch = false;
        // A calendar a few days old: the start makes a handful of daily deals, not three years of them.
        options.app.today =
            Tindra::Klondike::CalendarDate{std::chrono::year(2019), std::chrono::month(1), std::chrono::day(5)};
        auto made = std::make_unique<Tindra::Spider::CliSession>(options);
        // The save files in memory, in the session's folder (its log stays on disk).
        Tindra::Host::SaveFiles::SetFileSystem(&Tindra::Fuzz::Files());
        Tindra::Fuzz::Files().MakeFolders(made->DataFolder());
        Check(made->Start().empty());
        return made;
    }();
    return *session;
}

void CheckAnswer(const std::string& answer)
{
    Check(answer.find('\n') == std::string::npos);
    const Json parsed = Json::parse(answer, nullptr, false);
    Check(parsed.is_object());
    Check(parsed.contains("ok") && parsed["ok"].is_boolean());
    if (!parsed["ok"].get<bool>())
        Check(parsed.contains("error") && parsed["error"].is_string() && !parsed["error"].get<std::string>().empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tindra::Spider::CliSession& session = Session();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    for (int line = 0; line < MaxLines && start <= input.size(); ++line) {
        const size_t end = std::min(input.find('\n', start), input.size());
        CheckAnswer(session.Handle(input.substr(start, end - start)));
        start = end + 1;
    }
    // Whatever the input did, the table still answers (its answer is checked whole where an input asks).
    Check(session.Handle("{\"cmd\":\"state\"}").starts_with("{\"ok\":true,"));
    return 0;
}
