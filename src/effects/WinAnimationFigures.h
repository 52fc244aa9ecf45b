#pragma once
// The Spider game's win animation: the cards line up one after another on a closed figure (chosen at random
// from the designer's figures) and run around it twice, then shrink back and land in the finish pile.
//
// Of the cards taken off the piles (top cards first, one pile after another, pass after pass) at most
// MaxCardsCount − 4 run, plus every Ace; the others are hidden and land with them. A skip (Complete) kills
// the cards' sequences and lands every card at once. Runs on game (scaled) time.
#include "effects/BaseWinAnimation.h"
#include "effects/WinAnimation.h"
#include "host/Tween.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace Tindra::Common {

class Card;

class WinAnimationFigures final : public BaseWinAnimation
{
  public:
    // Seconds of the fixed steps of every card's run.
    static constexpr float ScaleSeconds = 0.25f;  // to the figure's card scale, and back at the landing
    static constexpr float GatherSeconds = 0.25f; // to the gathering point
    static constexpr float ShowSeconds = 0.25f;   // shown at the gathering point before it starts
    static constexpr float LingerSeconds = 0.5f;  // after its two runs, before it is hidden
    static constexpr int RunsAroundTheFigure = 2;

    explicit WinAnimationFigures(WinAnimationFiguresDesign design);
    // The designer's file; without a usable one the cards land at once.
    static std::unique_ptr<WinAnimationFigures>
    FromFile(const std::filesystem::path& file = DefaultWinAnimationsFile());
    ~WinAnimationFigures() override;

    WinAnimationType Type() const override { return WinAnimationType::Figures; }
    void PlayAnimation(const std::vector<Deck*>& decks, Deck& finishDeck, std::function<void()> onFinished,
                       std::optional<Host::Vec3> target) override;
    void Complete() override;
    void HandleChangeOrientation() override {} // a running figure keeps its place

    // What the current (or last) run does, for tests and tools.
    bool IsRunning() const { return !_sequences.empty(); }
    const std::vector<Card*>& RunningCards() const { return _cards; }
    const std::vector<Card*>& HiddenCards() const { return _notAnimateCards; }
    const std::vector<Host::Vec3>& Path() const { return _path; } // the chosen figure in world units
    int FigureIndex() const { return _figureIndex; }              // -1 before the first run
    const WinAnimationFiguresDesign& Design() const { return _design; }

  private:
    void TakeCards(const std::vector<Deck*>& decks);
    void GiveBackViews();
    void StartRun(Card& card, int index, Host::Vec3 gatherPoint, float secondsApart,
                  const Klondike::WinAnimation& figure);
    void StartLanding();
    void Finish();
    void DropSequence(const Host::Sequence& sequence);
    void KillSequences();

    WinAnimationFiguresDesign _design; // the figures and their scale, offset and card limit
    std::vector<Host::Sequence> _sequences;
    Deck* _finishDeck = nullptr;
    std::function<void()> _onFinished;
    std::vector<Card*> _cards;
    std::vector<Card*> _notAnimateCards;
    bool _haveBackView = true;
    bool _madeBackViews = false;
    std::vector<Host::Vec3> _path;
    int _figureIndex = -1;
};

} // namespace Tindra::Common
