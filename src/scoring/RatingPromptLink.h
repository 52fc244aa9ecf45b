#pragma once
// Connects the engine's review-prompt reports (wins and core actions) to the local review prompt. It
// lives here because this is the lowest layer that sees both the engine's hook and the platform.
#include "core/EngineHooks.h"
#include "platform/RateController.h"

namespace Tindra::Common {

class RatingPromptLink final : public IRatingPrompt
{
  public:
    explicit RatingPromptLink(RateController& controller) : _controller(controller) {}

    void ReportRatingEvent() override { _controller.ReportRatingEvent(); }
    void ReportCoreAction(const char* action) override { _controller.ReportCoreAction(action ? action : ""); }

  private:
    RateController& _controller;
};

} // namespace Tindra::Common
