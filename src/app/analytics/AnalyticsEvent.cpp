/*
 * Turns what happens in the game into analytics events and renders an event's parameters as JSON
 * text. Events with parameters are assembled by Make, whose braced argument fills the parameter
 * map; the two win events then add the elapsed time on top. Events without parameters are filled
 * in directly, so their Parameters stay unset. Values become a whole number or a text before they
 * enter the map, since AnalyticsValue holds nothing else.
 */
#include "app/analytics/AnalyticsEvent.h"

#include "common/Constants.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace Tindra::Common {

namespace {

using Analytics = Constants::Analytics;

// Parameters is set even when the map passed in is empty, so an event that should have none is
// built without this helper.
AnalyticsEvent Make(const char* category, const char* name, AnalyticsParameters parameters)
{
    AnalyticsEvent event;
    event.Category = category;
    event.Name = name;
    event.Parameters = std::move(parameters);
    return event;
}

std::string SuitName(SuitCountMode mode)
{
    return std::string(NameOf(mode));
}

// Wins carry the elapsed time in whole seconds.
float WholeSeconds(float elapsedSeconds)
{
    // Cuts toward zero instead of rounding, so 125.9 gives 125. NaN and infinity give 0.
    return std::isfinite(elapsedSeconds) ? std::trunc(elapsedSeconds) : 0.0f;
}

} // namespace

std::string AnalyticsEvent::ParametersText() const
{
    // Starting from an object makes an event without parameters print as {} and not as null.
    nlohmann::json object = nlohmann::json::object();
    // The visitor stores whichever type the variant holds, so a number stays bare and a text is
    // quoted.
    if (Parameters)
        for (const auto& [name, value] : *Parameters)
            std::visit([&, &name = name](const auto& v) { object[name] = v; }, value);
    // By default dump throws on text that is not valid UTF-8; the replace handler writes a
    // substitute character instead, so logging an event cannot fail on a name. The indent of -1
    // keeps the text on one line.
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

AnalyticsEvent AnalyticsEvent::GameLoss(SuitCountMode abandonedGame)
{
    return Make(Analytics::Category::Game, Analytics::Names::GameLoss,
                {{Analytics::Parameters::SuitsCount, SuitName(abandonedGame)}});
}

AnalyticsEvent AnalyticsEvent::RandomGameStart(SuitCountMode mode)
{
    return Make(Analytics::Category::Game, Analytics::Names::RandomGameStart,
                {{Analytics::Parameters::SuitsCount, SuitName(mode)}});
}

AnalyticsEvent AnalyticsEvent::GameReplay(SuitCountMode mode)
{
    return Make(Analytics::Category::Game, Analytics::Names::GameReplay,
                {{Analytics::Parameters::SuitsCount, SuitName(mode)}});
}

AnalyticsEvent AnalyticsEvent::RandomGameWin(SuitCountMode mode, float elapsedSeconds)
{
    AnalyticsEvent event = Make(Analytics::Category::Game, Analytics::Names::RandomGameWin,
                                {{Analytics::Parameters::SuitsCount, SuitName(mode)}});
    event.ValueToSum = WholeSeconds(elapsedSeconds);
    return event;
}

AnalyticsEvent AnalyticsEvent::DailyDealGameWin(SuitCountMode mode, Klondike::CalendarDate day, float elapsedSeconds)
{
    AnalyticsEvent event = Make(Analytics::Category::Game, Analytics::Names::DailyDealGameWin,
                                {{Analytics::Parameters::SuitsCount, SuitName(mode)},
                                 {Analytics::Parameters::Date, Klondike::ConvertDateTimeToString(day)}});
    event.ValueToSum = WholeSeconds(elapsedSeconds);
    return event;
}

AnalyticsEvent AnalyticsEvent::DailyDealStart(Klondike::CalendarDate day)
{
    return Make(Analytics::Category::Game, Analytics::Names::DailyDealStart,
                {{Analytics::Parameters::Date, Klondike::ConvertDateTimeToString(day)}});
}

AnalyticsEvent AnalyticsEvent::SuitCountModeSet(SuitCountMode mode)
{
    return Make(Analytics::Category::Settings, Analytics::Names::Set,
                {{Analytics::Parameters::SuitCountMode, SuitName(mode)}});
}

AnalyticsEvent AnalyticsEvent::SwitchSet(const char* parameter, bool on)
{
    // The conversion picks the number alternative, so the JSON shows 1 or 0 and not true or false.
    return Make(Analytics::Category::Settings, Analytics::Names::Set, {{parameter, int32_t(on ? 1 : 0)}});
}

AnalyticsEvent AnalyticsEvent::PickerItemSet(const char* parameter, const std::string& itemName)
{
    return Make(Analytics::Category::Settings, Analytics::Names::Set, {{parameter, itemName}});
}

AnalyticsEvent AnalyticsEvent::OrientationSet(OrientationType orientation)
{
    // The number is sent as a text: an orientation whose value is 2 appears as "2" in quotes,
    // unlike the bare numbers of SwitchSet.
    return Make(Analytics::Category::Settings, Analytics::Names::Set,
                {{Analytics::Parameters::Orientation, std::to_string(int32_t(orientation))}});
}

AnalyticsEvent AnalyticsEvent::StatisticsReset()
{
    AnalyticsEvent event;
    event.Category = Analytics::Category::Statistics;
    event.Name = Analytics::Names::Reset;
    return event;
}

AnalyticsEvent AnalyticsEvent::Info(const char* name, std::optional<std::string> label)
{
    AnalyticsEvent event;
    event.Category = Analytics::Category::Info;
    event.Name = name;
    // Without a label this stays unset, which the manager tells apart from a label that is an
    // empty text.
    event.Label = std::move(label);
    return event;
}

} // namespace Tindra::Common
