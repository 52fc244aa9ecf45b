#pragma once
// Hints: the Spider hint finder. It looks at the ten columns and the stock, decides what the player could do
// next and shows it: a frame around the run to move while the run slides toward its destination, a flashing
// frame after a long idle, a highlighted empty column or stock, and a line of text in the HUD. It only reads
// piles, animates card objects and raises ShowHintText; it never moves a card for real.
//
// Order of hints: source columns in the engine's order, and for each source the target columns in the
// engine's order. A source offers only the head of its whole movable run (the deepest draggable card), to
// every non-empty column whose top card is one rank higher, whatever the suit.
//
// Lifetime: made once by the engine when it starts and destroyed with it; its routines run on the engine's
// routine host and are stopped here too, so none outlives the finder. Main thread only.
#include "host/Math.h"
#include "host/Routine.h"
#include "host/Tween.h"
#include "spider/HintType.h"
#include "spider/IHints.h"

#include <cstdint>
#include <vector>

namespace Tindra::Common {

class Card;

// One possible move: the head of the run to move and where it would come to rest (world units).
struct Hint
{
    Tindra::Common::Card* Card = nullptr;
    Host::Vec3 Position{};
};

} // namespace Tindra::Common

namespace Tindra::Spider {

class Hints final : public IHintFinder
{
public:
    // Reads the frame's local position and height once (the scene's values) and hides the frame.
    explicit Hints(IHints& engine);
    ~Hints() override;
    Hints(const Hints&) = delete;
    Hints& operator=(const Hints&) = delete;

    // The hint button: every possible move in turn, then the empty column, the stock or "no moves".
    void ShowHint() override;
    // The idle timer ran out: frames the first move found and flashes it until the next touch.
    void AutoHint() override;
    void AutoShowHint(); // CancelHints, then AutoHint
    // Ends everything a hint shows: slides snap back, highlights end, the frame goes home, the text clears.
    void CancelHints() override;
    void ShowCantUnrestrictedDealHint() override;
    void ShowTapToContinueHint() override;

    // The moves one column offers, in target order (empty for an empty column or one without movable cards).
    std::vector<Common::Hint> GetUsefulMoves(const Common::Deck& tableau) const;

    bool IsFlashing() const { return _isFlashAnim; }
    bool IsRunning() const { return _hintsRoutine.IsRunning(); }

private:
    Host::Routine HintRoutine();
    Host::Routine CantUnrestrictedDealHintRoutine();
    Host::Routine FlashRoutine();

    // Puts the frame around the card and the `cardsAbove` cards lying on it, drawn above the cards.
    void ShowFrameOnCard(Common::Card& card, int cardsAbove);
    void ShowFrameOnPile(Common::Deck& pile);
    void HideFrame(); // hidden and back under the engine's node
    void FadeIn();
    void FadeOut();
    void StopFade();
    void FadeComplete();
    void StartFlash();
    Common::Deck* FirstStockWithCards() const;

    static void SendHintText(HintType type, int32_t number = 0, int32_t count = 0);
    static void PlayHintSound();

    std::vector<Common::Hint> _hints;
    std::vector<Common::Deck*> _emptyDecks;
    Host::RoutineHandle _hintsRoutine;
    IHints& _engine;
    Host::Vec2 _hintHighlightOffset{};
    float _hintHighlightYSize = 0;
    Host::Tween _fadeTweener;
    bool _isFlashAnim = false;
    Host::RoutineHandle _flashRoutine;
};

} // namespace Tindra::Spider
