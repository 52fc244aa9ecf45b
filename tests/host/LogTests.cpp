/*
 * Checks what Log writes to its file and to stderr, how it counts, and what it does when something
 * else already stands under the log file's name. Each test gets its own folder and reads the file
 * back through a separate stream. Log is static, so the counters are compared with a value taken
 * beforehand, and TearDown takes the log off the folder before deleting it.
 */
#include "host/Log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Tindra::Host;

namespace {

class LogTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Process id and test name keep runs in parallel apart. The name of a parameterised test
        // contains a slash, which makes its folder one level deeper.
        _folder =
            std::filesystem::temp_directory_path() / ("spider-log-test-" + std::to_string(::getpid()) + "-" +
                                                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes what an earlier run with the same process id may have left. The folder is not
        // created here, so the first SetFolder has to do that.
        std::filesystem::remove_all(_folder);
        Log::SetEchoToStderr(false);
    }
    void TearDown() override
    {
        Log::SetFolder("");
        Log::SetEchoToStderr(true);
        std::filesystem::remove_all(_folder);
    }
    // Log may still have the file open while this reads it, so the tests also rely on each line
    // having reached the file when the logging call returns. A missing file reads as empty text.
    std::string FileText() const
    {
        std::ifstream in(_folder / "spider.log");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::filesystem::path _folder;
};

TEST_F(LogTest, LinesGoToTheFolderFileWithTheirLevelAndAreCounted)
{
    Log::SetFolder(_folder.string()); // created when missing
    const int infos = Log::Count(LogLevel::Info), warnings = Log::Count(LogLevel::Warning),
              errors = Log::Count(LogLevel::Error);
    Log::Info("deal started");
    Log::Warning("asset missing: back.png");
    Log::Error("save file unreadable");
    EXPECT_EQ(Log::Count(LogLevel::Info), infos + 1);
    EXPECT_EQ(Log::Count(LogLevel::Warning), warnings + 1);
    EXPECT_EQ(Log::Count(LogLevel::Error), errors + 1);
    EXPECT_EQ(Log::LastMessage(), "save file unreadable");

    const std::string text = FileText();
    // The search starts at the level and not at the start of the line, which leaves open what the
    // file puts in front of it. The line break in the pattern makes sure that the message ends
    // there.
    EXPECT_NE(text.find("info: deal started\n"), std::string::npos) << text;
    EXPECT_NE(text.find("warning: asset missing: back.png\n"), std::string::npos) << text;
    EXPECT_NE(text.find("error: save file unreadable\n"), std::string::npos) << text;

    // Away from the folder, the file gets nothing more; back again, it is appended to, not replaced.
    Log::SetFolder("");
    Log::Info("not in the file");
    Log::SetFolder(_folder.string());
    Log::Info("after reopening");
    const std::string again = FileText();
    EXPECT_EQ(again.find("not in the file"), std::string::npos);
    EXPECT_NE(again.find("deal started"), std::string::npos);
    EXPECT_NE(again.find("after reopening"), std::string::npos);
}

// A message of several lines is written as several log lines, each with its level, so that no line of it
// stands bare on stderr or in the file.
TEST_F(LogTest, EveryLineOfAMessageCarriesItsLevel)
{
    Log::SetFolder(_folder.string());
    // The fixture silenced stderr, so the echo is switched on just for the one captured message.
    Log::SetEchoToStderr(true);
    ::testing::internal::CaptureStderr();
    Log::Info("Loading Ostrel Config\nostrel_config.json");
    const std::string echoed = ::testing::internal::GetCapturedStderr();
    Log::SetEchoToStderr(false);

    EXPECT_EQ(echoed, "[spider] info: Loading Ostrel Config\n[spider] info: ostrel_config.json\n");
    std::istringstream lines(FileText());
    std::vector<std::string> written;
    // Cuts off whatever precedes the level. If the level is missing, npos + 1 wraps to 0 and the
    // whole line is kept, so the comparison fails and shows it.
    for (std::string line; std::getline(lines, line);)
        written.push_back(line.substr(line.find(" info: ") + 1));
    EXPECT_EQ(written, (std::vector<std::string>{"info: Loading Ostrel Config", "info: ostrel_config.json"}));
    // Splitting concerns the output only: the last message stays in one piece with its line break.
    EXPECT_EQ(Log::LastMessage(), "Loading Ostrel Config\nostrel_config.json");
}

TEST_F(LogTest, LinesFromSeveralThreadsStayWhole)
{
    Log::SetFolder(_folder.string());
    constexpr int Threads = 4, PerThread = 200;
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < PerThread; ++i)
                Log::Info("worker " + std::to_string(t) + " line " + std::to_string(i));
        });
    // All workers have to finish before the file is read, or lines still to come would be missing
    // from the count.
    for (auto& w : workers)
        w.join();
    std::istringstream lines(FileText());
    int whole = 0;
    // Two messages run together on one line count once, and a piece lacking either marker does not
    // count, so both bring the total below 4 * 200 = 800.
    for (std::string line; std::getline(lines, line);)
        if (line.find(" info: worker ") != std::string::npos && line.find(" line ") != std::string::npos)
            ++whole;
    EXPECT_EQ(whole, Threads * PerThread);
}

// Whatever is planted under the log's name, the game's lines never reach a file outside the data folder.
struct PlantedLogCase
{
    const char* name;
    // A plain function pointer, so the lambdas in the list below may not capture anything; both
    // paths are handed in instead.
    void (*plant)(const std::filesystem::path& log, const std::filesystem::path& outside);
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const PlantedLogCase& c, std::ostream* out)
{
    *out << c.name;
}

class PlantedLogTest : public LogTest, public ::testing::WithParamInterface<PlantedLogCase>
{
};

TEST_P(PlantedLogTest, IsMovedAsideWithOneWarningAndAFreshLogStarts)
{
    // The log goes into a subfolder, so that outside.txt lies beyond the log's folder and is still
    // deleted with the fixture's.
    std::filesystem::create_directories(_folder / "data");
    const std::filesystem::path outside = _folder / "outside.txt", log = _folder / "data" / "spider.log";
    std::ofstream(outside) << "the player's own file\n";
    GetParam().plant(log, outside);

    const int warnings = Log::Count(LogLevel::Warning);
    // The planted entry is dealt with here, when the folder is set: the warning is expected before
    // the game logs a line.
    Log::SetFolder((_folder / "data").string());
    EXPECT_EQ(Log::Count(LogLevel::Warning), warnings + 1);
    EXPECT_NE(Log::LastMessage().find("moved aside"), std::string::npos) << Log::LastMessage();
    Log::Info("a line of the game's");
    Log::SetFolder("");

    std::ifstream in(outside);
    std::stringstream text;
    text << in.rdbuf();
    // This is the check that matters for both links, since a line written through either name
    // would show up in this file.
    EXPECT_EQ(text.str(), "the player's own file\n");
    EXPECT_FALSE(std::filesystem::is_symlink(log));
    // A pipe still standing under this name would block the test here, because opening one for
    // reading waits for a writer.
    std::ifstream fresh(log);
    std::stringstream freshText;
    freshText << fresh.rdbuf();
    EXPECT_NE(freshText.str().find("a line of the game's"), std::string::npos);
    int aside = 0;
    // rfind with position 0 matches only at the start of the name, so this counts the names with
    // that prefix.
    for (const auto& entry : std::filesystem::directory_iterator(_folder / "data"))
        aside += entry.path().filename().string().rfind("spider.log.moved-", 0) == 0;
    EXPECT_EQ(aside, 1) << "kept, not deleted";
}

INSTANTIATE_TEST_SUITE_P(
    Log, PlantedLogTest,
    ::testing::Values(
        PlantedLogCase{"SymbolicLink", [](const auto& log, const auto& outside) {
                           std::filesystem::create_symlink(outside, log);
                       }},
        PlantedLogCase{"HardLink", [](const auto& log, const auto& outside) {
                           // A hard link is an ordinary name for the same file, so a test for
                           // symbolic links alone would not notice it.
                           std::filesystem::create_hard_link(outside, log);
                       }},
        PlantedLogCase{"Fifo", [](const auto& log, const auto&) { ASSERT_EQ(::mkfifo(log.c_str(), 0644), 0); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
