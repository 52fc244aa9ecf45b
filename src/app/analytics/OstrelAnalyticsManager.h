#pragma once
// Hands the game's analytics events to the maker SDK's event log, one SDK call per event. It is also the
// Spider engine's analytics service. Main thread only.
#include "app/analytics/AnalyticsEvent.h"
#include "spider/SpiderServices.h"

#include <functional>
#include <string>

namespace Tindra::Common {

class OstrelAnalytics;

class OstrelAnalyticsManager final : public Spider::IGameAnalytics
{
  public:
    // The run's manager, over the SDK's analytics (OstrelAnalytics::Instance()).
    static OstrelAnalyticsManager& Instance();

    explicit OstrelAnalyticsManager(OstrelAnalytics& sdk);

    // With parameters: the name and their JSON text (a label is then dropped); else with a label: the
    // name and the label; else the name alone. An event without a name is not sent.
    void LogEvent(const AnalyticsEvent& analyticsEvent);
    void LogAchievementUnlock(const std::string& id);
    void LogShareResult();

    // The engine's reports.
    void LogEvent(const std::string& category, const std::string& name,
                  const std::map<std::string, std::string>& parameters, std::optional<float> valueToSum) override;
    void LogLevelAchieved(int level) override;

  private:
    OstrelAnalytics& _sdk;
    bool _unnamedLogged = false;
};

} // namespace Tindra::Common
