// The real program through a pipe: flags, one answer line per command line, and answers only on stdout.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Runs the built spider-cli in a shell with its input redirected from a scratch file, and reads
// its stdout back through a pipe. RunCli does one complete run and returns the exit code with the
// output split into lines; the tests then parse those lines as JSON or check that there are none.
// Stderr is discarded, so nothing written there can be mistaken for an answer. The folder names
// carry the process id, so test processes running side by side keep apart.
struct CliRun
{
    // -1 means no normal exit: popen failed, or the shell was ended by a signal. Real exit codes
    // run from 0 to 255.
    int exitCode = -1;
    std::vector<std::string> lines;
};

CliRun RunCli(const std::string& arguments, const std::string& input)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("cli-binary-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path inputFile = folder / "input.txt";
    // The unnamed stream closes at the end of this statement, so the text is written out before
    // the shell opens the file.
    std::ofstream(inputFile) << input;
    const std::string command =
        std::string(SPIDER_BUILD_DIR) + "/spider-cli " + arguments + " < " + inputFile.string() + " 2>/dev/null";
    CliRun run;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::string line;
        for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) {
            if (c == '\n') {
                run.lines.push_back(line);
                line.clear();
            } else {
                line += char(c);
            }
        }
        // An answer without a final newline still counts as a line.
        if (!line.empty())
            run.lines.push_back(line);
        const int status = ::pclose(pipe);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::filesystem::remove_all(folder);
    return run;
}

TEST(CliBinary, AnswersEveryLineWithOneJsonLine)
{
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("cli-binary-data-" + std::to_string(::getpid()));
    // Process ids get reused, so a folder left behind under this name could feed old settings into
    // the run.
    std::filesystem::remove_all(data);
    const CliRun run = RunCli("--seed 5 --screen 1920x1080 --dpi 160 --safe-area 10,20,10,30 --today 2024-03-05 "
                              "--set SuitsCountsMode=4 --data-dir " +
                                  data.string(),
                              "{\"cmd\":\"state\"}\n"
                              "{\"cmd\":\"hub\",\"op\":\"Play\",\"args\":[\"Random\"]}\n"
                              "{\"cmd\":\"settle\"}\n"
                              "not json\n"
                              "{\"cmd\":\"state\"}\n");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 5u);
    for (const std::string& line : run.lines)
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
    // rfind from position 0 is a prefix test, and on the raw text it also fixes the order of the
    // keys.
    EXPECT_EQ(run.lines[0].rfind("{\"ok\":true,\"state\":\"Default\",\"dealType\":\"Random\",\"suits\":4,", 0), 0u)
        << run.lines[0];
    EXPECT_EQ(nlohmann::json::parse(run.lines[3])["ok"], false);
    EXPECT_EQ(nlohmann::json::parse(run.lines[4])["state"], "Playing");
    EXPECT_TRUE(std::filesystem::exists(data / "spider.log")) << "the log goes to the data folder";
    std::filesystem::remove_all(data);
}

// A line longer than any command is answered as refused, and the lines after it as usual.
TEST(CliBinary, RefusesALineOverTheLimitAndCarriesOn)
{
    // 17u << 20 is 17 MiB, 17825792 characters, one MiB over the limit.
    const std::string longLine(17u << 20, '[');
    const CliRun run = RunCli("", "{\"cmd\":\"state\"}\n" + longLine + "\n{\"cmd\":\"state\"}\n");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.lines.size(), 3u);
    const nlohmann::json refused = nlohmann::json::parse(run.lines[1]);
    EXPECT_EQ(refused["ok"], false);
    EXPECT_NE(refused.value("error", "").find("longer than 16 MiB"), std::string::npos) << run.lines[1];
    EXPECT_EQ(nlohmann::json::parse(run.lines[2])["ok"], true);
}

TEST(CliBinary, RefusesUnusableFlagsBeforeStarting)
{
    for (const char* flags : {"--screen 0x100", "--dpi none", "--safe-area 1,2,3", "--seed -4", "--today 2024-02-30",
                              "--set NoEquals", "--set SuitsCountsMode=3", "--bogus"}) {
        SCOPED_TRACE(flags);
        const CliRun run = RunCli(flags, "{\"cmd\":\"state\"}\n");
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.lines.empty()) << "nothing but answers goes to stdout";
    }
}

} // namespace
