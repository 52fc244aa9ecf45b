#pragma once
// The game HUD: the window over the card table for as long as the game runs (the window manager's default
// window, never closed). It shows the score, time and moves, carries the button panel (play, hint, undo,
// redo, settings, statistics, more games) along the bottom or, on a phone in landscape, along the side,
// shows the hint line, asks the first-launch question, asks before quitting on the back key and opens the
// win window. It is the event hub's one HUD receiver; its buttons drive the game through the hub.
//
// Layout: assets/designer/windows/HudWindow.json, one tree per orientation, each with every part
// (Top/BannerPlaceholder, Top/PortraitLabels/{Score,Time,Moves}, LandscapeLabels/{Score,Time,Moves},
// HintLine, BottomPanel/Buttons/<button>, SidePanel/Buttons/<button>); which parts show follows the
// orientation and the screen type. Other windows are reached by name (PauseWindow, SettingsWindow,
// StatisticsWindow, RulesWindow, WinWindow); one that is not registered is simply not opened.
// Main thread only.
#include "common/model/CardEnums.h"
#include "events/IHUDHandledEvents.h"
#include "host/Routine.h"
#include "ui/UIWindow.h"

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tindra::Common {
class Communicator;
}
namespace Tindra::UI {
class UIMovableBottomPanel;
}

namespace Tindra::Spider {
class IGameAnalytics;
}

namespace Tindra::Spider::UI {

class UIHintLabel;

// What the HUD needs from outside the game; every member may be left empty.
struct HudLinks
{
    IGameAnalytics* analytics = nullptr;
    std::function<std::string()> publisherPage;           // the "more games" address
    std::function<void(const std::string& url)> openLink; // the browser
    std::function<bool()> promoOnScreen;                  // the cross-promotion shows
    std::function<void()> cancelPromo;
    std::function<void()> quit; // default: the frame loop's quit
    // Fills the win window from the seven win values before it opens.
    std::function<void(Tindra::UI::UIWindow&, const std::vector<std::any>&)> prepareWinWindow;
};

class HudWindow final : public Tindra::UI::UIWindow, public Common::IHUDHandledEvents, public Host::RoutineOwner
{
  public:
    // The hub must outlive the HUD.
    explicit HudWindow(Common::Communicator& hub, HudLinks links = {});
    ~HudWindow() override;

    // Seconds between the HUD opening and the first-launch question.
    float DelayBeforeTutorial = 1.0f;
    // Without a win window, how long the won table stays before the next deal.
    float WinPauseWithoutWindow = 3.0f;
    static constexpr int LandscapeScoresPadding = 300;
    static constexpr int ButtonsLandscapeSpacing = 65;
    static constexpr int ButtonsPortraitSpacing = 39;

    // --- buttons ---
    void OnPlayButtonClicked();
    void OnHintButtonClicked();
    void OnUndoButtonClicked();
    void OnRedoButtonClicked();
    void OnSettingsButtonClicked();
    void OnStatisticsButtonClicked();
    void OnMoreGamesButtonClicked();
    void OnHideButtonClicked();
    void OnHidePanelAreaClicked() {}
    // The quit prompt; the back key over the HUD alone asks for it.
    void HandleExitClicked();

    // --- the window ---
    void Open(const std::function<void()>& done) override;
    void HandleOrientationChanged(Tindra::UI::Orientation orientation, Host::Vec2 screenSize) override;
    bool IsEscapable() const override { return false; }

    // --- IHUDHandledEvents ---
    void HandleGameStateChanged(Common::GameState state) override;
    void HandleBackgroundClicked() override;
    void HandleAppstoreClosed() override;
    void HandleShowHintText(const std::vector<std::any>& parameters) override;
    void HandleScoreValueChanged(int score) override;
    void HandleMovesCountChanged(int moves) override;
    void HandleTimerValueChanged(float valueSeconds) override;
    void HandleTimeMovesChanged() override;
    void HandleShowWinWindow(const std::vector<std::any>& parameters) override;
    void HandleClickOnDealerInIdle() override;
    void HandleLeftHanded() override;
    void HandleStartPreviousGame() override {}
    void HandleInterstitialOpened() override;
    void HandleInterstitialClosed() override;
    void HandleInterstitialFailed() override {}

    // --- what it shows (the labels of the layout in use) ---
    std::string ScoreText() const;
    std::string TimeText() const;
    std::string MovesText() const;
    const std::string& HintText() const;
    const std::string& LastHintText() const; // kept after the line faded
    bool IsHintFlashing() const;
    bool AreCountersShown() const; // the counters of the current layout
    bool IsSidePanelCurrent() const;
    bool IsPanelVisible() const; // the current panel
    Common::GameState State() const { return _gameState; }
    bool OpenAppstore = false;

  protected:
    void OnCreated() override;

  private:
    Tindra::UI::UIMovableBottomPanel& CurrentPanel() const;
    void BindButtons(const std::string& panel);
    void SetCounter(const std::string& counter, const std::string& text);
    std::string CounterText(const std::string& counter) const;
    void ApplyCounterVisibility();
    void ApplyPanels();
    void PlaceLandscapeCounters();
    void ResizeBannerPlaceholder();
    bool UsesPortraitParts() const;
    void OpenByName(const std::string& name);
    void HandleAlertOkClicked();
    void HandleAlertCancelClicked();
    void HandleRulesClosed();
    void MakeRulesSlideFromRight();
    Host::Routine FirstLaunchPrompt();
    Host::Routine DealAfterWin();

    Common::Communicator& _hub;
    HudLinks _links;
    Common::GameState _gameState = Common::GameState::Idle;
    std::unique_ptr<UIHintLabel> _hintLabel;
    std::unique_ptr<Tindra::UI::UIMovableBottomPanel> _movableBottomPanel, _movableSidePanel;
    int _windowCloseSubscription = 0;
    bool _waitForRulesClose = false;
    bool _opened = false;
};

} // namespace Tindra::Spider::UI
