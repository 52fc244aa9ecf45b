#pragma once
// Local stand-in for the platform's review prompt: it counts rating-worthy events (wins) and the core
// actions ("start_new_game", "restart_game"), and "shows" the prompt, as a log line, once the configured
// counts are reached, at most a configured number of times. The counts survive restarts in a save file.
// The store's own review dialog and its quotas are left out. Main thread only.
#include <cstdint>
#include <string>

namespace Tindra::Common {

class RateController
{
  public:
    static constexpr const char* DefaultFileName = "RatePromptLocal.json";

    explicit RateController(std::string fileName = DefaultFileName);

    // The "app_review_config" text: a JSON object with the optional members "events_before_prompt",
    // "core_actions_before_prompt" and "max_prompts" (non-negative integers). Unreadable text or members
    // are logged and leave the current values.
    void Configure(const std::string& configText);

    void ReportRatingEvent();
    void ReportCoreAction(const std::string& action);

    int32_t RatingEvents() const;
    int32_t CoreActions() const;
    int32_t PromptsShown() const;

  private:
    void ShowPromptIfDue();

    std::string _fileName;
    int32_t _eventsBeforePrompt = 3;
    int32_t _coreActionsBeforePrompt = 0;
    int32_t _maxPrompts = 1;
};

} // namespace Tindra::Common
