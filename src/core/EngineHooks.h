#pragma once
// Services of higher layers that the card engine reports to: the win animation player, the statistics,
// the rating prompt. Each has a null object, so an engine composed without them (tests, tools) still runs
// every rule; the composition hands the real ones in.
#include "common/model/CardEnums.h"
#include "host/Routine.h"

#include <functional>
#include <vector>

namespace Tindra::Common {

class Deck;

enum class WinAnimationType : int32_t
{
    FlyAndRotate = 0,
    Figures = 1
};

// Plays the cards' win animation. When it ends (or is skipped), every card of `decks` lies in
// `finishDeck` and `onComplete` has been called exactly once.
class IWinAnimationPlayer
{
  public:
    virtual ~IWinAnimationPlayer() = default;
    virtual void PlayAnimation(WinAnimationType type, const std::vector<Deck*>& decks, Deck& finishDeck,
                               std::function<void()> onComplete) = 0;
    virtual void Complete() = 0; // skip to the end; safe at any time
    virtual void ChangeOrientation() = 0;
    virtual bool IsPlayed() const = 0;
};

// Without an animation the cards land at the next frame: they move to the finish pile, face down, and the
// callback runs. A frame's delay keeps the order of a real animation: whatever the win routine does after
// starting the animation happens before the completion.
class InstantWinAnimation final : public IWinAnimationPlayer, public Host::RoutineOwner
{
  public:
    void PlayAnimation(WinAnimationType type, const std::vector<Deck*>& decks, Deck& finishDeck,
                       std::function<void()> onComplete) override;
    void Complete() override;
    void ChangeOrientation() override {}
    bool IsPlayed() const override { return _landing.IsRunning(); }

  private:
    Host::Routine Land();
    void Finish();

    std::vector<Deck*> _decks;
    Deck* _finishDeck = nullptr;
    std::function<void()> _onComplete;
    Host::RoutineHandle _landing;
};

// The per-suit-mode statistics of won and abandoned games.
class IStatisticsRecorder
{
  public:
    virtual ~IStatisticsRecorder() = default;
    virtual void SetSuitMode(SuitCountMode mode) = 0;
    // A win recognised but not yet recorded (its animation still plays): kept durably, so that a crash
    // before UpdateWin still counts it once. UpdateWin clears it.
    virtual void NotePendingWin(int /*score*/, float /*elapsedTime*/, int /*moves*/, int /*undosCount*/) {}
    virtual void UpdateWin(int score, float elapsedTime, int moves, int undosCount) = 0;
    virtual void UpdateLose() = 0;
};

class NullStatisticsRecorder final : public IStatisticsRecorder
{
  public:
    void SetSuitMode(SuitCountMode) override {}
    void UpdateWin(int, float, int, int) override {}
    void UpdateLose() override {}
};

// The platform's review prompt: told of wins and of the core actions "start_new_game" and "restart_game".
class IRatingPrompt
{
  public:
    virtual ~IRatingPrompt() = default;
    virtual void ReportRatingEvent() = 0;
    virtual void ReportCoreAction(const char* action) = 0;
};

class NullRatingPrompt final : public IRatingPrompt
{
  public:
    void ReportRatingEvent() override {}
    void ReportCoreAction(const char*) override {}
};

} // namespace Tindra::Common
