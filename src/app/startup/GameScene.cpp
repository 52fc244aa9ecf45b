#include "app/startup/GameScene.h"

#include "app/analytics/OstrelAnalyticsManager.h"
#include "app/startup/ServiceManager.h"
#include "daily/DailyDealResultsLink.h"
#include "host/Log.h"
#include "platform/CrossPromoController.h"
#include "platform/RateController.h"
#include "scoring/SpiderStatisticsManager.h"
#include "spider/SavedGameStore.h"
#include "spider/SpiderCardEngine.h"
#include "spider/ui/HeadlessHud.h"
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
    _table = std::make_unique<SpiderTable>(std::move(design), hub, std::move(links));
    _table->StartEngine();

    _hud = std::make_unique<UI::HeadlessHud>();
    _windows = std::make_unique<Tindra::UI::UIManagerNew>(std::vector<Tindra::UI::UIWindow*>{_hud.get()}, _hud.get(),
                                                          &hub);
}

GameScene::~GameScene()
{
    // The windows go before the table they drive, the table before the links it reports to.
    _windows.reset();
    _hud.reset();
    _table.reset();
    _links.reset();
}

} // namespace Tindra::Spider
