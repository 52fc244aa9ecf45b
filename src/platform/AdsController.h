#pragma once
// Local stand-in for the advertising service: this build shows no advertisements. The banner is never
// shown and reports a height of 0, so the HUD passes a banner share of 0 and the table keeps the whole
// screen; an interstitial or rewarded request reports at once that nothing could be shown. Mediation,
// placements and the SDK's views are left out. Main thread only.
#include <functional>
#include <set>
#include <string>

namespace Tindra::Common {

class BannerAdsController
{
  public:
    void Show(const std::string& group);
    void Hide(const std::string& group);
    // Groups asked to show; asking is remembered even though nothing appears.
    bool IsRequested(const std::string& group) const { return _requested.count(group) != 0; }
    // Height in screen pixels of the banner that is on screen, with or without its separator: always 0.
    float BannerHeight(bool withSeparator) const;
    // What the window manager passes on: scale factor, orientation, screen size and unsafe borders.
    void SetScreen(float scaleFactor, bool isLandscape, float widthPixels, float heightPixels, float unsafeTopPixels,
                   float unsafeBottomPixels);
    // The medium-rectangle placement may be used (the settings window allows it while it is open).
    void SetMrecAllowed(bool allowed) { _mrecAllowed = allowed; }
    bool IsMrecAllowed() const { return _mrecAllowed; }

  private:
    std::set<std::string> _requested;
    bool _mrecAllowed = false;
};

// The interstitial's notifications (opened, closed, failed, mediation started); they may arrive on any
// thread in a real service, so receivers hand window work to the main thread themselves.
struct InterstitialListener
{
    std::function<void()> opened, closed, failed, mediationStarted;
};

class InterstitialAdsController
{
  public:
    void SetListener(InterstitialListener listener) { _listener = std::move(listener); }
    // Nothing to show: the listener's `failed` runs at once.
    void Show();
    int Requests() const { return _requests; }

  private:
    InterstitialListener _listener;
    int _requests = 0;
};

class RewardedAdsController
{
  public:
    // Nothing to show: `onResult(false)` runs at once (no reward).
    void Show(const std::function<void(bool rewarded)>& onResult);
};

class AdsController
{
  public:
    // The build's store identifier, which a real service would pass to its mediation.
    void Init(const std::string& bundleId);
    bool IsInitialized() const { return _initialized; }
    BannerAdsController& Banner() { return _banner; }
    InterstitialAdsController& Interstitial() { return _interstitial; }
    RewardedAdsController& Rewarded() { return _rewarded; }

  private:
    bool _initialized = false;
    BannerAdsController _banner;
    InterstitialAdsController _interstitial;
    RewardedAdsController _rewarded;
};

} // namespace Tindra::Common
