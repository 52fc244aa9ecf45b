#pragma once
// The menu behind the HUD's play button: a new game, a restart of this deal, the daily deals, and, while
// a daily deal is being played, a fresh deal of today's daily challenge. The game is paused while it is
// open. Portrait and landscape layouts each have their own fresh-deal button; the one of the current
// orientation shows during a daily deal. Below the deals sit the solver's tools ("still winnable?" and the
// rewind, both of which resume the game first and answer on the HUD's hint line) and the deal code: shown,
// copied to the clipboard, or another one entered in the deal code window. Layout:
// assets/designer/windows/PauseWindow.json (Panel/Buttons/NewGame, Restart, DailyDeals, RefreshDailyDeal,
// Resume; Panel/Tools/Solver/StillWinnable, Rewind; Panel/Tools/DealCode/Copy, Enter; Panel/Code).
// Main thread only.
#include "common/model/CardEnums.h"
#include "host/Routine.h"
#include "ui/UIWindow.h"

#include <functional>
#include <optional>
#include <string>

namespace Tindra::Common {
class Communicator;
}

namespace Tindra::Spider::UI {

class PauseWindow final : public Tindra::UI::UIWindow, public Host::RoutineOwner
{
  public:
    // What the solver's tools and the deal code reach; an unset link leaves its button without effect.
    struct Links
    {
        std::function<void()> stillWinnable; // ask about the table now and show the verdict
        std::function<bool()> rewind;        // false when there is nothing to rewind to
        std::function<bool()> canRewind;
        std::function<bool()> canAsk; // a game is in play: the solver has a table to look at
        std::function<std::optional<std::string>()> dealCode; // none for a daily deal or before a deal
        std::function<void(const std::string&)> copy;        // the clipboard (the share stand-in)
    };
    // Seconds the "copied" note stays before the code shows again.
    static constexpr float CopiedNoteSeconds = 3.f;

    // The hub must outlive the window.
    explicit PauseWindow(Common::Communicator& hub, Links links = {});
    ~PauseWindow() override;

    void Open(const std::function<void()>& done) override;
    void Close(const std::function<void()>& done) override;
    void HandleOrientationChanged(Tindra::UI::Orientation orientation, Host::Vec2 screenSize) override;
    void OnLocalizeCall() override;

    void OnDealButtonClicked(Common::DealType dealType);
    void OnResumeButtonClicked();
    void OnDailyDealButtonClicked();
    void OnRefreshDailyDealButtonClicked();
    void OnStillWinnableButtonClicked();
    void OnRewindButtonClicked();
    void OnCopyCodeButtonClicked();
    void OnEnterCodeButtonClicked();

    // The line under the tools: the deal code, why there is none, or the note that it was copied.
    std::string CodeLine() const;
    // The largest size the deal buttons' labels share, per orientation tree (0 before the first fit).
    float ButtonTextSize(Tindra::UI::Orientation orientation) const;

  protected:
    void OnCreated() override;

  private:
    void ShowRefreshButton();
    void ShowDealCode();
    void ShowToolsState();
    // What the tools and the code line show now, to notice a change while the menu is open.
    std::string ToolsSignature() const;
    Host::Routine EqualiseLabels();
    void EqualiseLabelsUnder(const std::string& path);
    Host::Routine ShowCodeAgainLater();
    Host::Routine FollowDealCode();

    Common::Communicator& _hub;
    Links _links;
    Host::RoutineHandle _noteRoutine;
};

} // namespace Tindra::Spider::UI
