/*
 * Answers advertising requests without showing anything: banner groups are only remembered, while
 * interstitial and rewarded requests call back before Show returns, so callers must be ready for
 * the answer inside their own call.
 */
#include "platform/AdsController.h"

#include "host/Log.h"

namespace Tindra::Common {

void BannerAdsController::Show(const std::string& group)
{
    _requested.insert(group);
}

void BannerAdsController::Hide(const std::string& group)
{
    _requested.erase(group);
}

float BannerAdsController::BannerHeight(bool) const
{
    return 0.f;
}

void BannerAdsController::SetScreen(float, bool, float, float, float, float)
{
    // A real banner would size itself from these; without advertisements nothing depends on them.
}

void InterstitialAdsController::Show()
{
    // Counted before the callback, so a listener that reads Requests() finds this request
    // included.
    ++_requests;
    if (_listener.failed)
        _listener.failed();
}

void RewardedAdsController::Show(const std::function<void(bool rewarded)>& onResult)
{
    if (onResult)
        onResult(false);
}

void AdsController::Init(const std::string& bundleId)
{
    _initialized = true;
    Host::Log::Info("advertising: none in this build (" + bundleId + ")");
}

} // namespace Tindra::Common
