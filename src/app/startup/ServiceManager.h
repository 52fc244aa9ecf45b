#pragma once
// ServiceManager: the long-lived service registry. It starts in two stages: Init loads the maker SDK's
// configuration, starts remote configuration and asks for consent; the consent answer (on a worker thread,
// handed to the main thread) runs InitModules, which makes the game's services and registers them in a
// fixed order, then initialises the running scene's window manager. It survives scene loads; when it is
// destroyed (app exit) it asks the hub to record a win whose animation had not finished, then destroys the
// services, newest first.
//
//   Registry           Register<T>, Resolve<T>, TryResolve<T>, RegistrationOrder
//   Stages             Init, InitModules, IsInited
//   Properties         services and profile values, static; a service left out of the composition (or
//                      asked for while no service manager exists) answers null
//
// Main thread only.
#include "app/startup/NotificationsManager.h"
#include "app/startup/ProjectProfile.h"
#include "app/startup/SceneSingleton.h"
#include "app/startup/TypeName.h"

#include <cassert>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace Tindra::Spider {
class SpiderStatisticsManager;
}

namespace Tindra::Common {

class Communicator;
class AchievementsManager;
class LeaderboardsManager;
class SocialManager;
class SocialReportsLink;
class Browser;
class BannerAdsController;
class InterstitialAdsController;
class RewardedAdsController;
class RateController;
class CrossPromoController;
class AdsController;

class ServiceManager final : public SceneSingleton<ServiceManager>
{
  public:
    static constexpr const char* TemplateName = "ServiceManager";

    // The designer's fields and the composition's choices.
    struct Design
    {
        ProjectProfile profile;                // _profile; _targetFPS comes with it
        std::filesystem::path resourcesFolder; // the built-in text resources (the designer folder)
        // Inside the development environment the SDK configuration is not loaded (nor consent asked).
        bool isEditor = false;
        // Templates; a factory that answers null leaves the service out.
        std::function<std::unique_ptr<Spider::SpiderStatisticsManager>()> statisticsManager;
        std::function<std::unique_ptr<Common::CrossPromoController>()> promoController;
        // The app-tracking pre-prompt window: shows itself and emits the event once shown. Unset: none.
        std::function<void(const std::string& eventToEmit)> attWindow;
        // The local wall clock of the daily deal reminders; unset: the system's.
        Common::NotificationsManager::LocalClock localClock;
        // Called as soon as the hub exists, before anything can raise on it (the app's trace).
        std::function<void(Common::Communicator&)> onHubCreated;
        // The browser's link opener and share handler (the window build's system browser and clipboard).
        std::function<void(const std::string&)> linkOpener;
        std::function<void(const std::string&)> shareHandler;
        std::function<std::string()> clipboardReader; // what a paste reads; unset: the last shared text
    };

    explicit ServiceManager(Design design);
    ~ServiceManager() override;

    // --- registry ---
    // Stores the factory for T, replacing an earlier one.
    template <class T> void Register(std::function<T*()> resolver)
    {
        const std::type_index key(typeid(T));
        const bool known = _services.count(key) != 0;
        _services[key] = [resolver = std::move(resolver)]() -> void* { return resolver(); };
        if (!known)
            _registrationOrder.emplace_back(TypeName<T>());
        LogRegistered(std::string(TypeName<T>()));
    }
    // Takes ownership of the service and registers it; answers it.
    template <class T> T& Register(std::unique_ptr<T> service)
    {
        T* raw = service.get();
        _owned.push_back(std::shared_ptr<T>(std::move(service)));
        Register<T>(std::function<T*()>([raw] { return raw; }));
        return *raw;
    }
    // The service registered for T. Asking for a type that was never registered is a programming error.
    template <class T> T& Resolve()
    {
        T* service = TryResolve<T>();
        assert(service && "ServiceManager::Resolve: register the service before resolving it");
        return *service;
    }
    // Null when T was never registered or its factory answers null.
    template <class T> T* TryResolve()
    {
        const auto it = _services.find(std::type_index(typeid(T)));
        return it == _services.end() ? nullptr : static_cast<T*>(it->second());
    }
    // Type names, in the order of their first registration.
    const std::vector<std::string>& RegistrationOrder() const { return _registrationOrder; }

    // --- stages ---
    void Init();
    void InitModules();
    bool IsInited() const { return _isInit && _isInitModules; }
    bool IsFirstStageDone() const { return _isInit; }
    static bool IsConfigLoaded() { return isConfigLoaded; }
    static bool DidOstrelConsentProcessRun() { return didOstrelConsentProcessRun; }
    // A new run of the app in the same process (the headless driver's relaunch).
    static void ResetRunFlags();

    const Design& GetDesign() const { return _design; }
    int TargetFPS() const { return _design.profile._targetFPS; }
    // The rating prompt's configuration text, once remote configuration has initialised.
    const std::string& AppReviewConfigText() const { return _appReviewConfigText; }

    // --- service properties ---
    static Common::Communicator* Communicator();
    static Spider::SpiderStatisticsManager* StatisticsManager();
    static Common::NotificationsManager* NotificationsManager();
    static Common::AchievementsManager* AchievementsManager();
    static Common::LeaderboardsManager* LeaderboardsManager();
    static Common::SocialManager* SocialManager();
    static Common::Browser* Browser();
    static Common::BannerAdsController* BannerAdsController();
    static Common::InterstitialAdsController* InterstitialAdsController();
    static Common::RewardedAdsController* RewardedAdsController();
    static Common::RateController* RateController();
    static Common::CrossPromoController* CrossPromoController();

    // --- profile properties (empty when no service manager exists) ---
    static std::string ProfileBundleId();
    static std::string ProfileVersion();
    static std::string ProfileBuild();
    static std::string ProfileLocalizedAppName();
    static std::string ProfileShareLink();
    static std::string ProfileShareLinkIOS();
    static std::string ProfileShareLinkAndroid();
    static std::string ProfilePublisherPageUrl();
    static std::string ProfilePrivacyPolicyLink();
    static std::string ProfileTermsOfServiceLink();
    static std::string ProfileTwitterLink();
    static std::string ProfileFbPageLink();

    // The store page closed: the cross-promotion first, then the hub.
    static void AppstoreClosed();

  private:
    template <class T> static T* Cached(T* ServiceManager::*cache)
    {
        ServiceManager* manager = Existing();
        if (!manager)
            return nullptr;
        if (!(manager->*cache))
            manager->*cache = manager->TryResolve<T>();
        return manager->*cache;
    }
    static const ProjectProfile* Profile();
    static void LogRegistered(const std::string& typeName);
    bool LoadConfig();
    void StartConsentProcess();
    void HandleRemoteConfigInitialized();
    std::string ReadResource(const std::string& name) const;

    Design _design;
    std::unique_ptr<Common::NotificationsManager> _notificationsManager; // made with the service manager
    std::map<std::type_index, std::function<void*()>> _services;
    std::unique_ptr<Common::SocialReportsLink> _socialReports;
    std::vector<std::string> _registrationOrder;
    std::vector<std::shared_ptr<void>> _owned; // destroyed newest first
    std::unique_ptr<AdsController> _adsController;
    bool _isInit = false;
    bool _isInitModules = false;
    std::string _appReviewConfigText;
    unsigned _runToken;

    static inline bool isConfigLoaded = false;
    static inline bool didOstrelConsentProcessRun = false;

    // One cache per service property.
    Common::Communicator* _communicator = nullptr;
    Spider::SpiderStatisticsManager* _statisticsManager = nullptr;
    Common::NotificationsManager* _notifications = nullptr;
    Common::AchievementsManager* _achievementsManager = nullptr;
    Common::LeaderboardsManager* _leaderboardsManager = nullptr;
    Common::SocialManager* _socialManager = nullptr;
    Common::Browser* _browser = nullptr;
    Common::BannerAdsController* _bannerAdsController = nullptr;
    Common::InterstitialAdsController* _interstitialAdsController = nullptr;
    Common::RewardedAdsController* _rewardedAdsController = nullptr;
    Common::RateController* _rateController = nullptr;
    Common::CrossPromoController* _crossPromoController = nullptr;
};

} // namespace Tindra::Common
