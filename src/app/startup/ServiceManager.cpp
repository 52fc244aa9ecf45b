/*
 * Brings the game's services up in stages and takes them down again. Init loads the SDK
 * configuration, asks for the remote one and starts the consent process; the consent answer,
 * passed on to the main thread, leads to InitModules, which builds and registers the services in
 * order of dependence. The accessors then look the services up, and the profile getters read the
 * design data. Callbacks that may arrive late carry a run token, so an answer meant for one
 * manager is not taken up by its successor.
 */
#include "app/startup/ServiceManager.h"

#include "app/analytics/OstrelAnalyticsManager.h"
#include "app/startup/SocialReportsLink.h"
#include "events/Communicator.h"
#include "host/Dispatcher.h"
#include "host/FrameLoop.h"
#include "host/Localization.h"
#include "host/Log.h"
#include "host/ReadFile.h"
#include "host/Screen.h"
#include "host/Tween.h"
#include "platform/AchievementsManager.h"
#include "platform/AdsController.h"
#include "platform/Browser.h"
#include "platform/CrossPromoController.h"
#include "platform/LeaderboardsManager.h"
#include "platform/OstrelAnalytics.h"
#include "platform/OstrelSdk.h"
#include "platform/RateController.h"
#include "platform/SocialManager.h"
#include "platform/WorkerTasks.h"
#include "scoring/SpiderStatisticsManager.h"
#include "ui/UIManagerNew.h"

#include <exception>

namespace Tindra::Common {

namespace {

// Tells a consent answer of an earlier run (before a relaunch in the same process) from the current one.
unsigned nextRunToken = 0;

// The profile lists the achievements by name; their step counts are the game's own.
std::vector<AchievementDefinition> AchievementsOf(const ProjectProfile& profile)
{
    // An empty profile list selects the full default set. Otherwise the profile's order is kept,
    // and a name without a known definition gets the value 1 in place of a step count.
    std::vector<AchievementDefinition> known = AchievementsManager::DefaultAchievements();
    if (profile._achievements.empty())
        return known;
    std::vector<AchievementDefinition> chosen;
    for (const std::string& id : profile._achievements) {
        AchievementDefinition definition{id, 1};
        for (const AchievementDefinition& candidate : known)
            if (candidate.Id == id)
                definition = candidate;
        chosen.push_back(definition);
    }
    return chosen;
}

void LogDeviceInfo()
{
    // The developer menu's "Device Info" section; this build has no menu screen, so the page logs it.
    const float dpi = Host::Screen::Dpi() > 0 ? Host::Screen::Dpi() : 1.f;
    const float widthInches = float(Host::Screen::Width()) / dpi, heightInches = float(Host::Screen::Height()) / dpi;
    // The squared diagonal is compared with 7 inches squared, which avoids a root. At 320 dpi
    // 1920x1080 is 6 by 3.375 inches, about 47.4, a phone; at 160 dpi it is about 189.6, a tablet.
    // With no known dpi the divisor is 1, so pixels count as inches and practically any screen is
    // a tablet.
    const bool tablet = widthInches * widthInches + heightInches * heightInches >= 49.f;
    Host::Log::Info("Device Info\nOperatingSystem: Linux\nType: Desktop\nName: localhost\nModel: headless\n"
                    "ScreenResolution: " +
                    std::to_string(Host::Screen::Width()) + "x" + std::to_string(Host::Screen::Height()) +
                    "\nScreenType: " + (tablet ? "Tablet" : "Phone") + "\nMobilePlatform: Android");
}

} // namespace

// Persistent, so it becomes the instance as it joins the scene and survives scene loads. The
// counter is raised before it is read: the first manager gets token 1, which leaves 0 for the
// destructor to mark a finished run.
ServiceManager::ServiceManager(Design design)
    : SceneSingleton(true), _design(std::move(design)),
      _notificationsManager(std::make_unique<Common::NotificationsManager>(_design.localClock)),
      _runToken(++nextRunToken)
{
}

ServiceManager::~ServiceManager()
{
    // A surplus manager, destroyed because another is already the instance, must not save or stop
    // anything shared. The test works here because the base destructor, which clears the instance,
    // runs after this body. Statistics are saved first, while the services still exist.
    if (Existing() == this)
        if (Common::Communicator* hub = TryResolve<Common::Communicator>())
            hub->TrySaveStatistics();
    // A consent answer still on its way must not outlive the services it would start.
    _runToken = 0;
    // The token is already cleared, so a consent answer that comes in during this wait is refused
    // later.
    WorkerTasks::JoinAll();
    if (Existing() == this)
        OstrelAnalytics::Instance().Stop();
    // The registry is emptied before the objects go, so that it doesn't keep entries for deleted
    // services. The owned ones are then removed one by one from the back, so later entries, which
    // may be built on earlier ones, go first.
    _services.clear();
    while (!_owned.empty())
        _owned.pop_back();
    // The statistics (owned above) report through it until they are gone.
    _socialReports.reset();
    _adsController.reset();
}

// While didOstrelConsentProcessRun stays true, StartConsentProcess returns at once, and the
// InitModules call made from the consent answer doesn't come.
void ServiceManager::ResetRunFlags()
{
    isConfigLoaded = false;
    didOstrelConsentProcessRun = false;
}

void ServiceManager::LogRegistered(const std::string& typeName)
{
    Host::Log::Info("Service registered: " + typeName);
}

// --- stages --------------------------------------------------------------------------------------------

void ServiceManager::Init()
{
    if (_isInit)
        return;
    _isInit = true;

    // Must come before StartConsentProcess, which does nothing while this flag is false. Without a
    // loaded configuration, as in the editor, Init therefore doesn't lead to InitModules.
    isConfigLoaded = LoadConfig();

    OstrelSdk& sdk = OstrelSdk::Instance();
    // Added before the remote configuration is started, so that an initialisation which completes
    // at once still reaches it. It captures the token instead of this, because the SDK may call it
    // after this manager is gone.
    sdk.AddRemoteConfigInitializedListener([token = _runToken] {
        if (ServiceManager* manager = Existing(); manager && manager->_runToken == token)
            manager->HandleRemoteConfigInitialized();
    });
    sdk.InitRemoteConfig();
    sdk.FetchAndActivate();

    StartConsentProcess();
}

// False covers the editor, an empty resource name, an unreadable file and a text the SDK refuses.
// Standard exceptions end here, so a missing resource is logged and start-up goes on.
bool ServiceManager::LoadConfig()
{
    const std::string& resource = _design.profile._ostrelConfigFileGooglePlay;
    if (_design.isEditor || resource.empty())
        return false;
    try {
        Host::Log::Info("Loading Ostrel Config\n" + resource);
        const std::string text = ReadResource(resource);
        if (!OstrelSdk::Instance().LoadConfig(text))
            return false;
        // The commons library reads the same configuration; this build has none beside the SDK stand-in.
        OstrelSdk::Instance().AddDebugMenuPage(LogDeviceInfo);
        return true;
    } catch (const std::exception& e) {
        Host::Log::Error(std::string("Exception when loading config settings: ") + e.what());
        return false;
    }
}

// Throws when the file can't be read, so that callers can tell a missing resource from an empty
// one; both callers in this class catch it.
std::string ServiceManager::ReadResource(const std::string& name) const
{
    auto text = Host::ReadWholeFile(_design.resourcesFolder / name);
    if (!text)
        throw std::runtime_error("the resource \"" + name + "\" is not built into the app");
    return std::move(*text);
}

// The remote text wins, and the built-in file is used only when that is empty. This can run before
// or after InitModules: the text is stored for a rate controller made later, and given directly to
// one that already exists. If both sources are empty, no configuration is applied.
void ServiceManager::HandleRemoteConfigInitialized()
{
    std::string text = OstrelSdk::Instance().GetRemoteString("app_review_config");
    if (text.empty()) {
        try {
            text = ReadResource(_design.profile._appReviewConfig);
        } catch (const std::exception& e) {
            Host::Log::Warning(std::string("no rating prompt configuration: ") + e.what());
        }
    }
    _appReviewConfigText = text;
    if (Common::RateController* rate = TryResolve<Common::RateController>(); rate && !text.empty())
        rate->Configure(text);
}

void ServiceManager::StartConsentProcess()
{
    if (didOstrelConsentProcessRun || !isConfigLoaded)
        return;
    // Set before the SDK is called, so that a second call, even one made from within a callback,
    // doesn't start another run.
    didOstrelConsentProcessRun = true;
    OstrelSdk& sdk = OstrelSdk::Instance();
    if (sdk.HasAppTrackingPrePrompt()) {
        sdk.AddCustomMessageListener([this](const std::string& message, const std::string& eventToEmit) {
            if (message != OstrelSdk::AppTrackingPrePromptMessage)
                return;
            // The event has to be emitted either way: the window receives it to emit later, and
            // without a window it is emitted at once so that the SDK isn't left waiting for it.
            if (_design.attWindow) {
                _design.attWindow(eventToEmit);
            } else {
                Host::Log::Error("has_app_tracking_pre_prompt is true but the att window is null!");
                OstrelSdk::Instance().EmitEvent(eventToEmit);
            }
        });
    }
    // The answer may come on any thread: nothing of the game is touched before the main thread has it.
    sdk.RunConsentProcess([token = _runToken](bool) {
        // The answer's value is ignored, so the modules start whichever way the player chose. The
        // token is checked inside the posted task, not before posting, because the manager may be
        // destroyed or replaced in between.
        Host::MainThreadDispatcher::Post([token] {
            ServiceManager* manager = Existing();
            if (!manager || manager->_runToken != token)
                return;
            manager->InitModules();
            // Comes after InitModules, which registers the controller; it is null when the
            // design's factory supplied none.
            if (Common::CrossPromoController* promo = CrossPromoController())
                promo->SetConsentScript(OstrelSdk::Instance().ConsentScriptForWebViews());
        });
    });
}

// Runs once per manager. The order matters: the hub comes before the statistics, and the
// achievements and leaderboards before the social manager that refers to them.
void ServiceManager::InitModules()
{
    if (_isInitModules)
        return;
    _isInitModules = true;
    Host::FrameLoop::SetTargetFrameRate(_design.profile._targetFPS);
    Host::Tweens::SetCapacity(200, 125);
    // The cloud database client serves only the cross-promotion, which has nothing to fetch in this build.

    auto hub = std::make_unique<Common::Communicator>();
    // The raw pointer stays valid after the std::move below, since moving a unique_ptr passes on
    // ownership without moving the hub. The design's callback runs before the statistics manager
    // starts, so whatever it connects to the hub is in place by then.
    Common::Communicator::SetInstance(hub.get());
    if (_design.onHubCreated)
        _design.onHubCreated(*hub);
    Register<Common::Communicator>(std::move(hub));

    OstrelAnalytics::Instance().Start();

    Spider::SpiderStatisticsManager* statistics = nullptr;
    // The design's factory may return null, which leaves the game without statistics; the pointer
    // then stays null and the social link further down is skipped.
    if (auto made = _design.statisticsManager ? _design.statisticsManager()
                                              : std::make_unique<Spider::SpiderStatisticsManager>()) {
        made->Start();
        statistics = &Register<Spider::SpiderStatisticsManager>(std::move(made));
    }

    auto& achievements = Register<Common::AchievementsManager>(
        std::make_unique<Common::AchievementsManager>(AchievementsOf(_design.profile)));
    achievements.SetUnlockListener(
        [](const std::string& id) { OstrelAnalyticsManager::Instance().LogAchievementUnlock(id); });
    auto& leaderboards = Register<Common::LeaderboardsManager>(std::make_unique<Common::LeaderboardsManager>(
        _design.profile._leaderboards.empty() ? Common::LeaderboardsManager::DefaultLeaderboards()
                                              : _design.profile._leaderboards));

    // Registered through a getter because this manager keeps the ownership; the registry only
    // borrows the object.
    Common::NotificationsManager* notifications = _notificationsManager.get();
    Register<Common::NotificationsManager>(
        std::function<Common::NotificationsManager*()>([notifications] { return notifications; }));
    _notificationsManager->Init();

    auto& social = Register<Common::SocialManager>(std::make_unique<Common::SocialManager>(achievements, leaderboards));
    social.SignIn();
    if (statistics)
    {
        // Held in a member because the statistics manager receives just a raw pointer to it.
        _socialReports = std::make_unique<SocialReportsLink>(social);
        statistics->SetSocialReports(_socialReports.get());
    }

    // The links are matched by position, and all four are strings, so a swapped pair would still
    // compile.
    auto& browser = Register<Common::Browser>(std::make_unique<Common::Browser>(
        BrowserLinks{_design.profile._supportEmail, _design.profile._videoTutorialLink,
                     _design.profile._privacyPolicyLink, _design.profile._termsOfServiceLink}));
    browser.SetLinkOpener(_design.linkOpener);
    browser.SetShareHandler(_design.shareHandler);
    browser.SetClipboardReader(_design.clipboardReader);

    if (auto promo =
            _design.promoController ? _design.promoController() : std::make_unique<Common::CrossPromoController>())
        Register<Common::CrossPromoController>(std::move(promo));

    // The banner, interstitial and rewarded controllers belong to this object, so they too are
    // registered through getters that borrow them. It must therefore outlive the registrations,
    // and the destructor releases it last.
    _adsController = std::make_unique<AdsController>();
    _adsController->Init(_design.profile._bundleId);
    AdsController* ads = _adsController.get();
    Register<Common::BannerAdsController>(
        std::function<Common::BannerAdsController*()>([ads] { return &ads->Banner(); }));
    Register<Common::InterstitialAdsController>(
        std::function<Common::InterstitialAdsController*()>([ads] { return &ads->Interstitial(); }));
    Register<Common::RewardedAdsController>(
        std::function<Common::RewardedAdsController*()>([ads] { return &ads->Rewarded(); }));

    auto& rate = Register<Common::RateController>(std::make_unique<Common::RateController>());
    // Picks up a text that arrived before the controller existed; a later one is applied by
    // HandleRemoteConfigInitialized.
    if (!_appReviewConfigText.empty())
        rate.Configure(_appReviewConfigText);

    // The carousel, e-mail collection and the commons library's platform bundles have nothing to set up
    // in this build: no promoted products, no mailing list, one platform.
    Host::Log::Info("Modules initialised");

    // Left to the end so that windows can find the services registered above. Without a current UI
    // manager nothing happens here.
    if (UI::UIManagerNew* windows = UI::UIManagerNew::Current())
        windows->Init();
}

// --- properties ----------------------------------------------------------------------------------------

Common::Communicator* ServiceManager::Communicator()
{
    // The member pointer names the cache slot, and its type tells which service is meant. As with
    // the accessors below, the result can be null, so callers test it first.
    return Cached(&ServiceManager::_communicator);
}
Spider::SpiderStatisticsManager* ServiceManager::StatisticsManager()
{
    return Cached(&ServiceManager::_statisticsManager);
}
Common::NotificationsManager* ServiceManager::NotificationsManager()
{
    return Cached(&ServiceManager::_notifications);
}
Common::AchievementsManager* ServiceManager::AchievementsManager()
{
    return Cached(&ServiceManager::_achievementsManager);
}
Common::LeaderboardsManager* ServiceManager::LeaderboardsManager()
{
    return Cached(&ServiceManager::_leaderboardsManager);
}
Common::SocialManager* ServiceManager::SocialManager()
{
    return Cached(&ServiceManager::_socialManager);
}
Common::Browser* ServiceManager::Browser()
{
    return Cached(&ServiceManager::_browser);
}
Common::BannerAdsController* ServiceManager::BannerAdsController()
{
    return Cached(&ServiceManager::_bannerAdsController);
}
Common::InterstitialAdsController* ServiceManager::InterstitialAdsController()
{
    return Cached(&ServiceManager::_interstitialAdsController);
}
Common::RewardedAdsController* ServiceManager::RewardedAdsController()
{
    return Cached(&ServiceManager::_rewardedAdsController);
}
Common::RateController* ServiceManager::RateController()
{
    return Cached(&ServiceManager::_rateController);
}
Common::CrossPromoController* ServiceManager::CrossPromoController()
{
    return Cached(&ServiceManager::_crossPromoController);
}

// Uses Existing() rather than Instance(), so that reading a profile value doesn't create a
// manager. The pointer leads into the manager's own data and must not be kept beyond its life.
const ProjectProfile* ServiceManager::Profile()
{
    const ServiceManager* manager = Existing();
    return manager ? &manager->_design.profile : nullptr;
}

std::string ServiceManager::ProfileBundleId()
{
    // Without a manager the answer is an empty string, here and in the getters below, so callers
    // can't tell that case from a member left out of the profile.
    return Profile() ? Profile()->_bundleId : std::string();
}
std::string ServiceManager::ProfileVersion()
{
    return Profile() ? Profile()->_version : std::string();
}
std::string ServiceManager::ProfileBuild()
{
    return Profile() ? Profile()->_build : std::string();
}
std::string ServiceManager::ProfileLocalizedAppName()
{
    // The profile stores a key, not the name itself, so the text is looked up at each call.
    return Profile() ? Host::Localization::Get(Profile()->_localizedNameKey) : std::string();
}
std::string ServiceManager::ProfileShareLink()
{
    return Profile() ? Profile()->_shareLink : std::string();
}
std::string ServiceManager::ProfileShareLinkIOS()
{
    return Profile() ? Profile()->_shareLinkIOS : std::string();
}
std::string ServiceManager::ProfileShareLinkAndroid()
{
    return Profile() ? Profile()->_shareLinkAndroid : std::string();
}
std::string ServiceManager::ProfilePublisherPageUrl()
{
    // The desktop build stands in for the Android one, as it does for the store links.
    return Profile() ? Profile()->_publisherPageLinkAndroid : std::string();
}
std::string ServiceManager::ProfilePrivacyPolicyLink()
{
    return Profile() ? Profile()->_privacyPolicyLink : std::string();
}
std::string ServiceManager::ProfileTermsOfServiceLink()
{
    return Profile() ? Profile()->_termsOfServiceLink : std::string();
}
std::string ServiceManager::ProfileTwitterLink()
{
    return Profile() ? Profile()->_twitterLink : std::string();
}
std::string ServiceManager::ProfileFbPageLink()
{
    return Profile() ? Profile()->_fbPageLink : std::string();
}

// Passes the event to the promotion controller first and then to the hub. Either may be absent,
// for instance before InitModules has run, and is then skipped.
void ServiceManager::AppstoreClosed()
{
    if (Common::CrossPromoController* promo = CrossPromoController())
        promo->AppstoreClosed();
    if (Common::Communicator* hub = Communicator())
        hub->AppstoreClosed();
}

} // namespace Tindra::Common
