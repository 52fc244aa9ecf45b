#include "app/startup/GameScene.h"

#include "app/analytics/OstrelAnalyticsManager.h"
#include "app/startup/ServiceManager.h"
#include "core/AudioPlayer.h"
#include "core/Deck.h"
#include "daily/DailyDealResultsLink.h"
#include "effects/WinAnimationFigures.h"
#include "effects/WinAnimationsManager.h"
#include "host/Log.h"
#include "input/BackgroundBehaviour.h"
#include "input/CameraFit.h"
#include "input/CardCreator.h"
#include "input/DeckPositionManager.h"
#include "input/TouchInput.h"
#include "platform/CrossPromoController.h"
#include "platform/RateController.h"
#include "scoring/MovesCount.h"
#include "scoring/ScoreSystem.h"
#include "scoring/SpiderStatisticsManager.h"
#include "scoring/Timer.h"
#include "spider/DealOneExtraDeck.h"
#include "spider/Hints.h"
#include "spider/SavedGameStore.h"
#include "spider/SpiderCardEngine.h"
#include "spider/SpiderFoundationDeck.h"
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

std::optional<GameScene::Design> GameScene::LoadDesign(const std::filesystem::path& assetsFolder, std::string* error)
{
    const std::filesystem::path layoutFile = assetsFolder / "designer" / "layout.json";
    std::optional<Common::TableLayoutDesign> table = Common::LoadTableLayoutDesign(layoutFile);
    if (!table) {
        if (error)
            *error = "designer/layout.json cannot be used";
        return std::nullopt;
    }
    return Design{std::move(*table), assetsFolder / "designer" / "win_animations.json"};
}

GameScene::GameScene(Design design) : SceneObject("GameScene"), _design(std::move(design))
{
    Common::AudioPlayer::Instance().Start();
    const Common::TableLayoutDesign& table = _design.table;

    // Frame components run in the order they are made: the touch input first, then the clock and the camera.
    _touchInput = std::make_unique<Common::TouchInput>(table.touchInput);
    _timer = std::make_unique<Common::Timer>();
    _timer->SetPromoOnScreenQuery([] {
        const Common::CrossPromoController* promo = ServiceManager::CrossPromoController();
        return promo && promo->IsOnScreen();
    });
    _camera = std::make_unique<Common::CameraFit>(table.camera);
    _camera->SetServicesReadyQuery([] {
        const ServiceManager* services = ServiceManager::Existing();
        return services && services->IsInited();
    });
    _placer = std::make_unique<Common::DeckPositionManager>(table.decks);
    _creator = std::make_unique<Common::CardCreator>(table.cards);
    _background = std::make_unique<Common::BackgroundBehaviour>(table.background);
    _winAnimations = std::make_unique<Common::WinAnimationsManager>(
        _design.winAnimationsFile.empty() ? nullptr : Common::WinAnimationFigures::FromFile(_design.winAnimationsFile));
    _links = std::make_unique<ServiceLinks>();

    const auto& piles = table.piles;
    SpiderCardEngine::Scene scene;
    Common::CardEngine::Scene& base = scene.base;
    base.cameraFit = _camera.get();
    base.previousDealCardsOrder = table.engine.defaultDealOrder;
    base.cardCreator = _creator.get();
    base.columnTemplate = [column = piles.column] { return std::make_unique<Common::Deck>(column); };
    base.deckPositionManager = _placer.get();
    base.dealer = std::make_unique<Common::Deck>(piles.dealer);
    base.timer = _timer.get();
    base.playStackVerticalSpace = table.engine.playStackVerticalSpace;
    base.playMinVerticalSpace = table.engine.playMinVerticalSpace;
    base.bottomStackOffset = table.engine.bottomStackOffset;
    base.cellTemplate = [cell = piles.cell] { return std::make_unique<SpiderFoundationDeck>(cell); };
    base.winAnimationManager = _winAnimations.get();
    base.foundationCellsCount = table.engine.foundationCellsCount;
    base.tableauCellsCount = table.engine.tableauCellsCount;
    base.scoreSystem = std::make_unique<Common::ScoreSystem>();
    base.movesCount = std::make_unique<Common::MovesCount>();
    base.statistics = _links.get();
    base.ratingPrompt = _links.get();
    base.servicesAlive = [] { return ServiceManager::Existing() != nullptr; };
    base.hintHighlightPicture = table.engine.hintHighlightPicture;
    base.hintHighlightSize = table.engine.hintHighlightSize;
    scene.extraDealerTemplate = [stock = piles.stock] { return std::make_unique<DealOneExtraDeck>(stock); };
    scene.foundationPlaceHolderPicture = table.engine.foundationPlaceHolderPicture;
    scene.foundationPlaceHolderSize = table.engine.foundationPlaceHolderSize;
    scene.foundationSpiderLandscapeScale = table.engine.foundationSpiderLandscapeScale;
    scene.foundationSpiderPortraitScale = table.engine.foundationSpiderPortraitScale;
    scene.hintFinderFactory = [](IHints& engine) { return std::make_unique<Hints>(engine); };
    scene.savedGame = &_links->savedGame;
    scene.analytics = &Common::OstrelAnalyticsManager::Instance();
    scene.dailyDeals = &_links->dailyDeals;
    _engine = std::make_unique<SpiderCardEngine>(std::move(scene));
    _engine->Start();

    _hud = std::make_unique<UI::HeadlessHud>();
    _windows = std::make_unique<Tindra::UI::UIManagerNew>(std::vector<Tindra::UI::UIWindow*>{_hud.get()}, _hud.get());
}

GameScene::~GameScene()
{
    // The windows and the engine go before the table parts they use; the cards go with the factory.
    _windows.reset();
    _hud.reset();
    _engine.reset();
    _links.reset();
    _winAnimations.reset();
    _background.reset();
    _creator.reset();
    _placer.reset();
    _camera.reset();
    _timer.reset();
    _touchInput.reset();
}

} // namespace Tindra::Spider
