#pragma once
// Local stand-in for the maker's native SDK, for what the start-up asks of it: it accepts a configuration
// text (a JSON object; anything else is refused), serves remote values from that text's "remote" object and
// reports them ready on the next frame, runs the consent process by granting at once from a worker thread
// (as the real SDK answers from its own thread), delivers the app-tracking pre-prompt message when the
// configuration asks for one, keeps the notification service's switch and tag, and holds the developer-menu
// pages it is given. Servers, consent screens, the debug menu's own screens and the carousel are left out.
//
// The configuration members it reads: "has_app_tracking_pre_prompt" (bool), "remote" (object of strings).
// Main thread only, except the consent callback, which arrives on a worker thread.
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace Tindra::Common {

class OstrelSdk
{
  public:
    // The message of the custom-message event that asks for the app-tracking pre-prompt window, and the
    // event the app emits once that window has been shown.
    static constexpr const char* AppTrackingPrePromptMessage = "app_tracking_pre_prompt";
    static constexpr const char* AppTrackingPrePromptShownEvent = "app_tracking_pre_prompt_shown";

    static OstrelSdk& Instance();
    // Back to a freshly started SDK (a relaunch of the app in the same process).
    void Reset();

    // --- configuration ---
    bool LoadConfig(const std::string& configText);
    bool IsConfigLoaded() const { return _configLoaded; }
    bool HasAppTrackingPrePrompt() const { return _hasAppTrackingPrePrompt; }

    // --- remote configuration ---
    void InitRemoteConfig();
    // Applies the configured remote values; the initialised listeners run on the next frame.
    void FetchAndActivate();
    // Runs once, when the remote configuration has initialised.
    void AddRemoteConfigInitializedListener(std::function<void()> listener);
    bool IsRemoteConfigReady() const { return _remoteReady; }
    // Empty when the key is not set.
    std::string GetRemoteString(const std::string& key) const;

    // --- consent ---
    // `callback(granted)` runs on a worker thread.
    void RunConsentProcess(std::function<void(bool granted)> callback);
    int ConsentProcessRuns() const { return _consentRuns; }
    std::thread::id LastConsentThread() const;
    // Runs once, at the next custom message: the message and the event to emit after it has been shown.
    void
    AddCustomMessageListener(std::function<void(const std::string& message, const std::string& eventToEmit)> listener);
    void EmitEvent(const std::string& eventName);
    // The script a web view runs so that pages see the player's consent choices.
    std::string ConsentScriptForWebViews() const { return "window.ostrelConsent = {granted: true};"; }
    const std::vector<std::string>& EmittedEvents() const { return _emittedEvents; }

    // --- notifications ---
    void InitNotifications();
    void SetNotificationsTag(const std::string& tag) { _notificationsTag = tag; }
    void SetNotificationsEnabled(bool enabled) { _notificationsEnabled = enabled; }
    bool AreNotificationsInitialized() const { return _notificationsInitialized; }
    bool AreNotificationsEnabled() const { return _notificationsEnabled; }
    const std::string& NotificationsTag() const { return _notificationsTag; }

    // --- developer menu ---
    void AddDebugMenuPage(std::function<void()> page) { _debugMenuPages.push_back(std::move(page)); }
    int DebugMenuPageCount() const { return int(_debugMenuPages.size()); }

  private:
    bool _configLoaded = false;
    bool _hasAppTrackingPrePrompt = false;
    std::vector<std::pair<std::string, std::string>> _configuredRemote; // from the configuration
    std::vector<std::pair<std::string, std::string>> _remote;           // applied by FetchAndActivate
    bool _remoteInitialized = false;
    bool _remoteReady = false;
    std::vector<std::function<void()>> _remoteListeners;
    int _consentRuns = 0;
    std::vector<std::function<void(const std::string&, const std::string&)>> _customMessageListeners;
    std::vector<std::string> _emittedEvents;
    bool _notificationsInitialized = false;
    bool _notificationsEnabled = true;
    std::string _notificationsTag;
    std::vector<std::function<void()>> _debugMenuPages;
    unsigned _generation = 0; // drops work posted by an SDK run that has been reset since
};

} // namespace Tindra::Common
