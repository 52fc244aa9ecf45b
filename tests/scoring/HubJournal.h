#pragma once
// A real event hub wired to receivers that write every delivery into one journal, in order
// ("engine.HandleChangeScores(120)", "hud.HandleScoreValueChanged(120)"). The counters, the touch input and
// the camera fitter are tested through it, so a test sees exactly what reached which receiver.
#include "support/RecordingReceivers.h"

#include <string>
#include <vector>

namespace Tindra::Testing {

// The hub with both journal receivers. Touch input and background receivers register themselves and are
// picked up by Refind().
struct JournalHub
{
    Journal journal;
    RecordingEngine engine{journal};
    RecordingHud hud{journal};
    Common::Communicator hub;

    JournalHub()
    {
        hub.Init(&hud);
        hub.SetCardEngine(&engine);
    }
    void Refind() { hub.FindObjects(); }

    // Journal lines that start with `prefix` ("hud.HandleScore"), in order.
    std::vector<std::string> Lines(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const auto& line : journal) {
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        }
        return out;
    }
    int Count(const std::string& line) const
    {
        int n = 0;
        for (const auto& l : journal)
            n += l == line ? 1 : 0;
        return n;
    }
};

} // namespace Tindra::Testing
