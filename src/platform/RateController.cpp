/*
 * Keeps three counters in a named save file and decides from them when a review prompt is due.
 * Each report raises one counter, stores it and then runs the same due check, which reads the
 * counters back from the file. The thresholds live in memory alone, so Configure() has to run
 * before the reports it should affect.
 */
#include "platform/RateController.h"

#include "host/Log.h"
#include "host/SaveFile.h"

#include <nlohmann/json.hpp>

#include <limits>

namespace Tindra::Common {

namespace {

constexpr const char* EventsKey = "RatingEvents";
constexpr const char* CoreActionsKey = "CoreActions";
constexpr const char* PromptsKey = "PromptsShown";

// Stops at the largest value, since a wrapped negative count would fall below the thresholds
// again.
int32_t Increased(int32_t value)
{
    return value == std::numeric_limits<int32_t>::max() ? value : value + 1;
}

} // namespace

RateController::RateController(std::string fileName) : _fileName(std::move(fileName)) {}

void RateController::Configure(const std::string& configText)
{
    // With exceptions turned off, malformed text yields a discarded value, which is not an object
    // and so takes the warning path.
    const nlohmann::json config = nlohmann::json::parse(configText, nullptr, false);
    if (!config.is_object()) {
        Host::Log::Warning("The review prompt configuration is not a JSON object; the defaults stay.");
        return;
    }
    auto read = [&](const char* name, int32_t& target) {
        const auto it = config.find(name);
        if (it == config.end())
            return;
        // The range is tested on the 64-bit value before narrowing, so 3000000000 is refused
        // instead of wrapping.
        if (it->is_number_integer() && it->get<int64_t>() >= 0 &&
            it->get<int64_t>() <= std::numeric_limits<int32_t>::max())
            target = int32_t(it->get<int64_t>());
        else
            Host::Log::Warning(std::string("The review prompt configuration's \"") + name +
                               "\" is not a non-negative integer; it is ignored.");
    };
    read("events_before_prompt", _eventsBeforePrompt);
    read("core_actions_before_prompt", _coreActionsBeforePrompt);
    read("max_prompts", _maxPrompts);
}

int32_t RateController::RatingEvents() const
{
    return Host::SaveFiles::Named(_fileName).GetInt(EventsKey, 0);
}
int32_t RateController::CoreActions() const
{
    return Host::SaveFiles::Named(_fileName).GetInt(CoreActionsKey, 0);
}
int32_t RateController::PromptsShown() const
{
    return Host::SaveFiles::Named(_fileName).GetInt(PromptsKey, 0);
}

void RateController::ReportRatingEvent()
{
    Host::SaveFiles::Named(_fileName).SetInt(EventsKey, Increased(RatingEvents()));
    ShowPromptIfDue();
}

void RateController::ReportCoreAction(const std::string& action)
{
    Host::SaveFiles::Named(_fileName).SetInt(CoreActionsKey, Increased(CoreActions()));
    Host::Log::Info("Review prompt: core action \"" + action + "\".");
    ShowPromptIfDue();
}

// Only a rating-worthy event or a core action can make the prompt due, so it is checked after each.
void RateController::ShowPromptIfDue()
{
    // With thresholds of 3 events, 0 core actions and 1 prompt, the third rating event passes;
    // after that PromptsShown() is 1 and the first test stops further prompts.
    if (PromptsShown() >= _maxPrompts || RatingEvents() < _eventsBeforePrompt ||
        CoreActions() < _coreActionsBeforePrompt)
        return;
    Host::SaveFile& file = Host::SaveFiles::Named(_fileName);
    Host::SaveFile::Batch batch(file);
    // Plain addition cannot overflow here, because the count was just found to be below
    // _maxPrompts.
    file.SetInt(PromptsKey, PromptsShown() + 1);
    // Counting starts again, so a second prompt needs as many events as the first.
    file.SetInt(EventsKey, 0);
    file.SetInt(CoreActionsKey, 0);
    Host::Log::Info("Review prompt shown (the store's rating dialog would open here).");
}

} // namespace Tindra::Common
