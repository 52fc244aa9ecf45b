// spider-cli: the game without a window, driven by one JSON command per line on stdin, answered by one
// JSON line on stdout. stdout carries answers only; the log goes to spider.log in the data folder (and to
// stderr when SPIDER_LOG_STDERR=1).
#include "app/startup/CliSession.h"
#include "host/Log.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* Usage =
    "usage: spider-cli [--data-dir DIR] [--today YYYY-MM-DD] [--seed N] [--screen WxH] [--dpi N]\n"
    "                  [--safe-area L,T,R,B] [--set KEY=JSON]...\n"
    "Reads one JSON command per line on stdin ({\"cmd\":\"state\"}, ...) and answers one JSON line each.\n";

} // namespace

int main(int argc, char** argv)
{
    const char* echo = std::getenv("SPIDER_LOG_STDERR");
    Tindra::Host::Log::SetEchoToStderr(echo && std::string(echo) == "1");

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
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::cout << session.Handle(line) << '\n' << std::flush;
    }
    return 0;
}
