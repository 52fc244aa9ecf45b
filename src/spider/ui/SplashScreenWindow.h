#pragma once
// The splash screen, reduced to what the start-up needs until the windows are written: when it opens it
// counts a session and loads the game scene in the background, and it lets that scene start once the
// designer's delay has passed, the scene has loaded and the cross-promotion has finished starting. It
// shows the player's card back and nothing else. Main thread only.
#include "host/Node.h"
#include "host/Routine.h"
#include "ui/UIWindow.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tindra::Common {
class CrossPromoController;
class BannerAdsController;
} // namespace Tindra::Common

namespace Tindra::UI {

class ISceneLoader;

class SplashScreenWindow final : public UIWindow, public Host::RoutineOwner
{
  public:
    static constexpr int GameSceneBuildIndex = 1;

    struct Design
    {
        float splashScreenDelaySeconds = 0.5f;
        std::vector<std::string> cardBackSprites; // picture ids by CardBackType value
        Host::Vec2 backSize{1.4f, 1.96f};
    };
    // The services, looked up when the window opens (they are made while the splash scene runs); a null
    // answer means the service is absent: no promotion to wait for, no banner to hide.
    struct Services
    {
        std::function<Common::CrossPromoController*()> crossPromo;
        std::function<Common::BannerAdsController*()> banner;
    };

    SplashScreenWindow(Design design, ISceneLoader& loader, Services services);
    ~SplashScreenWindow() override;

    void Open(const std::function<void()>& done) override;
    bool IsEscapable() const override { return false; }

    bool IsPromoFinishedInit() const { return _promoFinishedInit; }
    Host::Node& BackImage() { return _backImage; }

  private:
    Host::Routine LoadingRoutine();
    void HandlePromoStartupCompleted();

    Design _design;
    ISceneLoader& _loader;
    Services _services;
    Host::Node _backImage{"SplashBack"};
    bool _promoFinishedInit = false;
    // The promotion outlives this window; its completion listener checks this before touching the window.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace Tindra::UI
