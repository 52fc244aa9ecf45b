// spider-cli: the game without a window, driven by one JSON command per line on stdin, answered by one
// JSON line on stdout. stdout carries answers only; the log goes to spider.log in the data folder (and to
// stderr when SPIDER_LOG_STDERR=1).
#include "app/startup/CliLineReader.h"
#include "app/startup/CliSession.h"
#include "host/Log.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* Usage =
    "usage: spider-cli [--data-dir DIR] [--today YYYY-MM-DD] [--seed N] [--screen WxH] [--dpi N]\n"
    "                  [--safe-area L,T,R,B] [--set KEY=JSON]... [--language en|de]\n"
    "Reads one JSON command per line on stdin ({\"cmd\":\"state\"}, ...) and answers one JSON line each.\n";

// Answered as soon as a line passes the limit; the rest of that line is skipped.
const std::string LineTooLongAnswer =
    nlohmann::ordered_json{{"ok", false},
                           {"error", "the line is longer than " +
                                         std::to_string(Tindra::Spider::CliLineReader::MaxLineBytes >> 20) +
                                         " MiB, more than any command; it is refused and skipped"}}
        .dump();

} // namespace

int main(int argc, char** argv)
{
    const char* echo = std::getenv("SPIDER_LOG_STDERR");
    Tindra::Host::Log::SetEchoToStderr(echo && std::string(echo) == "1");

    // stdin is read a byte at a time by the line reader; unsynchronised, that is a buffer read, not a call.
    std::ios::sync_with_stdio(false);

    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& arg : args)
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
    Tindra::Spider::CliOptionsParse parse = Tindra::Spider::ParseCliOptions(args);
    if (!parse.error.empty()) {
        std::fprintf(stderr, "spider-cli: %s\n%s", parse.error.c_str(), Usage);
        return 2;
    }

    Tindra::Spider::CliSession session(std::move(parse.options));
    if (const std::string error = session.Start(); !error.empty()) {
        std::fprintf(stderr, "spider-cli: %s\n", error.c_str());
        return 1;
    }
    Tindra::Spider::CliLineReader reader(std::cin);
    for (Tindra::Spider::CliLine line = reader.Next(); line.kind != Tindra::Spider::CliLine::Kind::End;
         line = reader.Next()) {
        if (line.kind == Tindra::Spider::CliLine::Kind::TooLong)
            std::cout << LineTooLongAnswer << '\n' << std::flush;
        else
            std::cout << session.Handle(line.text) << '\n' << std::flush;
    }
    return 0;
}
