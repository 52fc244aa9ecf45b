#pragma once
// The splash screen, reduced to what the start-up needs until the windows are written: when it opens it
// counts a session and loads the game scene in the background, and it lets that scene start once the
// designer's delay has passed, the scene has loaded and the cross-promotion has finished starting. It
// shows the player's card back and nothing else. Main thread only.
#include "effects/BlinkingLabel.h"
#include "effects/SplashMeshAnim.h"
#include "host/Node.h"
#include "host/Routine.h"
#include "ui/UIWindow.h"

#include <functional>
#include <memory>
#include <optional>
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
        // The morphing suit emblem and the pulsing loading line under the back; none shows neither.
        std::optional<Klondike::SplashMeshAnimDesign> emblem;
        float blinkDurationSeconds = 0.8f;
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
    Klondike::SplashMeshAnim* Emblem() const { return _emblem.get(); }
    Common::BlinkingLabel* LoadingLabel() const { return _loadingLabel.get(); }

  private:
    Host::Routine LoadingRoutine();
    void HandlePromoStartupCompleted();

    Design _design;
    ISceneLoader& _loader;
    Services _services;
    Host::Node _backImage{"SplashBack"};
    Host::Node _emblemNode{"SplashEmblem"};
    Host::Node _loadingNode{"SplashLoading"};
    std::unique_ptr<Klondike::SplashMeshAnim> _emblem;
    std::unique_ptr<Common::BlinkingLabel> _loadingLabel;
    bool _promoFinishedInit = false;
    // The promotion outlives this window; its completion listener checks this before touching the window.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace Tindra::UI
