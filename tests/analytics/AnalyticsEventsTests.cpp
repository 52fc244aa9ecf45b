// The analytics events: every event the game logs, with its category, name and parameters, and the line
// the local SDK writes for it into "analytics.log"; and how the manager chooses between parameters,
// label and name alone.
#include "support/TempDataFolder.h"

#include "app/analytics/AnalyticsEvent.h"
#include "app/analytics/OstrelAnalyticsManager.h"
#include "common/Constants.h"
#include "host/Log.h"
#include "platform/OstrelAnalytics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace Tindra::Testing {
namespace {

using Common::AnalyticsEvent;
using Common::OstrelAnalytics;
using Common::OstrelAnalyticsManager;
using Common::SuitCountMode;
using Json = nlohmann::json;
using Names = Common::Constants::Analytics::Names;
using Parameters = Common::Constants::Analytics::Parameters;

// Starts the SDK in a temporary data folder for each test, with a manager on top; tests log
// through either one and read the result back from the log file with Lines.
class AnalyticsTest : public TempDataFolderTest
{
  protected:
    void SetUp() override
    {
        TempDataFolderTest::SetUp();
        sdk.Start();
    }

    // Every line of analytics.log, parsed; a line that is not a JSON object fails the test.
    std::vector<Json> Lines() const
    {
        std::vector<Json> lines;
        std::istringstream in(ReadRaw(OstrelAnalytics::LogFileName));
        for (std::string line; std::getline(in, line);) {
            // The false turns exceptions off: bad text yields a discarded value, which is_object
            // reports as false, so the test fails with the line shown and still reads the rest.
            Json parsed = Json::parse(line, nullptr, false);
            EXPECT_TRUE(parsed.is_object()) << line;
            lines.push_back(std::move(parsed));
        }
        return lines;
    }

    OstrelAnalytics sdk;
    OstrelAnalyticsManager manager{sdk};
};

const Klondike::CalendarDate March5{std::chrono::year(2024), std::chrono::month(3), std::chrono::day(5)};

struct EventCase
{
    // Also the test's name suffix, so it has to be unique and made of letters, digits and
    // underscores.
    const char* row;
    // A function rather than a finished event, so the event is built inside the running test and
    // not while the table is set up.
    std::function<AnalyticsEvent()> make;
    const char* category;
    const char* name;
    std::optional<std::string> sent; // the parameter text handed to the SDK; none = the name alone
    // Rows that leave it out demand that the event has no value, since the test compares the
    // optionals whole.
    std::optional<float> valueToSum = std::nullopt;
};

// GoogleTest finds this by argument-dependent lookup and prints the row name for a failure instead
// of the struct's raw bytes.
void PrintTo(const EventCase& c, std::ostream* os)
{
    *os << c.row;
}

class AnalyticsTableTest : public AnalyticsTest, public ::testing::WithParamInterface<EventCase>
{
};

// Checks the event object first, then sends it through the manager and checks the one line that
// comes out. Category and ValueToSum are checked on the object only.
TEST_P(AnalyticsTableTest, EventAndTheLineWritten)
{
    const EventCase& c = GetParam();
    const AnalyticsEvent event = c.make();
    EXPECT_EQ(event.Category, c.category);
    EXPECT_EQ(event.Name, c.name);
    EXPECT_EQ(event.ValueToSum, c.valueToSum);

    manager.LogEvent(event);
    const std::vector<Json> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["event"], c.name);
    // value() returns its default when the key is missing, so the failure shows a plain mismatch;
    // operator[] on a const object needs the key to exist. Rows without a sent text require the
    // key to be absent, not just empty.
    if (c.sent)
        EXPECT_EQ(lines[0].value("parameters", "<none>"), *c.sent);
    else
        EXPECT_FALSE(lines[0].contains("parameters")) << lines[0].dump();
}

using E = AnalyticsEvent;
// The expected texts pin the format: map keys come out sorted, so Date stands before SuitsCount;
// switches are the numbers 0 and 1, while the orientation is a string. Values lose their fraction
// rather than being rounded, as 312.9 becomes 312 and 99.99 becomes 99. The two Social rows send
// their label bare, without JSON around it, and the other Info rows send no text.
INSTANTIATE_TEST_SUITE_P(
    EveryEvent, AnalyticsTableTest,
    ::testing::Values(
        EventCase{"GameLoss", [] { return E::GameLoss(SuitCountMode::TwoSuit); }, "Game", "Game_Loss",
                  R"({"SuitsCount":"TwoSuit"})"},
        EventCase{"RandomGameStart", [] { return E::RandomGameStart(SuitCountMode::OneSuit); }, "Game",
                  "Random_Game_Start", R"({"SuitsCount":"OneSuit"})"},
        EventCase{"GameReplay", [] { return E::GameReplay(SuitCountMode::FourSuit); }, "Game", "Game_Replay",
                  R"({"SuitsCount":"FourSuit"})"},
        EventCase{"RandomGameWin", [] { return E::RandomGameWin(SuitCountMode::OneSuit, 312.9f); }, "Game",
                  "Random_Game_Win", R"({"SuitsCount":"OneSuit"})", 312.0f},
        EventCase{"DailyDealGameWin",
                  [] {
                      return E::DailyDealGameWin(
                          SuitCountMode::FourSuit,
                          Klondike::CalendarDate{std::chrono::year(2024), std::chrono::month(11), std::chrono::day(7)},
                          99.99f);
                  },
                  "Game", "DailyDeal_Game_Win", R"({"Date":"20241107","SuitsCount":"FourSuit"})", 99.0f},
        EventCase{"DailyDealStart", [] { return E::DailyDealStart(March5); }, "Game", "DailyDealStart",
                  R"({"Date":"20240305"})"},
        EventCase{"SetSuitCount", [] { return E::SuitCountModeSet(SuitCountMode::TwoSuit); }, "Settings", "Set",
                  R"({"SuitCountMode":"TwoSuit"})"},
        EventCase{"SetSoundsOff", [] { return E::SwitchSet(Parameters::Sounds, false); }, "Settings", "Set",
                  R"({"Sounds":0})"},
        EventCase{"SetUnrestrictedDeal", [] { return E::SwitchSet(Parameters::UnrestrictedDeal, true); }, "Settings",
                  "Set", R"({"UnrestrictedDeal":1})"},
        EventCase{"SetUnrestrictedUndo", [] { return E::SwitchSet(Parameters::UnrestrictedUndo, false); }, "Settings",
                  "Set", R"({"UnrestrictedUndo":0})"},
        EventCase{"SetAutoHints", [] { return E::SwitchSet(Parameters::AutoHints, true); }, "Settings", "Set",
                  R"({"AutoHints":1})"},
        EventCase{"SetHighlightCards", [] { return E::SwitchSet(Parameters::HighlightCards, true); }, "Settings", "Set",
                  R"({"HighlightCards":1})"},
        EventCase{"SetTimeMoves", [] { return E::SwitchSet(Parameters::TimeMoves, false); }, "Settings", "Set",
                  R"({"TimeMoves":0})"},
        EventCase{"SetCardFace", [] { return E::PickerItemSet(Parameters::CardFace, "Classic"); }, "Settings", "Set",
                  R"({"CardFace":"Classic"})"},
        EventCase{"SetCardBack", [] { return E::PickerItemSet(Parameters::CardBack, "Blue Lines"); }, "Settings", "Set",
                  R"({"CardBack":"Blue Lines"})"},
        EventCase{"SetBackground", [] { return E::PickerItemSet(Parameters::Background, "Green"); }, "Settings", "Set",
                  R"({"Background":"Green"})"},
        EventCase{"SetOrientation", [] { return E::OrientationSet(Common::OrientationType::Landscape); }, "Settings",
                  "Set", R"({"Orientation":"2"})"},
        EventCase{"StatisticsReset", [] { return E::StatisticsReset(); }, "Statistics", "Reset", std::nullopt},
        EventCase{"Tutorial", [] { return E::Info(Names::Tutorial); }, "Info", "Tutorial", std::nullopt},
        EventCase{"MoreGames", [] { return E::Info(Names::MoreGames); }, "Info", "More_Games", std::nullopt},
        EventCase{"Scoring", [] { return E::Info(Names::Scoring); }, "Info", "Scoring", std::nullopt},
        EventCase{"Leaderboards", [] { return E::Info(Names::Leaderboards); }, "Info", "Leaderboards", std::nullopt},
        EventCase{"Achievements", [] { return E::Info(Names::Achievements); }, "Info", "Achievements", std::nullopt},
        EventCase{"Like", [] { return E::Info(Names::Social, "FB"); }, "Info", "Social", "FB"},
        EventCase{"Follow", [] { return E::Info(Names::Social, "Twitter"); }, "Info", "Social", "Twitter"},
        EventCase{"Invite", [] { return E::Info(Names::Invite); }, "Info", "Invite", std::nullopt},
        EventCase{"Rate", [] { return E::Info(Names::Rate); }, "Info", "Rate", std::nullopt},
        EventCase{"CustomerSupport", [] { return E::Info(Names::CustomerSupport); }, "Info", "Customer_Support",
                  std::nullopt},
        EventCase{"PrivacyPolicy", [] { return E::Info(Names::PrivacyPolicy); }, "Info", "Privacy_Policy",
                  std::nullopt},
        EventCase{"TermsOfService", [] { return E::Info(Names::TermsOfService); }, "Info", "Terms_Of_Service",
                  std::nullopt},
        EventCase{"PrivacyCenter", [] { return E::Info(Names::PrivacyCenter); }, "Info", "Privacy_Center",
                  std::nullopt},
        EventCase{"Acknowledgements", [] { return E::Info(Names::Acknowledgements); }, "Info", "Acknowledgements",
                  std::nullopt}),
    [](const auto& info) { return std::string(info.param.row); });

TEST_F(AnalyticsTest, ShareAndAchievementUnlockAreNamesAlone)
{
    manager.LogShareResult();
    manager.LogAchievementUnlock("First Win");
    const std::vector<Json> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "LogShareResult");
    EXPECT_EQ(lines[1]["event"], "First Win");
    EXPECT_FALSE(lines[0].contains("parameters"));
    EXPECT_FALSE(lines[1].contains("parameters"));
}

TEST_F(AnalyticsTest, ParametersWinOverTheLabelAndEmptyParametersFallBack)
{
    AnalyticsEvent both = AnalyticsEvent::SwitchSet(Parameters::Sounds, true);
    both.Label = "dropped";
    AnalyticsEvent emptyMap = AnalyticsEvent::Info(Names::Rate);
    // emplace() gives a map that is present but empty, which must count as having no parameters:
    // here only the name is left, and in the next event the label is sent.
    emptyMap.Parameters.emplace();
    AnalyticsEvent emptyMapWithLabel = AnalyticsEvent::Info(Names::Social, "FB");
    emptyMapWithLabel.Parameters.emplace();
    AnalyticsEvent unnamed = AnalyticsEvent::RandomGameStart(SuitCountMode::OneSuit);
    unnamed.Name.clear();

    for (const AnalyticsEvent& event : {both, emptyMap, emptyMapWithLabel, unnamed})
        manager.LogEvent(event);
    const std::vector<Json> lines = Lines();
    ASSERT_EQ(lines.size(), 3u); // the unnamed one is not sent
    EXPECT_EQ(lines[0]["parameters"], R"({"Sounds":1})");
    // Compares the whole object, which also rules out extra keys; the time is copied from the line
    // itself because it cannot be known beforehand.
    EXPECT_EQ(lines[1], (Json{{"time", lines[1]["time"]}, {"event", "Rate"}}));
    EXPECT_EQ(lines[2]["parameters"], "FB");
}

// Goes through the engine's interface with raw names and key/value pairs instead of the
// AnalyticsEvent factories. SuitsCount is given before Date, yet the written text is sorted like
// the table's rows.
TEST_F(AnalyticsTest, EngineReportsBecomeTheSameEvents)
{
    Spider::IGameAnalytics& engineSide = manager;
    engineSide.LogEvent("Game", Names::DailyDealGameWin, {{"SuitsCount", "TwoSuit"}, {"Date", "20240305"}}, 312.7f);
    engineSide.LogEvent("Game", Names::RandomGameStart, {{"SuitsCount", "OneSuit"}}, std::nullopt);
    // Level 0 is a real value and must be written as the number 0, under its own key.
    engineSide.LogLevelAchieved(0);
    const std::vector<Json> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "DailyDeal_Game_Win");
    EXPECT_EQ(lines[0]["parameters"], R"({"Date":"20240305","SuitsCount":"TwoSuit"})");
    EXPECT_EQ(lines[1]["parameters"], R"({"SuitsCount":"OneSuit"})");
    EXPECT_EQ(lines[2]["event"], "LevelAchieved");
    EXPECT_EQ(lines[2]["level"], 0);
}

// Three phases on one file: an event before Stop, two while stopped, one after the new Start. Only
// the first and the last may be in the file.
TEST_F(AnalyticsTest, LinesAreAppendedAcrossRestartsAndDroppedBeforeStart)
{
    manager.LogEvent(AnalyticsEvent::Info(Names::Tutorial));
    sdk.Stop();
    const int warnings = Host::Log::Count(Host::LogLevel::Warning);
    manager.LogEvent(AnalyticsEvent::Info(Names::Rate)); // the service is not running: dropped, said once
    manager.LogEvent(AnalyticsEvent::Info(Names::Rate));
    EXPECT_EQ(Host::Log::Count(Host::LogLevel::Warning), warnings + 1);
    sdk.Start();
    manager.LogEvent(AnalyticsEvent::Info(Names::Invite));
    const std::vector<Json> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "Tutorial");
    EXPECT_EQ(lines[1]["event"], "Invite");
    // 1 and not 2: the count covers the lines since the last Start, while the file holds both.
    EXPECT_EQ(sdk.WrittenCount(), 1);
}

// 0xff never occurs in UTF-8, and 0xc3 opens a two-byte sequence that the string's end cuts short.
// By default nlohmann's dump throws on such bytes, so a plain dump would not produce these lines;
// Lines checks that each one still parses. The first text travels as a label, the second inside
// the parameter map.
TEST_F(AnalyticsTest, ALabelThatIsNotUtf8StillMakesAReadableLine)
{
    // The literal is split because a hex escape takes every hex digit after it, and B is one:
    // unsplit, it would read \xffB.
    manager.LogEvent(AnalyticsEvent::Info(Names::Social, std::string("F\xff"
                                                                     "B")));
    manager.LogEvent(AnalyticsEvent::PickerItemSet(Parameters::CardFace, "Caf\xc3"));
    const std::vector<Json> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "Social");
    EXPECT_EQ(lines[1]["event"], "Set");
}

// Puts a symlink in the log's place that points to a file outside the folder; that file must stay
// as it was, and both events must still reach the log.
TEST_F(AnalyticsTest, ALinkPlantedAsTheLogIsNeverWrittenThrough)
{
    const std::filesystem::path outside = Folder().parent_path() / (Folder().filename().string() + "-outside");
    std::ofstream(outside) << "kept\n";
    // create_symlink throws if the path exists, so this has to come before the first event and
    // relies on Start not creating the log.
    std::filesystem::create_symlink(outside, Folder() / OstrelAnalytics::LogFileName);
    const int warnings = Host::Log::Count(Host::LogLevel::Warning);
    sdk.LogEvent("first");
    sdk.LogEvent("second");
    EXPECT_EQ(Host::Log::Count(Host::LogLevel::Warning), warnings + 1);
    std::stringstream outsideText;
    outsideText << std::ifstream(outside).rdbuf();
    EXPECT_EQ(outsideText.str(), "kept\n");
    // Removed before the ASSERT, which could leave the test early, and before Lines, so the text
    // read there cannot come from this file.
    std::filesystem::remove(outside);
    ASSERT_EQ(Lines().size(), 2u);
    EXPECT_EQ(Lines()[0]["event"], "first");
}

} // namespace
} // namespace Tindra::Testing
