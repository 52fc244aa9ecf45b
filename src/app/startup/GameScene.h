#pragma once
// The game scene: the Spider table (built by SpiderTable from the designer layout, wired to the app's hub),
// its links to the services, and the window manager with the HUD. The services are not the scene's: its
// links look them up in the service manager at each use, so the scene works whether or not a service is
// present and never holds one past its life. Main thread only.
#include "app/startup/SceneObjects.h"
#include "spider/SpiderTable.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tindra::Common {
class Communicator;
class TouchInput;
class Timer;
class CameraFit;
class CardCreator;
} // namespace Tindra::Common

namespace Tindra::UI {
class UIManagerNew;
class AlertWindow;
class PickerWindow;
}
namespace Tindra::Klondike {
class DailyDealWindow;
}

namespace Tindra::Spider {

class SpiderCardEngine;
namespace UI {
class HudWindow;
class UIHubLink;
class RulesWindow;
class PauseWindow;
class StatisticsWindow;
class SettingsWindow;
class WinWindow;
class DealCodeWindow;
}

class GameScene final : public Common::SceneObject
{
  public:
    struct Design
    {
        SpiderTable::Design table;
        std::filesystem::path designerFolder; // the window layouts (windows/) and the UI theme
    };
    static std::optional<Design> LoadDesign(const std::filesystem::path& assetsFolder, std::string* error = nullptr);
    // The windows of the game scene by class name, as their layout files are named; the asset check
    // validates exactly these.
    static std::vector<std::string> WindowNames();

    // The hub must outlive the scene (it is the service manager's).
    GameScene(Design design, Common::Communicator& hub);
    ~GameScene() override;

    SpiderTable& Table() const { return *_table; }
    SpiderCardEngine& Engine() const { return _table->Engine(); }
    Common::CardCreator& Cards() const { return _table->Cards(); }
    Common::TouchInput& Touch() const { return _table->Touch(); }
    Common::Timer& GameTimer() const { return _table->GameTimer(); }
    Common::CameraFit& Camera() const { return _table->Camera(); }
    UI::HudWindow& Hud() const { return *_hud; }
    Tindra::UI::AlertWindow& Alert() const { return *_alert; }
    Tindra::UI::UIManagerNew& Windows() const { return *_windows; }
    const SpiderTable::Design& GetDesign() const { return _table->GetDesign(); }

  private:
    class ServiceLinks;
    class SettingsLinks;

    std::unique_ptr<ServiceLinks> _links;
    std::unique_ptr<SpiderTable> _table;
    std::unique_ptr<UI::HudWindow> _hud;
    std::unique_ptr<Tindra::UI::AlertWindow> _alert;
    std::unique_ptr<UI::RulesWindow> _rules;
    std::unique_ptr<UI::PauseWindow> _pause;
    std::unique_ptr<UI::StatisticsWindow> _statistics;
    std::unique_ptr<SettingsLinks> _settingsLinks;
    std::unique_ptr<UI::SettingsWindow> _settings;
    std::unique_ptr<Tindra::UI::PickerWindow> _picker;
    std::unique_ptr<UI::WinWindow> _win;
    std::unique_ptr<Klondike::DailyDealWindow> _dailyDeals;
    std::unique_ptr<UI::DealCodeWindow> _dealCode;
    std::unique_ptr<UI::UIHubLink> _hubLink;
    std::unique_ptr<Tindra::UI::UIManagerNew> _windows;
};

} // namespace Tindra::Spider
