/*
 * Builds the playable scene and ties its parts together: the card table with its engine, ten
 * windows, and the manager that stacks them. The table and windows do not call the services
 * directly for most outside work; they get link objects and lambdas that ask ServiceManager at the
 * moment of use and do nothing, or return an empty value, when a service is missing. The
 * constructor works from the bottom up, links, table, windows, layouts, manager, because later
 * parts keep pointers or references to earlier ones. The destructor undoes this in an order that
 * keeps each referenced part alive long enough.
 */
#include "app/startup/GameScene.h"

#include "app/analytics/AnalyticsEvent.h"
#include "app/analytics/OstrelAnalyticsManager.h"
#include "app/startup/ServiceManager.h"
#include "common/Constants.h"
#include "daily/DailyDealResultsLink.h"
#include "daily/store/DailyDealManager.h"
#include "daily/ui/DailyDealWindow.h"
#include "host/Log.h"
#include "core/AudioPlayer.h"
#include "host/Localization.h"
#include "platform/AchievementsManager.h"
#include "platform/AdsController.h"
#include "platform/Browser.h"
#include "platform/CrossPromoController.h"
#include "platform/LeaderboardsManager.h"
#include "platform/SocialManager.h"
#include "platform/RateController.h"
#include "scoring/SpiderStatisticsManager.h"
#include "spider/SavedGameStore.h"
#include "spider/SolverAssistant.h"
#include "spider/SpiderCardEngine.h"
#include "spider/ui/DealCodeWindow.h"
#include "spider/ui/HudWindow.h"
#include "spider/ui/PauseWindow.h"
#include "spider/ui/PickerWindow.h"
#include "spider/ui/RulesWindow.h"
#include "spider/ui/SettingsWindow.h"
#include "spider/ui/StatisticsWindow.h"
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
        // A null action is passed on as an empty string, so the controller does not receive a null
        // pointer from here.
        if (auto* rate = ServiceManager::RateController())
            rate->ReportCoreAction(action ? action : "");
    }

    // These two are owned here, and the table is given their addresses, so this object has to
    // outlive the table.
    Klondike::DailyDealResultsLink dailyDeals;
    SavedGameStore savedGame;
};

// The settings window's way to the analytics log and the local stand-ins of the outside services, each
// looked up at its use like the engine's links.
class GameScene::SettingsLinks final : public UI::ISettingsServices
{
  public:
    void LogSwitch(const char* parameter, bool on) override { Log(Common::AnalyticsEvent::SwitchSet(parameter, on)); }
    void LogSuitCountMode(Common::SuitCountMode mode) override
    {
        Log(Common::AnalyticsEvent::SuitCountModeSet(mode));
    }
    void LogOrientation(Common::OrientationType orientation) override
    {
        Log(Common::AnalyticsEvent::OrientationSet(orientation));
    }
    void LogPickerItem(const char* parameter, const std::string& itemName) override
    {
        Log(Common::AnalyticsEvent::PickerItemSet(parameter, itemName));
    }
    void LogInfo(const char* name, std::optional<std::string> label) override
    {
        Log(Common::AnalyticsEvent::Info(name, std::move(label)));
    }
    void SetSoundVolume(float volume) override { Common::AudioPlayer::Instance().SetVolume(volume); }
    // Picks the address from the service profile and hands it to the browser service. If the
    // profile has none, or the value matches no case, url stays empty and nothing is opened.
    void OpenLink(Link link) override
    {
        std::string url;
        switch (link) {
        case Link::SocialPage:
            url = ServiceManager::ProfileFbPageLink();
            break;
        case Link::SecondSocial:
            url = ServiceManager::ProfileTwitterLink();
            break;
        case Link::PrivacyPolicy:
            url = ServiceManager::ProfilePrivacyPolicyLink();
            break;
        case Link::TermsOfService:
            url = ServiceManager::ProfileTermsOfServiceLink();
            break;
        case Link::PublisherPage:
            url = ServiceManager::ProfilePublisherPageUrl();
            break;
        }
        // The app's link opener saves the game before the browser takes the screen.
        if (auto* browser = ServiceManager::Browser(); browser && !url.empty())
            browser->OpenLink(url);
    }
    std::string AppName() const override { return ServiceManager::ProfileLocalizedAppName(); }
    std::string ShareLink() const override { return ServiceManager::ProfileShareLink(); }
    // Only the text is forwarded; the first argument is ignored.
    void Share(const std::string&, const std::string& text) override
    {
        if (auto* browser = ServiceManager::Browser())
            browser->Share(text);
    }
    // Reports the same rating event as the engine's hook, so both routes end in the one
    // controller.
    void RequestRating() override
    {
        if (auto* rate = ServiceManager::RateController())
            rate->ReportRatingEvent();
    }
    void ShowAchievements() override
    {
        if (auto* social = ServiceManager::SocialManager())
            social->ShowAchievements();
    }
    void ShowLeaderboards() override
    {
        if (auto* social = ServiceManager::SocialManager())
            social->ShowLeaderboards();
    }
    // Gives one line for each defined achievement, such as "id: 3/10". An achievement with no
    // recorded steps shows as 0, and without the service the list is empty.
    std::vector<std::string> AchievementLines() const override
    {
        std::vector<std::string> lines;
        if (const auto* achievements = ServiceManager::AchievementsManager())
            for (const Common::AchievementDefinition& a : achievements->Definitions())
                lines.push_back(a.Id + ": " + std::to_string(achievements->Steps(a.Id).value_or(0)) + "/" +
                                std::to_string(a.TotalSteps));
        return lines;
    }
    // Unlike the achievements, a leaderboard without a best result is left out instead of being
    // shown as 0.
    std::vector<std::string> LeaderboardLines() const override
    {
        std::vector<std::string> lines;
        if (const auto* leaderboards = ServiceManager::LeaderboardsManager())
            for (const std::string& id : leaderboards->Leaderboards())
                if (const auto best = leaderboards->Best(id))
                    lines.push_back(id + ": " + std::to_string(*best));
        return lines;
    }
    std::string PrivacyCenterTitle() const override { return Host::Localization::Get("SETTINGS_PRIVACY_CENTER"); }
    std::string SupportEmail() const override
    {
        const auto* browser = ServiceManager::Browser();
        return browser ? browser->Links().supportEmail : std::string();
    }

  private:
    // The Log methods above differ only in the event they build; they all send it through here.
    static void Log(const Common::AnalyticsEvent& event) { Common::OstrelAnalyticsManager::Instance().LogEvent(event); }
};

namespace {

// None of these lambdas captures anything. Each looks its service up when called, so the window
// can be built before the services are ready and holds no pointer to them.
UI::WinWindow::Links WinLinks()
{
    UI::WinWindow::Links links;
    // May return null, so the caller has to test the pointer at each use.
    links.statistics = []() -> const Common::StatisticsManager* { return ServiceManager::StatisticsManager(); };
    links.appName = [] { return ServiceManager::ProfileLocalizedAppName(); };
    links.iosShareLink = [] { return ServiceManager::ProfileShareLinkIOS(); };
    links.androidShareLink = [] { return ServiceManager::ProfileShareLinkAndroid(); };
    links.share = [](const std::string&, const std::string& text) {
        if (auto* browser = ServiceManager::Browser())
            browser->Share(text);
    };
    // Adds one step to the achievement under this exact key, then logs the share result. The log
    // call stands outside the test, so it runs even without the achievements service.
    links.afterShare = [] {
        if (auto* achievements = ServiceManager::AchievementsManager())
            achievements->Increment("Share the Fun", 1);
        Common::OstrelAnalyticsManager::Instance().LogShareResult();
    };
    links.afterClose = [] {
        if (auto* interstitial = ServiceManager::InterstitialAdsController())
            interstitial->Show();
    };
    // The allowed flag is set first in both directions: Show runs with it already on, Hide with it
    // already off.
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

// The returned lambdas keep a reference to the engine, which belongs to the table. The window
// holding them must therefore be destroyed before the table is.
Klondike::DailyDealWindow::Links DailyDealLinks(const SpiderCardEngine& engine)
{
    Klondike::DailyDealWindow::Links links;
    // Refuses a new deal while cards are being dealt and through the stages of a win. Every other
    // state accepts one, including a state added to the enum later, so a new busy state has to be
    // listed here.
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
    // The date travels as the event's only parameter.
    links.logDailyDealStart = [](const std::string& date) {
        using Analytics = Common::Constants::Analytics;
        Common::OstrelAnalyticsManager::Instance().LogEvent(Analytics::Category::Game, Analytics::Names::DailyDealStart,
                                                            {{Analytics::Parameters::Date, date}}, std::nullopt);
    };
    return links;
}

// The pause menu's solver tools and deal code reach the same code as the keys W and B and the driver's
// deal-code; the clipboard is the share stand-in.
UI::PauseWindow::Links PauseLinks(SpiderTable& table)
{
    // Except for copy, the lambdas refer to the table itself, so the pause window must not outlive
    // it.
    UI::PauseWindow::Links links;
    links.stillWinnable = [&table] { table.Solver().AskAndShow(); };
    links.rewind = [&table] { return table.Solver().Rewind(); };
    // An absent answer and zero undos both disable the rewind; a count of 3 enables it.
    links.canRewind = [&table] { return table.Solver().UndosToLastWinnable().value_or(0) > 0; };
    links.canAsk = [&table] { return table.Engine().State() == Common::GameState::Playing; };
    // Gives nullopt when the current deal has no code, which lets the menu tell that case from a
    // code's text.
    links.dealCode = [&table]() -> std::optional<std::string> {
        const std::optional<DealCode>& code = table.Engine().CurrentDealCode();
        return code ? std::optional<std::string>(FormatDealCode(*code)) : std::nullopt;
    };
    links.copy = [](const std::string& text) {
        if (auto* browser = ServiceManager::Browser())
            browser->Share(text);
    };
    return links;
}

// Here too the engine is held by reference, and the outcome of PlayDealCode goes back to the
// window unchanged.
UI::DealCodeWindow::Links DealCodeLinks(SpiderCardEngine& engine)
{
    UI::DealCodeWindow::Links links;
    links.play = [&engine](const DealCode& code) { return engine.PlayDealCode(code); };
    // Without a browser service the clipboard reads as empty text.
    links.clipboard = [] {
        const auto* browser = ServiceManager::Browser();
        return browser ? browser->ClipboardText() : std::string();
    };
    return links;
}

} // namespace

// Fails only when the table design fails, and the table's loader is what fills the error. The
// designer folder is just joined to the path here; its files are first read in the constructor.
std::optional<GameScene::Design> GameScene::LoadDesign(const std::filesystem::path& assetsFolder, std::string* error)
{
    auto table = SpiderTable::LoadDesign(assetsFolder, error);
    if (!table)
        return std::nullopt;
    return Design{std::move(*table), assetsFolder / "designer"};
}

// Keep this in step with the constructor: a new window needs its name here, so that its layout is
// checked, and its pointer in both lists there, one for loading layouts and one for the manager.
std::vector<std::string> GameScene::WindowNames()
{
    return {"HudWindow",      "AlertWindow",    "RulesWindow", "PauseWindow",    "StatisticsWindow",
            "SettingsWindow", "PickerWindow",   "WinWindow",   "DailyDealWindow", "DealCodeWindow"};
}

// The order of the steps matters. The link lambdas and the settings window reach into _table, so
// it must exist before the windows are built, and the manager comes last because it takes pointers
// to all of them.
GameScene::GameScene(Design design, Common::Communicator& hub) : SceneObject("GameScene")
{
    // Comes first because the table receives plain pointers into this object.
    _links = std::make_unique<ServiceLinks>();
    SpiderTable::Links links;
    links.statistics = _links.get();
    links.ratingPrompt = _links.get();
    links.savedGame = &_links->savedGame;
    links.analytics = &Common::OstrelAnalyticsManager::Instance();
    links.dailyDeals = &_links->dailyDeals;
    // Ready needs a service manager that exists and has finished Init. servicesAlive below asks
    // only for existence, so between creation and Init it says true while this says false.
    // Existing() is used in both so that asking does not create the manager.
    links.servicesReady = [] {
        const ServiceManager* services = ServiceManager::Existing();
        return services && services->IsInited();
    };
    links.promoOnScreen = [] {
        const Common::CrossPromoController* promo = ServiceManager::CrossPromoController();
        return promo && promo->IsOnScreen();
    };
    links.servicesAlive = [] { return ServiceManager::Existing() != nullptr; };
    // Only the table part of design is moved out; designerFolder stays intact and is read further
    // down for the theme, the pickers and the layouts.
    _table = std::make_unique<SpiderTable>(std::move(design.table), hub, std::move(links));
    // Runs before any window of this scene exists, so nothing the engine sends during this call
    // can reach one.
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
    // The HUD hands over a general window and untyped parameters. The cast picks out the win
    // window; any other type is left untouched.
    hudLinks.prepareWinWindow = [](Tindra::UI::UIWindow& window, const std::vector<std::any>& parameters) {
        if (auto* win = dynamic_cast<UI::WinWindow*>(&window))
            win->ShowResult(parameters);
    };
    _hud = std::make_unique<UI::HudWindow>(hub, std::move(hudLinks));
    _alert = std::make_unique<Tindra::UI::AlertWindow>();
    _win = std::make_unique<UI::WinWindow>(hub, WinLinks());
    // The manager is fetched through a function at each use, so the window is not tied to an
    // instance that must exist now.
    _dailyDeals = std::make_unique<Klondike::DailyDealWindow>(
        hub, []() -> Klondike::DailyDealManager& { return Klondike::DailyDealManager::Instance(); },
        DailyDealLinks(Engine()));
    // The asset check has validated these files before the scene loads; a file that broke since then
    // leaves its window without a tree (it opens as nothing) and says so in the log.
    _rules = std::make_unique<UI::RulesWindow>();
    _pause = std::make_unique<UI::PauseWindow>(hub, PauseLinks(*_table));
    _dealCode = std::make_unique<UI::DealCodeWindow>(DealCodeLinks(Engine()));
    _statistics = std::make_unique<UI::StatisticsWindow>([] { return ServiceManager::StatisticsManager(); },
                                                         Common::OstrelAnalyticsManager::Instance());
    std::string error;
    const auto theme = Tindra::UI::Theme::Load(Tindra::UI::Theme::PathIn(design.designerFolder), &error);
    auto pickers = UI::PickerLists::Load(UI::PickerLists::PathIn(design.designerFolder), &error);
    // Lists that fail to load do not stop the scene: the error is logged, and the settings window
    // is built with empty lists.
    if (!pickers)
        Host::Log::Error("picker lists: " + error);
    _settingsLinks = std::make_unique<SettingsLinks>();
    // The card design is taken from the table's own copy, since the one in the parameter has been
    // moved from. The pointer stays valid only as long as the table.
    _settings = std::make_unique<UI::SettingsWindow>(*_settingsLinks, pickers.value_or(UI::PickerLists{}),
                                                     &_table->GetDesign().table.cards);
    _picker = std::make_unique<Tindra::UI::PickerWindow>();
    // A failed layout is logged and the loop goes on, so one broken file does not keep the other
    // windows from loading. Without a theme no layout is tried, and the log gets a line for each
    // of the ten windows.
    for (Tindra::UI::UIWindow* window : std::initializer_list<Tindra::UI::UIWindow*>{
             _hud.get(), _alert.get(), _rules.get(), _pause.get(), _statistics.get(), _settings.get(), _picker.get(),
             _win.get(), _dailyDeals.get(), _dealCode.get()})
        if (!theme || !window->LoadLayout(design.designerFolder, *theme, &error))
            Host::Log::Error("window layout: " + error);
    // Must exist before the manager, which is given a reference to it.
    _hubLink = std::make_unique<UI::UIHubLink>(hub);
    // The manager gets plain pointers; ownership stays with the scene's members. The HUD is passed
    // a second time, on its own, after the list.
    _windows = std::make_unique<Tindra::UI::UIManagerNew>(
        std::vector<Tindra::UI::UIWindow*>{_hud.get(), _alert.get(), _rules.get(), _pause.get(), _statistics.get(),
                                           _settings.get(), _picker.get(), _win.get(), _dailyDeals.get(),
                                           _dealCode.get()},
        _hud.get(), *_hubLink);
    // The back key over the HUD alone asks whether to quit.
    _windows->OnEscape = [hud = _hud.get()] { hud->HandleExitClicked(); };
}

// The resets are written out because the order members would be destroyed in by default differs:
// it would drop _hubLink before the windows, while here it goes after them.
GameScene::~GameScene()
{
    // The windows go before the table they drive, the table before the links it reports to.
    _windows.reset();
    _dealCode.reset();
    _dailyDeals.reset();
    _win.reset();
    _picker.reset();
    _settings.reset();
    // Follows _settings, which was built with a reference to this object.
    _settingsLinks.reset();
    _statistics.reset();
    _pause.reset();
    _rules.reset();
    _alert.reset();
    _hud.reset();
    _hubLink.reset();
    // Taking the engine down with the table may still call the hooks, so _links is released only
    // afterwards.
    _table.reset();
    _links.reset();
}

} // namespace Tindra::Spider
