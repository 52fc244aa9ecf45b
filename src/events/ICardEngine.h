#pragma once
// What the event hub delivers to the card engine. Implemented by CardEngine (and its Spider form).
#include "common/model/CardEnums.h"

namespace Tindra::Klondike {
class DailyDeal; // the daily deal store's record; the engine sees it only by reference here
}

namespace Tindra::Common {

class ICardEngine
{
  public:
    virtual ~ICardEngine() = default;

    virtual void HandleTouchDown() = 0;
    virtual void HandleChangeOrientation(bool isLandscape) = 0;
    virtual void HandleHint() = 0;
    virtual void HandleUndo() = 0;
    virtual void HandleCardHighlight() = 0;
    virtual void HandlePause(bool isPause) = 0;
    virtual void HandlePlay(DealType dealType) = 0;
    // The deal lives only for the call; an engine that keeps it for the game copies it.
    virtual void HandlePlayDailyDeal(const Klondike::DailyDeal& dailyDeal) = 0;
    virtual void HandleRefreshDailyDeal() = 0;
    virtual void HandleRedo() = 0;
    virtual void HandleUIReady() = 0;
    virtual void HandleChangeScores(int score) = 0;
    virtual void HandleTimerUpdated(float valueSeconds) = 0;
    virtual void HandleSetAnimation() = 0;
    virtual void HandleLeftHanded() = 0;
    virtual void HandleTouchTimePassed() = 0;
    virtual void HandleChangeCardFace() = 0;
    virtual void HandleChangeCardBack() = 0;
    virtual void HandleCloseWinWindow() = 0;
    // A fraction of the screen height.
    virtual void HandleChangeBannerSize(float bannerSize) = 0;
    virtual void TrySaveStatistics() = 0;
    virtual DealType GetDealType() = 0;
    virtual void CheatWin() = 0;
};

} // namespace Tindra::Common
