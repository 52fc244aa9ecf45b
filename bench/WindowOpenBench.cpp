// Opening the win window and the daily deal window on a 1080x1920 screen, headless: the open call with its
// first frame (fill, entrance or calendar build, layout and draw commands), which must fit well inside one
// frame; and a month change of the calendar with the frames of its slide. The renderer's own cost is the
// window measurements' (scripts/measure-window).
#include "daily/store/DailyClock.h"
#include "daily/store/DailyDealManager.h"
#include "daily/ui/DailyDealWindow.h"
#include "events/Communicator.h"
#include "host/FrameLoop.h"
#include "host/Log.h"
#include "host/SaveFile.h"
#include "host/Screen.h"
#include "host/headless/HeadlessBackend.h"
#include "spider/ui/WinWindow.h"
#include "support/BenchFolder.h"
#include "ui/LayoutFile.h"
#include "ui/UIManagerNew.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

using namespace Tindra;
namespace fs = std::filesystem;

namespace {

class NoHub final : public UI::IUIManagerHub
{
};

struct Scene
{
    Host::HeadlessBackend backend;
    Common::Communicator hub;
    NoHub uiHub;
    fs::path folder;
    std::unique_ptr<Klondike::DailyDealManager> store;
    std::unique_ptr<Spider::UI::WinWindow> win;
    std::unique_ptr<Klondike::DailyDealWindow> daily;
    std::unique_ptr<UI::UIManagerNew> manager;

    bool Make()
    {
        Host::Log::SetEchoToStderr(false);
        folder = Bench::MakeFolder("windows");
        if (folder.empty())
            return false;
        Host::SaveFiles::SetDataFolder(folder);
        Host::SaveFiles::SetSync(false);
        Klondike::DailyClock::SetToday(Klondike::CalendarDate{std::chrono::year(2024) / 3 / 5});
        Host::FrameLoop::SetBackend(&backend);
        Host::FrameLoop::ResetAll();
        Host::Screen::SetSize(1080, 1920);
        Host::Screen::SetSafeArea({0, 0, 1080, 1920});
        store = std::make_unique<Klondike::DailyDealManager>(Klondike::DailyDealDesign{2019, 1});
        const fs::path designer = fs::path(SPIDER_ASSETS_DIR) / "designer";
        const auto theme = UI::Theme::Load(UI::Theme::PathIn(designer));
        if (!theme)
            return false;
        win = std::make_unique<Spider::UI::WinWindow>(hub);
        daily = std::make_unique<Klondike::DailyDealWindow>(hub,
                                                            [this]() -> Klondike::DailyDealManager& { return *store; });
        if (!win->LoadLayout(designer, *theme) || !daily->LoadLayout(designer, *theme))
            return false;
        manager =
            std::make_unique<UI::UIManagerNew>(std::vector<UI::UIWindow*>{win.get(), daily.get()}, nullptr, uiHub);
        manager->Init();
        return true;
    }
    ~Scene()
    {
        manager.reset();
        daily.reset();
        win.reset();
        store.reset();
        Host::FrameLoop::SetBackend(nullptr);
        Host::FrameLoop::ResetAll();
        Klondike::DailyClock::SetToday(std::nullopt);
        Host::SaveFiles::SetSync(true);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

void OpenWinWindow(benchmark::State& state)
{
    Scene scene;
    if (!scene.Make()) {
        state.SkipWithError("the scene could not be made");
        return;
    }
    const std::vector<std::any> values{
        4321, 312.5f, 188, Common::SuitCountMode::TwoSuit, Common::DealType::Random, std::any(), std::any()};
    for (auto _ : state) {
        scene.win->ShowResult(values);
        Host::HeadlessBackend::StepFrames(1);
        state.PauseTiming();
        scene.manager->CloseActiveWindow();
        Host::HeadlessBackend::StepSeconds(0.5f);
        state.ResumeTiming();
    }
}
BENCHMARK(OpenWinWindow)->Unit(benchmark::kMicrosecond);

void OpenDailyDealWindow(benchmark::State& state)
{
    Scene scene;
    if (!scene.Make()) {
        state.SkipWithError("the scene could not be made");
        return;
    }
    for (auto _ : state) {
        scene.manager->OpenWindow(*scene.daily);
        Host::HeadlessBackend::StepFrames(1);
        state.PauseTiming();
        scene.manager->CloseActiveWindow();
        Host::HeadlessBackend::StepSeconds(0.5f);
        state.ResumeTiming();
    }
}
BENCHMARK(OpenDailyDealWindow)->Unit(benchmark::kMicrosecond);

// One month back and forth: each change builds a month (the store asked about every day) and slides for
// 0.4 s; the figure is per change, slide frames included.
void CalendarMonthSlide(benchmark::State& state)
{
    Scene scene;
    if (!scene.Make()) {
        state.SkipWithError("the scene could not be made");
        return;
    }
    scene.manager->OpenWindow(*scene.daily);
    Host::HeadlessBackend::StepSeconds(0.5f);
    bool back = true;
    for (auto _ : state) {
        if (back)
            scene.daily->OnPreviousMonthClick();
        else
            scene.daily->OnNextMonthClick();
        back = !back;
        Host::HeadlessBackend::StepSeconds(0.45f);
    }
}
BENCHMARK(CalendarMonthSlide)->Unit(benchmark::kMicrosecond);

} // namespace
