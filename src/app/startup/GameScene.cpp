#include "app/startup/GameScene.h"

#include "app/analytics/OstrelAnalyticsManager.h"
#include "app/startup/ServiceManager.h"
#include "common/Constants.h"
#include "daily/DailyDealResultsLink.h"
#include "daily/store/DailyDealManager.h"
#include "daily/ui/DailyDealWindow.h"
#include "host/Log.h"
#include "platform/AchievementsManager.h"
#include "platform/AdsController.h"
#include "platform/Browser.h"
#include "platform/CrossPromoController.h"
#include "platform/RateController.h"
#include "scoring/SpiderStatisticsManager.h"
#include "spider/SavedGameStore.h"
#include "spider/SpiderCardEngine.h"
#include "spider/ui/HeadlessHud.h"
#include "spider/ui/UIHubLink.h"
#include "spider/ui/WinWindow.h"
#include "ui/LayoutFile.h"
#include "ui/windows/AlertWindow.h"
#include "ui/UIManagerNew.h"

namespace Tindra::Spider {

using Common::ServiceManager;

// The engine's hooks into the services, resolved at each call: a service that is absent, or already gone
// at app exit, is simply not told.
class GameScene::ServiceLinks final : public Common::IStatisticsRecorder, public Common::IRatingPrompt
{
  public:
    void SetSuitMode(Common::SuitCountMode mode) override
    {
        if (auto* statistics = ServiceManager::StatisticsManager())
            statistics->SetSuitMode(mode);
    }
    void NotePendingWin(int score, float elapsedTime, int moves, int undosCount) override
    {
        if (auto* statistics = ServiceManager::StatisticsManager())
            statistics->NotePendingWin(score, elapsedTime, moves, undosCount);
    }
    void UpdateWin(int score, float elapsedTime, int moves, int undosCount) override
    {
        if (auto* statistics = ServiceManager::StatisticsManager())
            statistics->UpdateWin(score, elapsedTime, moves, undosCount);
    }
    void UpdateLose() override
    {
        if (auto* statistics = ServiceManager::StatisticsManager())
            statistics->UpdateLose();
    }
    void ReportRatingEvent() override
    {
        if (auto* rate = ServiceManager::RateController())
            rate->ReportRatingEvent();
    }
    void ReportCoreAction(const char* action) override
    {
        if (auto* rate = ServiceManager::RateController())
            rate->ReportCoreAction(action ? action : "");
    }

    Klondike::DailyDealResultsLink dailyDeals;
    SavedGameStore savedGame;
};

namespace {

UI::WinWindow::Links WinLinks()
{
    UI::WinWindow::Links links;
    links.statistics = []() -> const Common::StatisticsManager* { return ServiceManager::StatisticsManager(); };
    links.appName = [] { return ServiceManager::ProfileLocalizedAppName(); };
    links.iosShareLink = [] { return ServiceManager::ProfileShareLinkIOS(); };
    links.androidShareLink = [] { return ServiceManager::ProfileShareLinkAndroid(); };
    links.share = [](const std::string&, const std::string& text) {
        if (auto* browser = ServiceManager::Browser())
            browser->Share(text);
    };
    links.afterShare = [] {
        if (auto* achievements = ServiceManager::AchievementsManager())
            achievements->Increment("Share the Fun", 1);
        Common::OstrelAnalyticsManager::Instance().LogShareResult();
    };
    links.afterClose = [] {
        if (auto* interstitial = ServiceManager::InterstitialAdsController())
            interstitial->Show();
    };
    links.mediumRectangle = [](bool show) {
        if (auto* banner = ServiceManager::BannerAdsController()) {
            banner->SetMrecAllowed(show);
            if (show)
                banner->Show("MREC");
            else
                banner->Hide("MREC");
        }
    };
    return links;
}

Klondike::DailyDealWindow::Links DailyDealLinks(const SpiderCardEngine& engine)
{
    Klondike::DailyDealWindow::Links links;
    links.tableAcceptsDeal = [&engine] {
        switch (engine.State()) {
        case Common::GameState::Dealing:
        case Common::GameState::PlayWinAnimation:
        case Common::GameState::Win:
        case Common::GameState::WaitWinAnimation:
            return false;
        default:
            return true;
        }
    };
    links.showInterstitial = [] {
        if (auto* interstitial = ServiceManager::InterstitialAdsController())
            interstitial->Show();
    };
    links.logDailyDealStart = [](const std::string& date) {
        using Analytics = Common::Constants::Analytics;
        Common::OstrelAnalyticsManager::Instance().LogEvent(Analytics::Category::Game, Analytics::Names::DailyDealStart,
                                                            {{Analytics::Parameters::Date, date}}, std::nullopt);
    };
    return links;
}

} // namespace

std::optional<GameScene::Design> GameScene::LoadDesign(const std::filesystem::path& assetsFolder, std::string* error)
{
    auto table = SpiderTable::LoadDesign(assetsFolder, error);
    if (!table)
        return std::nullopt;
    return Design{std::move(*table), assetsFolder / "designer"};
}

std::vector<std::string> GameScene::WindowNames()
{
    return {"AlertWindow", "WinWindow", "DailyDealWindow"};
}

GameScene::GameScene(Design design, Common::Communicator& hub) : SceneObject("GameScene")
{
    _links = std::make_unique<ServiceLinks>();
    SpiderTable::Links links;
    links.statistics = _links.get();
    links.ratingPrompt = _links.get();
    links.savedGame = &_links->savedGame;
    links.analytics = &Common::OstrelAnalyticsManager::Instance();
    links.dailyDeals = &_links->dailyDeals;
    links.servicesReady = [] {
        const ServiceManager* services = ServiceManager::Existing();
        return services && services->IsInited();
    };
    links.promoOnScreen = [] {
        const Common::CrossPromoController* promo = ServiceManager::CrossPromoController();
        return promo && promo->IsOnScreen();
    };
    links.servicesAlive = [] { return ServiceManager::Existing() != nullptr; };
    _table = std::make_unique<SpiderTable>(std::move(design.table), hub, std::move(links));
    _table->StartEngine();

    _hud = std::make_unique<UI::HeadlessHud>(hub);
    _alert = std::make_unique<Tindra::UI::AlertWindow>();
    _win = std::make_unique<UI::WinWindow>(hub, WinLinks());
    _dailyDeals = std::make_unique<Klondike::DailyDealWindow>(
        hub, []() -> Klondike::DailyDealManager& { return Klondike::DailyDealManager::Instance(); },
        DailyDealLinks(Engine()));
    // The asset check has validated these files before the scene loads; a file that broke since then
    // leaves its window without a tree (it opens as nothing) and says so in the log.
    std::string error;
    const auto theme = Tindra::UI::Theme::Load(Tindra::UI::Theme::PathIn(design.designerFolder), &error);
    for (Tindra::UI::UIWindow* window :
         std::initializer_list<Tindra::UI::UIWindow*>{_alert.get(), _win.get(), _dailyDeals.get()})
        if (!theme || !window->LoadLayout(design.designerFolder, *theme, &error))
            Host::Log::Error("window layout: " + error);
    _hubLink = std::make_unique<UI::UIHubLink>(hub);
    _windows = std::make_unique<Tindra::UI::UIManagerNew>(
        std::vector<Tindra::UI::UIWindow*>{_hud.get(), _alert.get(), _win.get(), _dailyDeals.get()}, _hud.get(),
        *_hubLink);
    // The back key over the HUD alone asks whether to quit.
    _windows->OnEscape = [hud = _hud.get()] { hud->HandleExitClicked(); };
}

GameScene::~GameScene()
{
    // The windows go before the table they drive, the table before the links it reports to.
    _windows.reset();
    _dailyDeals.reset();
    _win.reset();
    _alert.reset();
    _hud.reset();
    _hubLink.reset();
    _table.reset();
    _links.reset();
}

} // namespace Tindra::Spider
