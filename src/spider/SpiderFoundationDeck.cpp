/*
 * Lays out a foundation cell's cards uncompressed, with touch disabled until they settle;
 * UpdateCards passes SortingOrderAt to the shared layout as a callback, which gives each card its
 * drawing order.
 */
#include "spider/SpiderFoundationDeck.h"

#include "common/Constants.h"

namespace Tindra::Spider {

int SpiderFoundationDeck::SortingOrderAt(int cardIndex) const
{
    return Index() * 1000 + cardIndex * Common::Constants::Solitaire::SortingDistance + 1000;
}

void SpiderFoundationDeck::UpdateCards(bool instant)
{
    LayoutOptions options;
    options.allowCompressed = false;
    options.disableTouchUntilSettled = true;
    options.sortingOrder = [this](int i) { return SortingOrderAt(i); };
    options.dealerDurationCoeff = _dealerDurationCoeff;
    LayOutCards(instant, options);
}

} // namespace Tindra::Spider
