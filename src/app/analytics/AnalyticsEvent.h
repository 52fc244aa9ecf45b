#pragma once
// One report to the analytics service: a category (kept on our side), the event name, and either named
// parameters or a single label. The factories build every event the game logs, with its parameters
// already in the form the service expects: a switch as 0 or 1, a suit count by its mode's name, an
// orientation as the decimal text of its value, a date as the text 20240305.
#include "common/model/CardEnums.h"
#include "common/model/DailyDeal.h"
#include "common/model/SettingsEnums.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace Tindra::Common {

using AnalyticsValue = std::variant<int32_t, std::string>;
using AnalyticsParameters = std::map<std::string, AnalyticsValue>;

struct AnalyticsEvent
{
    std::string Category;
    std::string Name;
    std::optional<std::string> Label;
    std::optional<float> ValueToSum; // set on wins; not passed to the service
    std::optional<AnalyticsParameters> Parameters;

    // The parameters as one JSON object, one member per parameter: {"Sounds":0,"SuitsCount":"TwoSuit"}.
    std::string ParametersText() const;

    bool operator==(const AnalyticsEvent&) const = default;

    // --- "Game" ---
    static AnalyticsEvent GameLoss(SuitCountMode abandonedGame);
    static AnalyticsEvent RandomGameStart(SuitCountMode mode);
    static AnalyticsEvent GameReplay(SuitCountMode mode);
    static AnalyticsEvent RandomGameWin(SuitCountMode mode, float elapsedSeconds);
    static AnalyticsEvent DailyDealGameWin(SuitCountMode mode, Klondike::CalendarDate day, float elapsedSeconds);
    static AnalyticsEvent DailyDealStart(Klondike::CalendarDate day);

    // --- "Settings": "Set" with one parameter ---
    static AnalyticsEvent SuitCountModeSet(SuitCountMode mode);
    // parameter: Sounds, UnrestrictedDeal, UnrestrictedUndo, AutoHints, HighlightCards or TimeMoves.
    static AnalyticsEvent SwitchSet(const char* parameter, bool on);
    // parameter: CardFace, CardBack or Background; itemName as the designer named the picker item.
    static AnalyticsEvent PickerItemSet(const char* parameter, const std::string& itemName);
    static AnalyticsEvent OrientationSet(OrientationType orientation);

    // --- "Statistics" and "Info" ---
    static AnalyticsEvent StatisticsReset();
    // name: one of the "Info" names (Tutorial, More_Games, Social ...); label only for Social ("FB", "Twitter").
    static AnalyticsEvent Info(const char* name, std::optional<std::string> label = std::nullopt);
};

} // namespace Tindra::Common
