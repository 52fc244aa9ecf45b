#pragma once
// The game scene, built in code from the designer layout: the touch input, the game clock and the camera
// fitter (per-frame components, in that order), the pile placer, the card factory, the table background,
// the win animation, the Spider engine with its links to the services, and the window manager with the
// HUD. The services are not the scene's: its links look them up in the service manager at each use, so the
// scene works whether or not a service is present and never holds one past its life. Main thread only.
#include "app/startup/SceneObjects.h"
#include "input/TableLayoutDesign.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace Tindra::Common {
class TouchInput;
class Timer;
class CameraFit;
class DeckPositionManager;
class CardCreator;
class BackgroundBehaviour;
class WinAnimationsManager;
} // namespace Tindra::Common

namespace Tindra::Klondike {
class DailyDealResultsLink;
}

namespace Tindra::UI {
class UIManagerNew;
}

namespace Tindra::Spider {

class SpiderCardEngine;
namespace UI {
class HeadlessHud;
}

class GameScene final : public Common::SceneObject
{
  public:
    struct Design
    {
        Common::TableLayoutDesign table;
        std::filesystem::path winAnimationsFile; // empty or unusable: the cards land at once
    };
    // The designer files of the assets folder; none (with the reason) when the layout cannot be used.
    static std::optional<Design> LoadDesign(const std::filesystem::path& assetsFolder, std::string* error = nullptr);

    explicit GameScene(Design design);
    ~GameScene() override;

    SpiderCardEngine& Engine() const { return *_engine; }
    Common::CardCreator& Cards() const { return *_creator; }
    Common::TouchInput& Touch() const { return *_touchInput; }
    Common::Timer& GameTimer() const { return *_timer; }
    Common::CameraFit& Camera() const { return *_camera; }
    UI::HeadlessHud& Hud() const { return *_hud; }
    Tindra::UI::UIManagerNew& Windows() const { return *_windows; }
    const Design& GetDesign() const { return _design; }

  private:
    class ServiceLinks;

    Design _design;
    std::unique_ptr<Common::TouchInput> _touchInput;
    std::unique_ptr<Common::Timer> _timer;
    std::unique_ptr<Common::CameraFit> _camera;
    std::unique_ptr<Common::DeckPositionManager> _placer;
    std::unique_ptr<Common::CardCreator> _creator;
    std::unique_ptr<Common::BackgroundBehaviour> _background;
    std::unique_ptr<Common::WinAnimationsManager> _winAnimations;
    std::unique_ptr<ServiceLinks> _links;
    std::unique_ptr<SpiderCardEngine> _engine;
    std::unique_ptr<UI::HeadlessHud> _hud;
    std::unique_ptr<Tindra::UI::UIManagerNew> _windows;
};

} // namespace Tindra::Spider
