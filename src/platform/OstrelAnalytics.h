#pragma once
// Stand-in for the analytics part of the maker's SDK: every logged event becomes one JSON line appended
// to "analytics.log" in the data folder. It keeps the SDK's two entry points (a name alone, a name with
// one text of parameters) and its level-achieved report; batching, upload and consent gating are left out.
// Main thread only.
#include <cstdint>
#include <optional>
#include <string>

namespace Tindra::Common {

class OstrelAnalytics
{
  public:
    static constexpr const char* LogFileName = "analytics.log";

    // The SDK of the running app, started by the module initialisation of the start-up.
    static OstrelAnalytics& Instance();

    // Events logged before Start (or after Stop) are dropped; the first one dropped is logged.
    void Start();
    void Stop();
    bool IsStarted() const { return _started; }

    void LogEvent(const std::string& name);
    void LogEvent(const std::string& name, const std::string& parametersText);
    void LogLevelAchieved(int32_t level);

    // Lines written since Start (a line that could not be written does not count).
    int64_t WrittenCount() const { return _written; }

  private:
    void Append(const std::string& name, const std::optional<std::string>& parametersText,
                const std::optional<int32_t>& level);

    bool _started = false;
    bool _droppedLogged = false;
    bool _failureLogged = false;
    int64_t _written = 0;
};

} // namespace Tindra::Common
