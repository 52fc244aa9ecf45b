#include "app/startup/GameScene.h"

#include "app/analytics/OstrelAnalyticsManager.h"
#include "app/startup/ServiceManager.h"
#include "daily/DailyDealResultsLink.h"
#include "host/Log.h"
#include "platform/Browser.h"
#include "platform/CrossPromoController.h"
#include "platform/RateController.h"
#include "scoring/SpiderStatisticsManager.h"
#include "spider/SavedGameStore.h"
#include "spider/SpiderCardEngine.h"
#include "spider/ui/HudWindow.h"
#include "spider/ui/PauseWindow.h"
#include "spider/ui/RulesWindow.h"
#include "spider/ui/StatisticsWindow.h"
#include "spider/ui/UIHubLink.h"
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

std::optional<GameScene::Design> GameScene::LoadDesign(const std::filesystem::path& assetsFolder, std::string* error)
{
    auto table = SpiderTable::LoadDesign(assetsFolder, error);
    if (!table)
        return std::nullopt;
    return Design{std::move(*table), assetsFolder / "designer"};
}

std::vector<std::string> GameScene::WindowNames()
{
    return {"HudWindow", "AlertWindow", "RulesWindow", "PauseWindow", "StatisticsWindow"};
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

    UI::HudLinks hudLinks;
    hudLinks.analytics = &Common::OstrelAnalyticsManager::Instance();
    hudLinks.publisherPage = [] { return ServiceManager::ProfilePublisherPageUrl(); };
    hudLinks.openLink = [](const std::string& url) {
        if (auto* browser = ServiceManager::Browser())
            browser->OpenLink(url);
    };
    hudLinks.promoOnScreen = [] {
        const Common::CrossPromoController* promo = ServiceManager::CrossPromoController();
        return promo && promo->IsOnScreen();
    };
    hudLinks.cancelPromo = [] {
        if (auto* promo = ServiceManager::CrossPromoController())
            promo->Cancel();
    };
    _hud = std::make_unique<UI::HudWindow>(hub, std::move(hudLinks));
    _alert = std::make_unique<Tindra::UI::AlertWindow>();
    // The asset check has validated these files before the scene loads; a file that broke since then
    // leaves its window without a tree (it opens as nothing) and says so in the log.
    _rules = std::make_unique<UI::RulesWindow>();
    _pause = std::make_unique<UI::PauseWindow>(hub);
    _statistics = std::make_unique<UI::StatisticsWindow>([] { return ServiceManager::StatisticsManager(); },
                                                         Common::OstrelAnalyticsManager::Instance());
    std::string error;
    const auto theme = Tindra::UI::Theme::Load(Tindra::UI::Theme::PathIn(design.designerFolder), &error);
    for (Tindra::UI::UIWindow* window : std::initializer_list<Tindra::UI::UIWindow*>{
             _hud.get(), _alert.get(), _rules.get(), _pause.get(), _statistics.get()})
        if (!theme || !window->LoadLayout(design.designerFolder, *theme, &error))
            Host::Log::Error("window layout: " + error);
    _hubLink = std::make_unique<UI::UIHubLink>(hub);
    _windows = std::make_unique<Tindra::UI::UIManagerNew>(
        std::vector<Tindra::UI::UIWindow*>{_hud.get(), _alert.get(), _rules.get(), _pause.get(), _statistics.get()},
        _hud.get(), *_hubLink);
    // The back key over the HUD alone asks whether to quit.
    _windows->OnEscape = [hud = _hud.get()] { hud->HandleExitClicked(); };
}

GameScene::~GameScene()
{
    // The windows go before the table they drive, the table before the links it reports to.
    _windows.reset();
    _statistics.reset();
    _pause.reset();
    _rules.reset();
    _alert.reset();
    _hud.reset();
    _hubLink.reset();
    _table.reset();
    _links.reset();
}

} // namespace Tindra::Spider
