/*
 * Builds the opening scene's splash window and the window manager that holds it, and passes the
 * manager's reports on to the event hub. Controllers and hub are looked up at each call, so the
 * scene can be built before the services have started; a report made while there is no hub is
 * dropped.
 */
#include "app/startup/SplashScene.h"

#include "app/startup/ServiceManager.h"
#include "events/Communicator.h"
#include "ui/UIManagerNew.h"

namespace Tindra::Spider {

SplashScene::SplashScene(Tindra::UI::SplashScreenWindow::Design design, Tindra::UI::ISceneLoader& loader)
    : SceneObject("SplashScene")
{
    Tindra::UI::SplashScreenWindow::Services services;
    services.crossPromo = [] { return Common::ServiceManager::CrossPromoController(); };
    services.banner = [] { return Common::ServiceManager::BannerAdsController(); };
    _splash = std::make_unique<Tindra::UI::SplashScreenWindow>(std::move(design), loader, std::move(services));
    _windows = std::make_unique<Tindra::UI::UIManagerNew>(std::vector<Tindra::UI::UIWindow*>{_splash.get()},
                                                          _splash.get(), _hubLink);
}

void SplashScene::ServicesHubLink::UIReady()
{
    if (Common::Communicator* hub = Common::ServiceManager::Communicator())
        hub->UIReady();
}

void SplashScene::ServicesHubLink::Pause(bool isPause)
{
    if (Common::Communicator* hub = Common::ServiceManager::Communicator())
        hub->Pause(isPause);
}

SplashScene::~SplashScene()
{
    // The manager was given raw pointers to the splash window, so it goes first.
    _windows.reset();
    _splash.reset();
}

} // namespace Tindra::Spider
