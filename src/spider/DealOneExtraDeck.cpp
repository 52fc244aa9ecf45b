/*
 * Animates a stock pile's row onto the tableau and back. Dealing queues one delayed sequence per
 * column, while undo moves the cards at once and then waits on a single sequence; both lay the
 * pile out again through UpdateCards. Each raises the shared IsCardAnimated flag first and lowers
 * it in its final callback.
 */
#include "spider/DealOneExtraDeck.h"

#include "common/Constants.h"
#include "common/SpiderConstants.h"
#include "core/AudioPlayer.h"
#include "core/Card.h"
#include "core/EngineFlags.h"
#include "host/Log.h"

namespace Tindra::Spider {

using Common::Card;
using Common::CardEngineFlags;
using Common::Constants;
using Common::Deck;

int DealOneExtraDeck::SortingOrderAt(int cardIndex) const
{
    // Card 9 of pile 1 gets 9 * 20 - 1000 = -820, under card 0 of pile 0 at 0. Piles stay apart
    // while each holds at most 50 cards.
    return cardIndex * Constants::Solitaire::SortingDistance - Index() * 1000;
}

void DealOneExtraDeck::UpdateCards(bool instant)
{
    LayoutOptions options;
    options.allowCompressed = false;
    options.disableTouchUntilSettled = true;
    options.sortingOrder = [this](int i) { return SortingOrderAt(i); };
    options.dealerDurationCoeff = _dealerDurationCoeff;
    LayOutCards(instant, options);
}

void DealOneExtraDeck::ExtraDealerDeal(std::function<void(Common::IMoveContext&)> dealFinished,
                                       Common::IMoveContext& cardEngine)
{
    const int columns = int(_tableauCells.size());
    // Refused before anything changes: dealFinished does not run and the animation flag keeps its
    // value.
    if (CardsCount() < columns) {
        Host::Log::Error("Stock pile " + std::to_string(Index()) +
                         " holds fewer cards than there are columns; "
                         "the row is not dealt");
        return;
    }
    CardEngineFlags::IsCardAnimated = true;
    // Read once, before any callback draws a card: with ten cards, column 0 gets index 9 and
    // column 9 gets index 0.
    const int count = CardsCount();
    for (int i = 0; i < columns; ++i) {
        Card* card = GetCardAtIndex(count - 1 - i);
        Deck* column = _tableauCells[size_t(i)];
        const bool isLast = i == columns - 1;
        Host::Sequence sequence = Host::Tweens::NewSequence(&GetNode());
        sequence.AppendInterval(float(i) * SpiderConstants::Animations::DealOnePause)
            .AppendCallback([this, card, column, i] {
                // Raised before the move starts, with later cards above earlier ones.
                card->SetSortingOrder(i * Constants::Solitaire::SortingDistance +
                                      Constants::Solitaire::MaxSortingOrder);
                Draw(*column, 1);
                UpdateCards(false);
            })
            .AppendInterval(Constants::Animations::MoveDuration)
            .AppendCallback([this, column, isLast, dealFinished, &cardEngine, sequence] {
                Card* top = column->TopCard();
                if (top && top->IsFaceDown())
                    top->Rotate(false, 1.f);
                // The last column starts latest, so its callback ends the row, at 9 * 0.02 + 0.25
                // = 0.43 s for ten columns. cardEngine is held by reference and must live until
                // then.
                if (isLast) {
                    Common::AudioPlayer::Instance().PlaySound(Constants::SoundNames::CardOpen);
                    CardEngineFlags::IsCardAnimated = false;
                    if (dealFinished)
                        dealFinished(cardEngine);
                }
                ForgetSequence(sequence);
            });
        TrackSequence(sequence);
    }
}

void DealOneExtraDeck::ExtraDealerUndo()
{
    CardEngineFlags::IsCardAnimated = true;
    // Runs opposite to the deal, so column 0's card returns last, to the top. It takes whatever
    // card is on top, so later moves must be undone first.
    for (int i = int(_tableauCells.size()) - 1; i >= 0; --i) {
        Deck* column = _tableauCells[size_t(i)];
        Card* card = column->TopCard();
        if (!card)
            continue;
        card->SetDeckWithoutUpdate(this);
        card->Rotate(true, _rotateSpeedCoeff);
        column->UpdateCards(false);
        card->SetIsDragable(false);
    }
    // The pile is laid out once, after all its cards are back.
    UpdateCards(false);
    Host::Sequence sequence = Host::Tweens::NewSequence(&GetNode());
    sequence.AppendInterval(Constants::Animations::MoveDuration).AppendCallback([this, sequence] {
        CardEngineFlags::IsCardAnimated = false;
        ForgetSequence(sequence);
    });
    TrackSequence(sequence);
}

} // namespace Tindra::Spider
