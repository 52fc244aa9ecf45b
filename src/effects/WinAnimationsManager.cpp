/*
 * Passes win animation requests to the one animation it owns and reports their end to the caller.
 * PlayAnimation stores the callback and raises _isPlayed, and HandleAnimationFinished undoes both.
 */
#include "effects/WinAnimationsManager.h"

namespace Tindra::Common {

WinAnimationsManager::WinAnimationsManager(std::unique_ptr<BaseWinAnimation> winAnimation)
    : _winAnimation(std::move(winAnimation))
{
}

WinAnimationsManager::~WinAnimationsManager() = default;

void WinAnimationsManager::PlayAnimation(WinAnimationType type, const std::vector<Deck*>& decks, Deck& finishDeck,
                                         std::function<void()> onComplete)
{
    PlayAnimation(type, decks, finishDeck, std::move(onComplete), std::nullopt);
}

// The type is ignored, as there is a single animation to play.
void WinAnimationsManager::PlayAnimation(WinAnimationType, const std::vector<Deck*>& decks, Deck& finishDeck,
                                         std::function<void()> onComplete, std::optional<Host::Vec3> target)
{
    _onComplete = std::move(onComplete);
    // Raised before the animation starts: one that has nothing to animate reports back at once, and
    // that report must find the flag set to clear it.
    _isPlayed = true;
    // Without an animation the win counts as finished at once, so onComplete runs before this call
    // returns.
    if (!_winAnimation) {
        HandleAnimationFinished();
        return;
    }
    _winAnimation->PlayAnimation(
        decks, finishDeck, [this] { HandleAnimationFinished(); }, target);
}

void WinAnimationsManager::Complete()
{
    if (_winAnimation)
        _winAnimation->Complete();
}

void WinAnimationsManager::ChangeOrientation()
{
    if (_isPlayed && _winAnimation)
        _winAnimation->HandleChangeOrientation();
}

void WinAnimationsManager::HandleAnimationFinished()
{
    _isPlayed = false;
    // The callback is moved out and the member cleared before the call, so a callback that starts
    // another animation does not have its new onComplete wiped.
    auto onComplete = std::move(_onComplete);
    _onComplete = nullptr;
    if (onComplete)
        onComplete();
}

} // namespace Tindra::Common
