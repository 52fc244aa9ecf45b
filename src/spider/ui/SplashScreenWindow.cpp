/*
 * Builds the splash picture and runs the start-up wait that leads into the game scene. The
 * constructor lays out the card back and, when the design has an emblem, the emblem and its
 * blinking line below. Opening starts a routine that begins the scene load and the promotion, then
 * passes three waits in turn. The last one ends on a flag set by the promotion's listener, or by
 * the routine itself when there is no promotion.
 */
#include "spider/ui/SplashScreenWindow.h"

#include "settings/GameSettings.h"
#include "platform/AdsController.h"
#include "platform/CrossPromoController.h"
#include "host/Localization.h"
#include "ui/ISceneLoader.h"

namespace Tindra::UI {

SplashScreenWindow::SplashScreenWindow(Design design, ISceneLoader& loader, Services services)
    : UIWindow("SplashScreenWindow"), _design(std::move(design)), _loader(loader), _services(std::move(services))
{
    Host::Sprite& back = _backImage.AddSprite();
    back.Size = _design.backSize;
    const size_t index = size_t(Common::GameSettings::CardBack());
    // A stored value without an entry in the list leaves PictureId unassigned rather than reading
    // past the end.
    if (index < _design.cardBackSprites.size())
        back.PictureId = _design.cardBackSprites[index];
    if (_design.emblem) {
        // The back sits above the centre, the emblem and the loading line below it, all inside the
        // narrowest screen the camera fits (about 5 units across in portrait).
        const float backTop = _design.backSize.y * 0.5f;
        // With the default height of 1.96, backTop is 0.98: the back sits at 0.539, the emblem at
        // -1.289 and the loading line at -2.039.
        _backImage.SetLocalPosition({0, backTop * 0.55f, 0});
        _emblemNode.SetLocalPosition({0, -backTop * 0.55f - 0.75f, 0});
        _emblemNode.SetLocalScale({0.42f, 0.42f, 1});
        _emblem = std::make_unique<Klondike::SplashMeshAnim>(_emblemNode, *_design.emblem);
        Host::TextLabel& text = _loadingNode.AddText();
        text.Text = Host::Localization::Get("SPLASH_LOADING");
        text.FontSize = 0.26f;
        text.Box = {4.f, 0.4f};
        text.Tint = {1, 1, 1, 0.35f};
        _loadingNode.SetLocalPosition({0, -backTop * 0.55f - 1.5f, 0});
        _loadingLabel = std::make_unique<Common::BlinkingLabel>(_loadingNode, _design.blinkDurationSeconds);
    }
}

SplashScreenWindow::~SplashScreenWindow()
{
    // The routine's waits read members through this, so it ends before they go.
    StopAllRoutines();
    _loadingLabel.reset();
    _emblem.reset();
}

void SplashScreenWindow::Open(const std::function<void()>& done)
{
    UIWindow::Open(done);
    Common::GameSettings::SetSessionCount(Common::GameSettings::SessionCount() + 1);
    if (_loadingLabel)
        _loadingLabel->SetIsPlaying(true);
    StartRoutine(LoadingRoutine());
}

Host::Routine SplashScreenWindow::LoadingRoutine()
{
    _loader.LoadSceneAsync(GameSceneBuildIndex);
    if (Common::CrossPromoController* promo = _services.crossPromo ? _services.crossPromo() : nullptr) {
        // Added before Start, so a start-up that completes inside that call is still heard.
        promo->AddStartupCompletedListener([this, alive = std::weak_ptr<bool>(_alive)] {
            if (!alive.expired())
                HandlePromoStartupCompleted();
        });
        promo->Start();
    } else {
        _promoFinishedInit = true;
    }
    // Load and promotion already run during the delay, so the waits overlap: 0.5 s of delay, a 2 s
    // load and a 1 s promotion take about 2 s.
    co_await Host::WaitSeconds(_design.splashScreenDelaySeconds);
    co_await Host::WaitWhile([this] { return _loader.LoadProgress() < 0.9f; });
    co_await Host::WaitWhile([this] { return !_promoFinishedInit; });
    _loader.AllowSceneActivation();
}

void SplashScreenWindow::HandlePromoStartupCompleted()
{
    // Set before the early return below, so the routine's last wait ends even if the promotion can
    // no longer be found.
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
