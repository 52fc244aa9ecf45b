#pragma once
// Process-wide flags that separate overlapping table animations (main thread only, no locks). Piles, cards
// and moves read and write them directly; the card engine exposes the same flags under its own names.
namespace Tindra::Common {

struct CardEngineFlags
{
    // A card animation that blocks input runs: moves, stock deals, completed-run flights, the deal.
    static inline bool IsCardAnimated = false;
    // Every duration becomes Constants::Animations::MinimumDuration and flips happen at once.
    static inline bool AnimationDisabled = false;
    // Never set by Spider; cards and piles still respect it.
    static inline bool IsAutocompleteRunning = false;
};

} // namespace Tindra::Common
