// The win window on its shipped layout: which bests it shows beside this game's figures (the mode's
// statistics for a regular deal, the day's earlier results for a daily deal, this game's own figure where
// there is no best yet) and the daily variant's day and cup progress.
#include "events/Communicator.h"
#include "host/Audio.h"
#include "host/Localization.h"
#include "scoring/StatisticsManager.h"
#include "spider/ui/WinWindow.h"
#include "support/UiFixture.h"
#include "ui/LayoutFile.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <filesystem>

namespace Tindra::Spider::UI {
namespace {

using Common::DealType;
using Common::SuitCountMode;

// Stands in for the mode's saved records: the window reads its bests through the three getters,
// and each getter hands back a plain field that a test sets. Saving, loading and the win and loss
// updates do nothing, so the numbers stay exactly as the test wrote them.
class FakeStatistics final : public Common::StatisticsManager
{
  public:
    FakeStatistics() : StatisticsManager("test") {}
    int32_t HighScore() const override { return highScore; }
    float BestTime() const override { return bestTime; }
    int32_t LeastMoves() const override { return leastMoves; }
    void Save() override {}
    void Load() override {}
    void UpdateWin(int, float, int, int) override {}
    void UpdateLose() override {}
    void Reset() override {}

    // The starting values mean "no best yet": with 0, FLT_MAX and 0 the window falls back to this
    // game's own figures, as the first case of the regular win test shows.
    int32_t highScore = 0;
    float bestTime = FLT_MAX;
    int32_t leastMoves = 0;
};

// Drives the window without a manager: SetUp loads the layout and fixes this game's figures, then
// a test calls Prepare and reads the widgets by path.
class WinWindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The expected texts are English and the language is shared by the whole process, so it is
        // set here and put back in TearDown after a test that switched to German.
        Host::Localization::SetLanguage("en");
        const std::filesystem::path designer = std::filesystem::path(SPIDER_ASSETS_DIR) / "designer";
        std::string error;
        const auto theme = Tindra::UI::Theme::Load(Tindra::UI::Theme::PathIn(designer), &error);
        ASSERT_TRUE(theme) << error;
        WinWindow::Links links;
        // The link hands out the address of the fixture's own object, so a test can change the
        // fields between two Prepare calls and the next call sees the new values.
        links.statistics = [this]() -> const Common::StatisticsManager* { return &statistics; };
        window = std::make_unique<WinWindow>(hub, links);
        ASSERT_TRUE(window->LoadLayout(designer, *theme, &error)) << error;
        // This game's figures stay the same in every test: 95.4 s reads as 01:35 (60 + 35, the
        // fraction is not shown).
        window->CurrentScore = 1234;
        window->CurrentTime = 95.4f;
        window->CurrentMoves = 140;
    }
    void TearDown() override { Host::Localization::SetLanguage("en"); }

    std::string Text(const std::string& path) const
    {
        const Tindra::UI::Widget* w = window->Find(path);
        return w && w->text ? w->text->text : "<none>";
    }
    // Looks at the widget's own flag and not at its parents. A path that finds nothing counts as
    // not shown.
    bool Shown(const std::string& path) const
    {
        const Tindra::UI::Widget* w = window->Find(path);
        return w && w->active;
    }
    // The order is score, time, moves; the expected lists in the tests follow it.
    std::vector<std::string> Bests() const
    {
        return {Text("Panel/Frame/Grid/Score/Best"), Text("Panel/Frame/Grid/Time/Best"),
                Text("Panel/Frame/Grid/Moves/Best")};
    }
    // cupProgress is the count before this win, and 31 is the total the progress text shows after
    // the slash.
    static Klondike::DailyDeal March5(int cupProgress)
    {
        using namespace std::chrono;
        return Klondike::DailyDeal(year(2024) / March / day(5), cupProgress, 31, {});
    }

    // The hub and the statistics are declared before the window, which uses both, so they are
    // destroyed after it.
    Common::Communicator hub;
    FakeStatistics statistics;
    std::unique_ptr<WinWindow> window;
};

TEST_F(WinWindowTest, RegularWinShowsTheModesBestsOrThisGameWhereThereIsNoBest)
{
    struct Case
    {
        const char* name;
        int32_t highScore;
        float bestTime;
        int32_t leastMoves;
        std::vector<std::string> bests;
    };
    // The last row shows that a stored best is printed as it is, not compared with this game: 700
    // stays although this game made 1234, and 200 s stays as 03:20 although this game took 01:35.
    // Only its moves fall back to 140, because INT_MAX counts as no record just as 0 does.
    const Case cases[] = {
        {"first win of the mode", 0, FLT_MAX, 0, {"1234", "01:35", "140"}},
        {"earlier wins", 5000, 80.f, 120, {"5000", "01:20", "120"}},
        {"no moves record read as the largest int", 700, 200.f, INT_MAX, {"700", "03:20", "140"}},
    };
    // One window goes through all the cases, so each Prepare must also replace what the case
    // before it left in the texts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        statistics.highScore = c.highScore;
        statistics.bestTime = c.bestTime;
        statistics.leastMoves = c.leastMoves;
        // The two empty arguments are the daily deal and the day's earlier results; a regular deal
        // has neither.
        window->Prepare(SuitCountMode::TwoSuit, DealType::Random, std::nullopt, std::nullopt);
        EXPECT_EQ(Text("Panel/Frame/Grid/Score/Current"), "1234");
        EXPECT_EQ(Text("Panel/Frame/Grid/Time/Current"), "01:35");
        EXPECT_EQ(Text("Panel/Frame/Grid/Moves/Current"), "140");
        EXPECT_EQ(Bests(), c.bests);
        EXPECT_EQ(Text("Panel/SuitMode"), "Two Suits");
        EXPECT_TRUE(Shown("Panel/YouWon"));
        EXPECT_TRUE(Shown("Panel/Header/RegularImage"));
        EXPECT_FALSE(Shown("Panel/DailyWon"));
        EXPECT_FALSE(Shown("Panel/DailyInfo"));
        EXPECT_FALSE(Shown("Panel/Header/DailyImage"));
    }
}

TEST_F(WinWindowTest, DailyWinShowsTheDaysEarlierBestsNotTheModes)
{
    // The statistics would say otherwise: a daily deal compares with the same day only.
    statistics.highScore = 9999;
    // Taken from here the bests would read 9999, 00:10 and 50, values that match nothing expected
    // below, so a mix-up of the two sources shows at once.
    statistics.bestTime = 10.f;
    statistics.leastMoves = 50;

    // A daily deal with no earlier results of the day: the fallback is this game's figures, even
    // though the mode has better ones.
    window->Prepare(SuitCountMode::FourSuit, DealType::DailyDeal, March5(11), std::nullopt);
    EXPECT_EQ(Bests(), (std::vector<std::string>{"1234", "01:35", "140"})) << "first win of the day";

    // Won again: each of the day's bests is its own, possibly from different games.
    window->Prepare(SuitCountMode::FourSuit, DealType::DailyDeal, March5(11), Klondike::WinLevelResults{300, 900, 120});
    // The results are given as time, score, moves but read back as score, time, moves: 300 s
    // becomes 05:00. The 900 stays although this game scored 1234.
    EXPECT_EQ(Bests(), (std::vector<std::string>{"900", "05:00", "120"}));
    EXPECT_TRUE(Shown("Panel/DailyWon"));
    EXPECT_TRUE(Shown("Panel/DailyInfo"));
    EXPECT_TRUE(Shown("Panel/Header/DailyImage"));
    EXPECT_FALSE(Shown("Panel/Header/RegularImage"));
    EXPECT_EQ(Text("Panel/SuitMode"), "Four Suits");
    const Tindra::UI::Widget* suitMode = window->Find("Panel/SuitMode");
    // Blue alone tells the two colours apart: about 0.263 for the daily gold against 1 for the
    // white of a regular win.
    EXPECT_NEAR(suitMode->text->color.b, 67 / 255.f, 1e-3) << "the daily suit mode is gold";
}

TEST_F(WinWindowTest, DailyCupProgressCountsThisWinAndIsRefilledFromTheDesignersFormat)
{
    window->Prepare(SuitCountMode::OneSuit, DealType::DailyDeal, March5(11), std::nullopt);
    // 11 before this win plus this one gives 12.
    EXPECT_EQ(Text("Panel/DailyInfo/Cup/Progress"), "12/31");
    // The date is written with its time of day, which is midnight because the deal carries only a
    // calendar day.
    EXPECT_EQ(Text("Panel/DailyInfo/Date"), "3/5/2024 12:00:00 AM");
    // A second daily win reads the format again rather than the text the first one left.
    window->Prepare(SuitCountMode::OneSuit, DealType::DailyDeal, March5(0), std::nullopt);
    // 0 + 1 = 1. Had the window refilled its own last text, "12/31" would have no places left to
    // fill.
    EXPECT_EQ(Text("Panel/DailyInfo/Cup/Progress"), "1/31");

    Host::Localization::SetLanguage("de");
    // The window was loaded in English and is not loaded again, so the date and the suit mode must
    // follow the language in force when Prepare runs.
    window->Prepare(SuitCountMode::OneSuit, DealType::DailyDeal, March5(3), std::nullopt);
    EXPECT_EQ(Text("Panel/DailyInfo/Date"), "05.03.2024 00:00:00");
    EXPECT_EQ(Text("Panel/SuitMode"), "Eine Farbe");

    // Back to a regular win: the daily parts hide and the suit mode turns white.
    window->Prepare(SuitCountMode::OneSuit, DealType::Random, std::nullopt, std::nullopt);
    EXPECT_FALSE(Shown("Panel/DailyInfo"));
    // The same widget was gold a moment ago, so the regular path has to set the colour back
    // itself.
    EXPECT_EQ(window->Find("Panel/SuitMode")->text->color.b, 1.f);
}

} // namespace
} // namespace Tindra::Spider::UI

namespace Tindra::Spider::UI {
namespace {

// The window under its manager: the entrance, and the panel following the device (bottom centre in portrait,
// the right edge in landscape, on a phone at the bottom, 8 units in from the unsafe border).
class WinWindowOnScreenTest : public Tindra::UI::Testing::UiTest
{
  protected:
    // The win window with its shipped layout over a stand-in HUD; a layout that does not load fails the test.
    WinWindow& AddShippedWinWindow()
    {
        AddSimpleWindow("Hud", "Overlay", false);
        // The window is created on a one-node placeholder; LoadLayout then brings in the shipped
        // layout.
        auto& win = AddWindow<WinWindow>(R"({"window":"WinWindow","portrait":{"name":"C"}})", _hub);
        const std::filesystem::path designer = std::filesystem::path(SPIDER_ASSETS_DIR) / "designer";
        std::string error;
        const auto theme = Tindra::UI::Theme::Load(Tindra::UI::Theme::PathIn(designer), &error);
        // An ASSERT cannot be used in a function that returns a value, so the failure is only
        // recorded here and the callers stop on HasFailure. The theme is tested first because the
        // load dereferences it.
        EXPECT_TRUE(theme && win.LoadLayout(designer, *theme, &error)) << error;
        return win;
    }

    Common::Communicator _hub;
};

TEST_F(WinWindowOnScreenTest, TurningReanchorsThePanel)
{
    auto& win = AddShippedWinWindow();
    ASSERT_FALSE(HasFailure());
    Start();
    Manager().OpenWindow(win);
    Settle();
    const Tindra::UI::Widget* panel = win.Find("Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->rt.pivot, (Host::Vec2{0.5f, 0}));
    // Anchored by its bottom centre, the panel sits 100 units up.
    EXPECT_EQ(panel->rt.anchoredPosition, (Host::Vec2{0, 100}));

    // A phone turned with its notch on the right: 60 px of unsafe border there.
    Host::Screen::SetSize(1920, 1080);
    Host::Screen::SetSafeArea({0, 0, 1860, 1080});
    Frames(2);
    ASSERT_EQ(Manager().CurrentOrientation(), Tindra::UI::Orientation::Landscape);
    // Looked up again, so the checks do not depend on the portrait widget surviving the turn.
    panel = win.Find("Panel");
    EXPECT_EQ(panel->rt.anchorMin, (Host::Vec2{1, 0}));
    EXPECT_EQ(panel->rt.pivot, (Host::Vec2{1, 0}));
    const float right = Manager().DzOffsetMaxScaled().x;
    EXPECT_GT(right, 0.f);
    // Anchor and pivot are both on the right edge, so moving inwards is negative: the border in
    // canvas units plus the 8 units of margin.
    EXPECT_NEAR(panel->rt.anchoredPosition.x, -(right + 8), 1e-3);
    EXPECT_NEAR(panel->rt.anchoredPosition.y, 8, 1e-3);
    const Host::Rect r = panel->worldRect;
    EXPECT_LE(r.x + r.width, Manager().ScreenSize().x - right) << "clear of the unsafe border";

    // Turning back must restore the portrait place exactly, with nothing left of the landscape
    // offsets.
    Host::Screen::SetSize(1080, 1920);
    Host::Screen::SetSafeArea({0, 0, 1080, 1920});
    Frames(2);
    EXPECT_EQ(win.Find("Panel")->rt.anchoredPosition, (Host::Vec2{0, 100}));
}

TEST_F(WinWindowOnScreenTest, TheEntranceSwellsTheRibbonFadesInTheResultsThenGrowsTheTitle)
{
    auto audio = std::make_shared<Host::RecordingAudioOutput>();
    // The recorder goes in before the window opens, because the sound is expected right after
    // OpenWindow.
    Host::Audio::SetOutput(audio);
    auto& win = AddShippedWinWindow();
    ASSERT_FALSE(HasFailure());
    Start();
    Manager().OpenWindow(win);
    // There is no Settle after opening: the entrance has to be caught half-way, so time moves only
    // by the two steps below.
    auto alpha = [&](const char* path) { return win.Find(path)->EffectiveAlpha(); };
    const Tindra::UI::Widget& strip = *win.Find("Panel/Strip");
    const Tindra::UI::Widget& title = *win.Find("Panel/Strip/Congratulations");
    ASSERT_FALSE(audio->Played.empty());
    EXPECT_EQ(audio->Played.back().clip, "Victory");

    Host::HeadlessBackend::StepSeconds(0.1f);
    EXPECT_GT(alpha("Panel/Frame/Grid"), 0.f);
    EXPECT_LT(alpha("Panel/Frame/Grid"), 1.f);
    EXPECT_GT(strip.rt.scale.x, 1.f) << "the ribbon swells first";
    EXPECT_EQ(alpha("Panel/Buttons"), 0.f) << "the buttons wait for 0.2 s";
    EXPECT_EQ(title.group->alpha, 0.f) << "the title waits for 0.3 s";
    // Until its turn comes the title waits unseen at 1.3 times its size; it ends at 1.
    EXPECT_FLOAT_EQ(title.rt.scale.x, 1.3f);

    // 0.6 s after opening, every part of the entrance must have finished.
    Host::HeadlessBackend::StepSeconds(0.5f);
    for (const char* path : {"Panel/Frame", "Panel/Frame/Grid", "Panel/Buttons", "Panel/SuitMode"})
        EXPECT_FLOAT_EQ(alpha(path), 1.f) << path;
    EXPECT_FLOAT_EQ(title.group->alpha, 1.f);
    EXPECT_FLOAT_EQ(title.rt.scale.x, 1.f);
    EXPECT_FLOAT_EQ(strip.rt.scale.x, 1.f) << "and settles back";
    // The output is shared by the process, so the recorder is taken out again for the tests that
    // follow.
    Host::Audio::SetOutput(nullptr);
}

} // namespace
} // namespace Tindra::Spider::UI
