#pragma once
// The one entry point of the win animations: the engine hands it the piles to empty, the pile that receives
// every card at the end and its completion; the manager plays the animation the composition gave it and
// reports back, exactly once, when the cards have landed. The requested type chooses nothing: the game
// plays the animation it was composed with.
#include "core/EngineHooks.h"
#include "effects/BaseWinAnimation.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Tindra::Common {

class WinAnimationsManager final : public IWinAnimationPlayer
{
  public:
    // Without an animation every call back comes at once and the cards stay where they are.
    explicit WinAnimationsManager(std::unique_ptr<BaseWinAnimation> winAnimation);
    ~WinAnimationsManager() override;

    void PlayAnimation(WinAnimationType type, const std::vector<Deck*>& decks, Deck& finishDeck,
                       std::function<void()> onComplete) override;
    void PlayAnimation(WinAnimationType type, const std::vector<Deck*>& decks, Deck& finishDeck,
                       std::function<void()> onComplete, std::optional<Host::Vec3> target);
    void Complete() override; // skip; safe at any time
    void ChangeOrientation() override;
    bool IsPlayed() const override { return _isPlayed; }

    BaseWinAnimation* WinAnimation() const { return _winAnimation.get(); }

  private:
    void HandleAnimationFinished();

    std::unique_ptr<BaseWinAnimation> _winAnimation;
    std::function<void()> _onComplete;
    bool _isPlayed = false;
};

} // namespace Tindra::Common
