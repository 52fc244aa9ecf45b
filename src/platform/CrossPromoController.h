#pragma once
// Local stand-in for the cross-promotion of the maker's other games: there is nothing to promote, so it is
// never on screen and never ready to show; its start-up completes on the next frame (the splash waits for
// it as it would for the real one) and a fetch only records its value. The carousel, its banners and the
// cloud database behind them are left out. Main thread only.
#include <functional>
#include <string>
#include <vector>

namespace Tindra::Common {

class CrossPromoController
{
  public:
    CrossPromoController() = default;
    ~CrossPromoController();
    CrossPromoController(const CrossPromoController&) = delete;
    CrossPromoController& operator=(const CrossPromoController&) = delete;

    // Starts the promotion; the completion listeners run on the next frame.
    void Start();
    bool IsStartupCompleted() const { return _startupCompleted; }
    // Runs once, when the start-up completes (at once when it already has).
    void AddStartupCompletedListener(std::function<void()> listener);

    bool IsOnScreen() const { return false; }
    bool IsReadyToShow() const { return false; }
    void Show();
    void Cancel() {}
    void Fetch(float value)
    {
        _lastFetch = value;
        ++_fetches;
    }
    int Fetches() const { return _fetches; }
    float LastFetch() const { return _lastFetch; }
    // The SDK's consent script for web views, kept with the promotion's preferences.
    void SetConsentScript(const std::string& script) { _consentScript = script; }
    const std::string& ConsentScript() const { return _consentScript; }
    // The store page of a promoted game closed.
    void AppstoreClosed() {}

  private:
    bool _started = false;
    bool _startupCompleted = false;
    std::vector<std::function<void()>> _listeners;
    std::string _consentScript;
    int _fetches = 0;
    float _lastFetch = 0;
    unsigned _token = 0;
};

} // namespace Tindra::Common
