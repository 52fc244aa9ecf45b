/*
 * Plays the SDK's part during start-up from local data. Remote values pass through three steps:
 * LoadConfig reads them, InitRemoteConfig permits fetching, and FetchAndActivate applies them and
 * posts the ready notice to the main thread. Consent is granted from a worker task, after any
 * pre-prompt listeners have run on the calling thread. Reset replaces the whole state but advances
 * a generation number, which makes ready notices posted earlier lapse.
 */
#include "platform/OstrelSdk.h"

#include "host/Dispatcher.h"
#include "host/Log.h"
#include "platform/WorkerTasks.h"

#include <nlohmann/json.hpp>

#include <mutex>

namespace Tindra::Common {

namespace {

// Kept outside the class because a std::mutex member would prevent the assignment in Reset. The
// last thread id therefore survives a Reset.
std::mutex consentThreadMutex;
std::thread::id consentThread;

} // namespace

OstrelSdk& OstrelSdk::Instance()
{
    static OstrelSdk sdk;
    return sdk;
}

void OstrelSdk::Reset()
{
    // The assignment would set the number back to 0. Carried over, it lets a notice posted in
    // generation 0 see 1 after a Reset and do nothing.
    const unsigned generation = _generation + 1;
    *this = OstrelSdk();
    _generation = generation;
}

bool OstrelSdk::LoadConfig(const std::string& configText)
{
    // With exceptions off, a syntax error yields a discarded value, which is not an object and so
    // is refused just below.
    const nlohmann::json config = nlohmann::json::parse(configText, nullptr, false);
    if (!config.is_object()) {
        Host::Log::Error("the SDK configuration is not a JSON object; it is refused");
        return false;
    }
    _hasAppTrackingPrePrompt = config.value("has_app_tracking_pre_prompt", false);
    // A new configuration replaces the earlier list, but values already applied stay in use until
    // the next FetchAndActivate.
    _configuredRemote.clear();
    if (const auto remote = config.find("remote"); remote != config.end() && remote->is_object())
        for (const auto& [key, value] : remote->items())
            if (value.is_string())
                _configuredRemote.emplace_back(key, value.get<std::string>());
    _configLoaded = true;
    return true;
}

void OstrelSdk::InitRemoteConfig()
{
    _remoteInitialized = true;
}

void OstrelSdk::FetchAndActivate()
{
    if (!_remoteInitialized) {
        Host::Log::Warning("remote configuration fetched before it was initialised; ignored");
        return;
    }
    _remote = _configuredRemote;
    // The real SDK answers after a round trip; the next frame keeps callers from relying on an answer
    // inside the call.
    Host::MainThreadDispatcher::Post([this, generation = _generation] {
        if (generation != _generation)
            return;
        // Set before the listeners run, so one added from inside a listener is called at once and
        // not left in the emptied list.
        _remoteReady = true;
        std::vector<std::function<void()>> listeners;
        listeners.swap(_remoteListeners);
        for (auto& listener : listeners)
            listener();
    });
}

void OstrelSdk::AddRemoteConfigInitializedListener(std::function<void()> listener)
{
    if (!listener)
        return;
    if (_remoteReady)
        listener();
    else
        _remoteListeners.push_back(std::move(listener));
}

std::string OstrelSdk::GetRemoteString(const std::string& key) const
{
    for (const auto& [k, value] : _remote)
        if (k == key)
            return value;
    // A missing key and a key set to an empty text look the same to the caller.
    return {};
}

void OstrelSdk::RunConsentProcess(std::function<void(bool granted)> callback)
{
    ++_consentRuns;
    if (_hasAppTrackingPrePrompt) {
        // The SDK asks the app to show its pre-prompt before the system's own tracking question.
        std::vector<std::function<void(const std::string&, const std::string&)>> listeners;
        // Emptying the list first makes each listener run once; one that registers again waits for
        // the next consent run.
        listeners.swap(_customMessageListeners);
        for (auto& listener : listeners)
            listener(AppTrackingPrePromptMessage, AppTrackingPrePromptShownEvent);
    }
    WorkerTasks::Run([callback = std::move(callback)] {
        {
            // The inner scope releases the lock before the callback, which may call
            // LastConsentThread; that takes the same non-recursive mutex and would otherwise
            // deadlock.
            std::lock_guard lock(consentThreadMutex);
            consentThread = std::this_thread::get_id();
        }
        if (callback)
            callback(true);
    });
}

std::thread::id OstrelSdk::LastConsentThread() const
{
    // Before the first consent run this returns a default id, which matches no running thread.
    std::lock_guard lock(consentThreadMutex);
    return consentThread;
}

void OstrelSdk::AddCustomMessageListener(
    std::function<void(const std::string& message, const std::string& eventToEmit)> listener)
{
    if (listener)
        _customMessageListeners.push_back(std::move(listener));
}

void OstrelSdk::EmitEvent(const std::string& eventName)
{
    _emittedEvents.push_back(eventName);
}

void OstrelSdk::InitNotifications()
{
    _notificationsInitialized = true;
}

} // namespace Tindra::Common
