#include "spider/ui/SplashScreenWindow.h"

#include "settings/GameSettings.h"
#include "platform/AdsController.h"
#include "platform/CrossPromoController.h"
#include "ui/ISceneLoader.h"

namespace Tindra::UI {

SplashScreenWindow::SplashScreenWindow(Design design, ISceneLoader& loader, Services services)
    : UIWindow("SplashScreenWindow"), _design(std::move(design)), _loader(loader), _services(std::move(services))
{
    Host::Sprite& back = _backImage.AddSprite();
    back.Size = _design.backSize;
    const size_t index = size_t(Common::GameSettings::CardBack());
    if (index < _design.cardBackSprites.size())
        back.PictureId = _design.cardBackSprites[index];
}

SplashScreenWindow::~SplashScreenWindow()
{
    StopAllRoutines();
}

void SplashScreenWindow::Open(const std::function<void()>& done)
{
    UIWindow::Open(done);
    Common::GameSettings::SetSessionCount(Common::GameSettings::SessionCount() + 1);
    StartRoutine(LoadingRoutine());
}

Host::Routine SplashScreenWindow::LoadingRoutine()
{
    _loader.LoadSceneAsync(GameSceneBuildIndex);
    if (Common::CrossPromoController* promo = _services.crossPromo ? _services.crossPromo() : nullptr) {
        promo->AddStartupCompletedListener([this, alive = std::weak_ptr<bool>(_alive)] {
            if (!alive.expired())
                HandlePromoStartupCompleted();
        });
        promo->Start();
    } else {
        _promoFinishedInit = true;
    }
    co_await Host::WaitSeconds(_design.splashScreenDelaySeconds);
    co_await Host::WaitWhile([this] { return _loader.LoadProgress() < 0.9f; });
    co_await Host::WaitWhile([this] { return !_promoFinishedInit; });
    _loader.AllowSceneActivation();
}

void SplashScreenWindow::HandlePromoStartupCompleted()
{
    _promoFinishedInit = true;
    Common::CrossPromoController* promo = _services.crossPromo ? _services.crossPromo() : nullptr;
    if (!promo)
        return;
    if (promo->IsReadyToShow())
        if (Common::BannerAdsController* banner = _services.banner ? _services.banner() : nullptr)
            banner->Hide("banner");
    promo->Fetch(1.5f);
}

} // namespace Tindra::UI
