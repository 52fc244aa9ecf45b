#pragma once
// The game HUD's hub end until the HUD window is written: it keeps the texts its labels would show (score,
// moves, time, the hint line), the game state and what it was asked to open, without drawing anything.
// The headless driver reports these; the real HUD takes its place as the hub's HUD receiver.
// Main thread only.
#include "events/IHUDHandledEvents.h"
#include "common/model/CardEnums.h"
#include "ui/UIWindow.h"

namespace Tindra::Common {
class Communicator;
}

#include <any>
#include <string>
#include <vector>

namespace Tindra::Spider::UI {

class HeadlessHud final : public Tindra::UI::UIWindow, public Common::IHUDHandledEvents
{
  public:
    // The hub must outlive the HUD.
    explicit HeadlessHud(Common::Communicator& hub);
    ~HeadlessHud() override;

    // Opening and every turn tell the table how much of the screen's top the unsafe border and the banner
    // take, so that the cards keep clear of a notch.
    void Open(const std::function<void()>& done) override;
    void HandleOrientationChanged(Tindra::UI::Orientation orientation, Host::Vec2 screenSize) override;
    bool IsEscapable() const override { return false; }
    // The quit prompt, which the back key asks for when no window above the HUD takes it: the alert
    // window asks whether to leave; yes quits the app.
    void HandleExitClicked();

    // --- IHUDHandledEvents ---
    void HandleGameStateChanged(Common::GameState state) override { _state = state; }
    void HandleBackgroundClicked() override;
    void HandleAppstoreClosed() override {}
    void HandleShowHintText(const std::vector<std::any>& parameters) override;
    void HandleScoreValueChanged(int score) override { _scoreText = std::to_string(score); }
    void HandleMovesCountChanged(int moves) override { _movesText = std::to_string(moves); }
    void HandleTimerValueChanged(float valueSeconds) override;
    void HandleTimeMovesChanged() override;
    void HandleShowWinWindow(const std::vector<std::any>& parameters) override;
    void HandleClickOnDealerInIdle() override { ++_pauseWindowRequests; }
    void HandleLeftHanded() override {}
    void HandleStartPreviousGame() override {}
    void HandleInterstitialOpened() override {}
    void HandleInterstitialClosed() override {}
    void HandleInterstitialFailed() override {}

    // --- what the labels show ---
    const std::string& ScoreText() const { return _scoreText; }
    const std::string& MovesText() const { return _movesText; }
    const std::string& TimeText() const { return _timeText; }
    const std::string& HintText() const { return _hintText; }
    bool IsHintFlashing() const { return _hintFlashing; }
    bool AreTimeMovesShown() const { return _timeMovesShown; }
    bool IsButtonPanelShown() const { return _buttonPanelShown; }
    Common::GameState State() const { return _state; }

    // --- what it was asked to open ---
    int WinWindowRequests() const { return _winWindowRequests; }
    // The last ShowWinWindow's score, seconds and moves.
    int WinScore() const { return _winScore; }
    float WinTimeSeconds() const { return _winTime; }
    int WinMoves() const { return _winMoves; }
    int PauseWindowRequests() const { return _pauseWindowRequests; }

  private:
    void ResizeBannerPlaceholder();

    Common::Communicator& _hub;
    Common::GameState _state = Common::GameState::Default;
    std::string _scoreText = "0";
    std::string _movesText = "0";
    std::string _timeText = "00:00";
    std::string _hintText;
    bool _hintFlashing = false;
    bool _timeMovesShown = true;
    bool _buttonPanelShown = true;
    int _winWindowRequests = 0;
    int _winScore = 0;
    float _winTime = 0;
    int _winMoves = 0;
    int _pauseWindowRequests = 0;
};

} // namespace Tindra::Spider::UI
