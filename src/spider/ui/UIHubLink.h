#pragma once
// The window manager's link to the event hub: the HUD window becomes the hub's HUD receiver, UIReady and
// Pause go to the hub. No advertising: the banner height is 0. Main thread only.
#include "ui/UIManagerNew.h"

namespace Tindra::Common {
class Communicator;
}

namespace Tindra::Spider::UI {

class UIHubLink final : public Tindra::UI::IUIManagerHub
{
  public:
    explicit UIHubLink(Common::Communicator& hub) : _hub(hub) {}
    void HandOverWindow(Tindra::UI::UIWindow& window) override;
    void UIReady() override;
    void Pause(bool isPause) override;
    float BannerHeight() const override { return 0; }

  private:
    Common::Communicator& _hub;
};

} // namespace Tindra::Spider::UI
