#pragma once
// Services of the layers above the Spider engine that it reports to: the saved game, the analytics and the
// daily deal store. Each has a null object, so the engine runs every rule without them.
#include "common/model/DailyDeal.h"
#include "spider/GameCardsState.h"

#include <map>
#include <optional>
#include <string>

namespace Tindra::Spider {

// Where the saved game lives between runs (the settings store's "GameCardsState" and its test slot).
class ISavedGameStore
{
  public:
    virtual ~ISavedGameStore() = default;
    virtual void Write(const GameCardsState& state, bool forTest) = 0;
    // None when nothing is stored or the stored text cannot be read.
    virtual std::optional<GameCardsState> Read(bool fromTest) = 0;
    virtual void Delete() = 0;
};

class NullSavedGameStore final : public ISavedGameStore
{
  public:
    void Write(const GameCardsState&, bool) override {}
    std::optional<GameCardsState> Read(bool) override { return std::nullopt; }
    void Delete() override {}
};

// The analytics service's event log. Parameter values are already text (a suit count by its mode's name,
// a date as year·10000 + month·100 + day).
class IGameAnalytics
{
  public:
    virtual ~IGameAnalytics() = default;
    virtual void LogEvent(const std::string& category, const std::string& name,
                          const std::map<std::string, std::string>& parameters, std::optional<float> valueToSum) = 0;
    virtual void LogLevelAchieved(int level) = 0;
};

class NullGameAnalytics final : public IGameAnalytics
{
  public:
    void LogEvent(const std::string&, const std::string&, const std::map<std::string, std::string>&,
                  std::optional<float>) override
    {
    }
    void LogLevelAchieved(int) override {}
};

// The daily deal store as the engine needs it: a day's results, marking a day won, and a fresh deal for
// the day being played.
class IDailyDealResults
{
  public:
    virtual ~IDailyDealResults() = default;
    virtual std::optional<Klondike::WinLevelResults> GetWinLevelResults(const Klondike::DailyDeal& day) = 0;
    virtual void SetDailyDealPuzzlePassed(const Klondike::DailyDeal& day, const Klondike::WinLevelResults& results) = 0;
    // Exchanges the day's deal for a fresh shuffle and answers it; none when the store has no deal that day.
    virtual std::optional<Klondike::SpiderDailyData> RefreshDailyDeal(const Klondike::DailyDeal& day) = 0;
};

class NullDailyDealResults final : public IDailyDealResults
{
  public:
    std::optional<Klondike::WinLevelResults> GetWinLevelResults(const Klondike::DailyDeal&) override
    {
        return std::nullopt;
    }
    void SetDailyDealPuzzlePassed(const Klondike::DailyDeal&, const Klondike::WinLevelResults&) override {}
    std::optional<Klondike::SpiderDailyData> RefreshDailyDeal(const Klondike::DailyDeal&) override
    {
        return std::nullopt;
    }
};

} // namespace Tindra::Spider
