/*
 * Ends a won game without an animation. PlayAnimation stores the piles and the callback and starts
 * Land, which waits one frame; Complete cuts that wait short. Both paths end in Finish, which
 * empties the piles and reports back.
 */
#include "core/EngineHooks.h"

#include "core/Card.h"
#include "core/Deck.h"

namespace Tindra::Common {

void InstantWinAnimation::PlayAnimation(WinAnimationType, const std::vector<Deck*>& decks, Deck& finishDeck,
                                        std::function<void()> onComplete)
{
    _decks = decks;
    _finishDeck = &finishDeck;
    _onComplete = std::move(onComplete);
    _landing = StartRoutine(Land());
}

Host::Routine InstantWinAnimation::Land()
{
    co_await Host::NextFrame();
    Finish();
}

void InstantWinAnimation::Complete()
{
    if (!_landing.IsRunning())
        return;
    StopRoutine(_landing);
    Finish();
}

void InstantWinAnimation::Finish()
{
    for (Deck* deck : _decks) {
        while (Card* card = deck->TopCard()) {
            card->SetSide(true);
            card->SetDeckWithoutUpdate(_finishDeck);
        }
        deck->UpdateCards(false);
    }
    _finishDeck->UpdateCards(false);
    _decks.clear();
    // The callback is taken out and the member cleared before the call, so a callback that starts
    // another animation keeps its newly stored one.
    auto onComplete = std::move(_onComplete);
    _onComplete = nullptr;
    if (onComplete)
        onComplete();
}

} // namespace Tindra::Common
