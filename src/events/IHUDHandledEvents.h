#pragma once
// What the event hub delivers to the game HUD.
#include "common/model/CardEnums.h"

#include <any>
#include <vector>

namespace Tindra::Common {

class IHUDHandledEvents
{
  public:
    virtual ~IHUDHandledEvents() = default;

    virtual void HandleGameStateChanged(GameState state) = 0;
    virtual void HandleBackgroundClicked() = 0;
    virtual void HandleAppstoreClosed() = 0;
    // The hint label's argument array, as the hints pass it.
    virtual void HandleShowHintText(const std::vector<std::any>& parameters) = 0;
    virtual void HandleScoreValueChanged(int score) = 0;
    virtual void HandleMovesCountChanged(int moves) = 0;
    virtual void HandleTimerValueChanged(float valueSeconds) = 0;
    virtual void HandleTimeMovesChanged() = 0;
    // Seven values, in this order: score (int), elapsed seconds (float), moves (int), SuitCountMode,
    // DealType, the daily deal played (Klondike::DailyDeal, or an empty std::any), and that deal's results
    // before this win (Klondike::WinLevelResults, or an empty std::any).
    virtual void HandleShowWinWindow(const std::vector<std::any>& parameters) = 0;
    virtual void HandleClickOnDealerInIdle() = 0;
    virtual void HandleLeftHanded() = 0;
    virtual void HandleStartPreviousGame() = 0;
    // Raised from the advertising service's callbacks: the HUD hands window work to the main thread.
    virtual void HandleInterstitialOpened() = 0;
    virtual void HandleInterstitialClosed() = 0;
    virtual void HandleInterstitialFailed() = 0;
};

} // namespace Tindra::Common
