#pragma once
// The first scene, built in code: its window manager with the splash screen as the default window. The
// service manager and the entry point are objects of this scene too; the app makes them beside it.
#include "app/startup/SceneObjects.h"
#include "spider/ui/SplashScreenWindow.h"
#include "ui/UIManagerNew.h"

#include <memory>

namespace Tindra::UI {
class ISceneLoader;
} // namespace Tindra::UI

namespace Tindra::Spider {

class SplashScene final : public Common::SceneObject
{
  public:
    SplashScene(Tindra::UI::SplashScreenWindow::Design design, Tindra::UI::ISceneLoader& loader);
    ~SplashScene() override;

    Tindra::UI::SplashScreenWindow& Splash() const { return *_splash; }
    Tindra::UI::UIManagerNew& Windows() const { return *_windows; }

  private:
    // The services (and with them the event hub) start while this scene runs, so its window manager reaches
    // the hub when it reports rather than when the scene is made. There is no HUD to hand over.
    class ServicesHubLink final : public Tindra::UI::IUIManagerHub
    {
      public:
        void UIReady() override;
        void Pause(bool isPause) override;
    };
    ServicesHubLink _hubLink;
    std::unique_ptr<Tindra::UI::SplashScreenWindow> _splash;
    std::unique_ptr<Tindra::UI::UIManagerNew> _windows;
};

} // namespace Tindra::Spider
