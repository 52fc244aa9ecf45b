/*
 * Decides what the SDK's event log receives for each event. Achievements, share results and the
 * engine's reports are turned into an AnalyticsEvent and meet in one LogEvent, which drops
 * nameless events and chooses between parameters, label and bare name. Level reports go straight
 * to the SDK.
 */
#include "app/analytics/OstrelAnalyticsManager.h"

#include "common/Constants.h"
#include "host/Log.h"
#include "platform/OstrelAnalytics.h"

#include <cmath>

namespace Tindra::Common {

OstrelAnalyticsManager& OstrelAnalyticsManager::Instance()
{
    // Built on the first call, which is also when the SDK's instance is fetched.
    static OstrelAnalyticsManager manager(OstrelAnalytics::Instance());
    return manager;
}

OstrelAnalyticsManager::OstrelAnalyticsManager(OstrelAnalytics& sdk) : _sdk(sdk) {}

void OstrelAnalyticsManager::LogEvent(const AnalyticsEvent& analyticsEvent)
{
    if (analyticsEvent.Name.empty()) {
        // The deal routine's daily-deal start carries no name; the daily deal window logs that start.
        if (!_unnamedLogged)
            Host::Log::Info("An analytics event without a name was not sent (category \"" + analyticsEvent.Category +
                            "\").");
        // Only the first nameless event of this manager is logged; later ones are dropped
        // silently, so a repeated one cannot fill the log.
        _unnamedLogged = true;
        return;
    }
    // A map that is set but empty counts as no parameters, so the event falls through to its label
    // or its bare name.
    if (analyticsEvent.Parameters && !analyticsEvent.Parameters->empty())
        _sdk.LogEvent(analyticsEvent.Name, analyticsEvent.ParametersText());
    else if (analyticsEvent.Label)
        _sdk.LogEvent(analyticsEvent.Name, *analyticsEvent.Label);
    else
        _sdk.LogEvent(analyticsEvent.Name);
}

void OstrelAnalyticsManager::LogAchievementUnlock(const std::string& id)
{
    AnalyticsEvent event;
    // The id serves as the event name, so an empty id is stopped by the name check in LogEvent.
    event.Name = id;
    LogEvent(event);
}

void OstrelAnalyticsManager::LogShareResult()
{
    AnalyticsEvent event;
    event.Name = Constants::Analytics::Names::LogShareResult;
    LogEvent(event);
}

void OstrelAnalyticsManager::LogEvent(const std::string& category, const std::string& name,
                                      const std::map<std::string, std::string>& parameters,
                                      std::optional<float> valueToSum)
{
    AnalyticsEvent event;
    event.Category = category;
    event.Name = name;
    // Each value enters as a text, so a count of "3" stays quoted in the JSON. Parameters is set
    // even for an empty map.
    event.Parameters.emplace(parameters.begin(), parameters.end());
    // Win values are whole seconds, whatever the caller's precision.
    if (valueToSum)
        event.ValueToSum = std::isfinite(*valueToSum) ? std::trunc(*valueToSum) : 0.0f;
    LogEvent(event);
}

void OstrelAnalyticsManager::LogLevelAchieved(int level)
{
    _sdk.LogLevelAchieved(level);
}

} // namespace Tindra::Common
