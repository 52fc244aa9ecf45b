#pragma once
// The daily deal store as the Spider engine uses it: a won day's results and a fresh deal for the day
// being played, by the DailyDeal the engine holds.
#include "spider/SpiderServices.h"

namespace Tindra::Klondike {

class DailyDealManager;

class DailyDealResultsLink final : public Spider::IDailyDealResults
{
  public:
    // store: null means DailyDealManager::Instance() at each call, so a relaunch's new store is used.
    explicit DailyDealResultsLink(DailyDealManager* store = nullptr) : _store(store) {}

    std::optional<WinLevelResults> GetWinLevelResults(const DailyDeal& day) override;
    void SetDailyDealPuzzlePassed(const DailyDeal& day, const WinLevelResults& results) override;
    std::optional<SpiderDailyData> RefreshDailyDeal(const DailyDeal& day) override;

  private:
    DailyDealManager& Store();

    DailyDealManager* _store;
};

} // namespace Tindra::Klondike
