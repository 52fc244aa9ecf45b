#pragma once
// The first scene, built in code: its window manager with the splash screen as the default window. The
// service manager and the entry point are objects of this scene too; the app makes them beside it.
#include "app/startup/SceneObjects.h"
#include "spider/ui/SplashScreenWindow.h"

#include <memory>

namespace Tindra::UI {
class ISceneLoader;
class UIManagerNew;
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
    std::unique_ptr<Tindra::UI::SplashScreenWindow> _splash;
    std::unique_ptr<Tindra::UI::UIManagerNew> _windows;
};

} // namespace Tindra::Spider
