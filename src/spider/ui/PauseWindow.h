#pragma once
// The menu behind the HUD's play button: a new game, a restart of this deal, the daily deals, and, while
// a daily deal is being played, a fresh deal of today's daily challenge. The game is paused while it is
// open. Portrait and landscape layouts each have their own fresh-deal button; the one of the current
// orientation shows during a daily deal. Layout: assets/designer/windows/PauseWindow.json
// (Panel/Buttons/NewGame, Restart, DailyDeals, RefreshDailyDeal, Resume). Main thread only.
#include "common/model/CardEnums.h"
#include "host/Routine.h"
#include "ui/UIWindow.h"

namespace Tindra::Common {
class Communicator;
}

namespace Tindra::Spider::UI {

class PauseWindow final : public Tindra::UI::UIWindow, public Host::RoutineOwner
{
  public:
    // The hub must outlive the window.
    explicit PauseWindow(Common::Communicator& hub);
    ~PauseWindow() override;

    void Open(const std::function<void()>& done) override;
    void Close(const std::function<void()>& done) override;
    void HandleOrientationChanged(Tindra::UI::Orientation orientation, Host::Vec2 screenSize) override;
    void OnLocalizeCall() override;

    void OnDealButtonClicked(Common::DealType dealType);
    void OnResumeButtonClicked();
    void OnDailyDealButtonClicked();
    void OnRefreshDailyDealButtonClicked();

    // The largest size the deal buttons' labels share, per orientation tree (0 before the first fit).
    float ButtonTextSize(Tindra::UI::Orientation orientation) const;

  protected:
    void OnCreated() override;

  private:
    void ShowRefreshButton();
    Host::Routine EqualiseLabels();

    Common::Communicator& _hub;
};

} // namespace Tindra::Spider::UI
