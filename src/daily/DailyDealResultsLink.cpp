/*
 * Passes the engine's result and redeal requests on to the daily deal store, reducing the engine's
 * day record to its calendar date.
 */
#include "daily/DailyDealResultsLink.h"

#include "daily/store/DailyDealManager.h"

namespace Tindra::Klondike {

DailyDealManager& DailyDealResultsLink::Store()
{
    return _store ? *_store : DailyDealManager::Instance();
}

std::optional<WinLevelResults> DailyDealResultsLink::GetWinLevelResults(const DailyDeal& day)
{
    return Store().GetWinLevelResults(day.Date());
}

void DailyDealResultsLink::SetDailyDealPuzzlePassed(const DailyDeal& day, const WinLevelResults& results)
{
    Store().SetDailyDealPuzzlePassed(day.Date(), results);
}

std::optional<SpiderDailyData> DailyDealResultsLink::RefreshDailyDeal(const DailyDeal& day)
{
    DailyDealManager& store = Store();
    store.RefreshDailyDeal(day.Date(), day.SpiderData);
    // The refresh adds no deal for a day that has none, so this check keeps the getter below from
    // answering with an empty deal.
    if (!store.HasDailyDealPuzzle(day.Date()))
        return std::nullopt;
    return store.GetDailyDealPuzzle(day.Date());
}

} // namespace Tindra::Klondike
