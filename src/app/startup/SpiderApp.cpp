#include "app/startup/SpiderApp.h"

#include "events/Communicator.h"
#include "app/startup/CheckedSettings.h"
#include "app/startup/EntryPoint.h"
#include "app/startup/ServiceManager.h"
#include "app/startup/SplashScene.h"
#include "core/Card.h"
#include "core/Deck.h"
#include "core/EngineFlags.h"
#include "common/model/Shuffler.h"
#include "daily/store/DailyClock.h"
#include "daily/store/DailyDealManager.h"
#include "host/FrameLoop.h"
#include "host/Screen.h"
#include "input/BackgroundBehaviour.h"
#include "input/CameraFit.h"
#include "settings/GameSettings.h"
#include "settings/SpiderGameSettings.h"
#include "host/Localization.h"
#include "host/Log.h"
#include "host/SaveFile.h"
#include "platform/OstrelSdk.h"
#include "platform/WorkerTasks.h"
#include "spider/HintType.h"
#include "spider/SpiderCardEngine.h"
#include "ui/UIManagerNew.h"

#include <unistd.h>

#include <atomic>
#include <system_error>

namespace Tindra::Spider {

namespace {

// Process-wide flags that a crashed run may have left set; a fresh process starts with them clear.
void ClearEngineFlags()
{
    Common::CardEngineFlags::IsCardAnimated = false;
    Common::CardEngineFlags::AnimationDisabled = false;
    Common::CardEngineFlags::IsAutocompleteRunning = false;
    Common::Card::IsDragNow = false;
    Common::Deck::UpdatesDisabled = false;
}

std::filesystem::path MakeScratchFolder()
{
    static std::atomic<int> counter{0};
    std::error_code ec;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path(ec) /
        ("spider-discard-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(folder, ec);
    return folder;
}

// The first frames of the table show the felt, which covers the whole screen, the piles' frames, the
// foundation backdrop with its emblem and the cards' basis and back: their painting was most of those
// frames. Asking for them now, at the sizes the table will show them, lets a backend that draws pictures
// paint them while the splash shows. The backdrop and its emblem are shown at their designer size until
// the layout spans the row, then at the row's size.
void PrepaintTablePictures(const Common::TableLayoutDesign& table)
{
    Host::IBackend* backend = Host::FrameLoop::Backend();
    const int w = Host::Screen::Width(), h = Host::Screen::Height();
    if (!backend || w <= 0 || h <= 0)
        return;
    const float halfHeight = Common::CameraFit::HalfHeightFor(table.camera, float(w) / float(h));
    if (!(halfHeight > 0.f))
        return;
    const float ppu = float(h) / (2.f * halfHeight);
    auto ask = [&](const std::string& picture, Host::Vec2 size, bool sliced) {
        if (!picture.empty())
            backend->PrepaintPicture(picture, size.x, size.y, ppu, sliced);
    };
    const size_t background = size_t(Common::GameSettings::Background());
    if (background < table.background.tiles.size())
        ask(table.background.tiles[background], Common::BackgroundBehaviour::CoverSize(halfHeight, w, h), false);

    for (const Common::DeckTemplate* pile : {&table.piles.column, &table.piles.cell, &table.piles.stock})
        ask(pile->FramePicture, pile->Size, false);
    const Common::CardCreatorDesign& cards = table.cards;
    const size_t face = size_t(Common::GameSettings::CardFace());
    const bool styled = face < cards.cardDecks.size() && !cards.cardDecks[face].basisPicture.empty();
    ask(styled ? cards.cardDecks[face].basisPicture : cards.cardTemplate.BasisPicture, cards.cardTemplate.Size, false);
    const size_t back = size_t(Common::GameSettings::CardBack());
    if (back < cards.cardBackSprites.size())
        ask(cards.cardBackSprites[back], cards.backTemplate.size, false);

    const Common::TableLayoutDesign::Engine& engine = table.engine;
    const bool landscape = w > h;
    const Host::Vec2 spacing = Common::DeckPositionManager(table.decks)
                                   .GetOffset(Common::DeckType::Foundation, landscape, SpiderGameSettings::IsLeftHanded());
    const size_t cells = size_t(std::max(engine.foundationCellsCount, 0));
    ask(engine.foundationPlaceHolderPicture, engine.foundationPlaceHolderSize, true);
    if (cells > 0)
        ask(engine.foundationPlaceHolderPicture,
            SpiderCardEngine::FoundationBackdropSize(engine.foundationPlaceHolderSize, spacing, cells), true);
    const SpiderCardEngine::Scene spider;
    const float scale = landscape ? engine.foundationSpiderLandscapeScale : engine.foundationSpiderPortraitScale;
    ask(spider.foundationSpiderPicture, spider.foundationSpiderSize, false);
    ask(spider.foundationSpiderPicture, spider.foundationSpiderSize * scale, false);
}

} // namespace

SpiderApp::SpiderApp(AppOptions options) : _options(std::move(options)) {}

SpiderApp::~SpiderApp()
{
    Quit();
}

std::string SpiderApp::ApplyLaunchSettings()
{
    if (_options.settings.empty())
        return {};
    Host::SaveFiles::SetDataFolder(_options.dataFolder);
    for (const auto& [key, value] : _options.settings)
        if (const std::string error = SetCheckedSetting(key, value); !error.empty())
            return "--set " + key + ": " + error;
    // Applied once: a later launch finds them stored.
    _options.settings.clear();
    return {};
}

std::string SpiderApp::Launch()
{
    if (_launched)
        return {};
    ClearEngineFlags();
    Common::ServiceManager::ResetRunFlags();
    Common::OstrelSdk::Instance().Reset();

    Host::SaveFiles::SetDataFolder(_options.dataFolder);
    Host::Log::SetFolder(_options.dataFolder.string());
    Host::Localization::SetFolder((_options.assetsFolder / "i18n").string());
    if (_options.language && !Host::Localization::SetLanguage(*_options.language))
        return "no texts for the language \"" + *_options.language + "\"";
    if (_options.seed)
        Common::Shuffler::SetSeed(*_options.seed);
    if (_options.today)
        Klondike::DailyClock::SetToday(_options.today);

    if (std::string error = ApplyLaunchSettings(); !error.empty())
        return error;

    // A missing layout is the asset check's to report; an unusable one stops the game scene from loading.
    _gameDesign = GameScene::LoadDesign(_options.assetsFolder, &_gameDesignProblem);
    if (_gameDesign)
        PrepaintTablePictures(_gameDesign->table.table);

    Common::ServiceManager::Design services;
    if (auto profile = Common::LoadProjectProfile(_options.assetsFolder / "designer" / "profile.json"))
        services.profile = std::move(*profile);
    services.resourcesFolder = _options.assetsFolder / "designer";
    services.localClock = [] {
        // The reminders follow the day the daily deals see, which --today may fix, at the real time of day.
        using namespace std::chrono;
        const local_seconds now = Common::NotificationsManager::SystemLocalNow();
        return local_days(Klondike::DailyClock::Today()) + (now - floor<days>(now));
    };
    services.onHubCreated = [trace = _options.hubTrace](Common::Communicator& hub) {
        hub.SetTraceValueFormatter([](const std::any& value) -> std::optional<std::string> {
            if (const auto* type = std::any_cast<HintType>(&value))
                return "\"" + std::string(Common::NameOf(*type)) + "\"";
            return std::nullopt;
        });
        if (trace)
            hub.SetTraceObserver(trace);
    };
    services.linkOpener = _options.linkOpener;
    services.shareHandler = _options.shareHandler;
    services.clipboardReader = _options.clipboardReader;
    Common::SceneTemplates::Register(Common::ServiceManager::TemplateName,
                                     [services] { return std::make_unique<Common::ServiceManager>(services); });

    _launched = true;
    _activeScene = 0;
    Common::SceneObjects::Create<Common::ServiceManager>(services);
    Tindra::UI::SplashScreenWindow::Design splash;
    splash.splashScreenDelaySeconds = _options.splashDelaySeconds;
    if (_gameDesign)
    {
        splash.cardBackSprites = _gameDesign->table.table.cards.cardBackSprites;
        if (_gameDesign->table.effects) {
            splash.emblem = _gameDesign->table.effects->splashEmblem;
            splash.blinkDurationSeconds = _gameDesign->table.effects->blinkDuration;
        }
    }
    _splash = Common::SceneObjects::Create<SplashScene>(splash, *this);
    Common::EntryPoint::Design entry;
    entry.assetsFolder = _options.assetsFolder;
    entry.requiredAssets.insert(entry.requiredAssets.end(), _options.extraRequiredAssets.begin(),
                                _options.extraRequiredAssets.end());
    entry.windowLayouts = GameScene::WindowNames();
    entry.knownPicture = _options.knownPicture;
    Common::SceneObjects::Create<Common::EntryPoint>(entry);
    StartRoutine(SceneActivationRoutine());
    StartRoutine(DailyFillRoutine());
    return {};
}

void SpiderApp::LoadSceneAsync(int buildIndex)
{
    // Scenes are built in code when they activate, so loading ahead has nothing to do.
    _loadingScene = buildIndex;
}

float SpiderApp::LoadProgress() const
{
    if (_loadingScene < 0)
        return 0.f;
    return _loadingScene == _activeScene ? 1.f : 0.9f;
}

void SpiderApp::AllowSceneActivation()
{
    if (_loadingScene >= 0)
        _activationAllowed = true;
}

Host::Routine SpiderApp::SceneActivationRoutine()
{
    co_await Host::WaitUntil([this] { return _activationAllowed; });
    _activationAllowed = false;
    LoadScene(_loadingScene);
}

Host::Routine SpiderApp::DailyFillRoutine()
{
    // The daily deal store fills in the days missed since the last launch and writes its file: on a first
    // launch a thousand deals, tens of milliseconds. Made once the splash is on screen, that work is not
    // on the first frame nor on the first frame of the table. Nothing else draws from the shuffler before
    // the game scene deals, so a seeded run deals as it would with the store made with the scene.
    co_await Host::EndOfFrame{};
    if (!_game)
        Klondike::DailyDealManager::Instance();
}

void SpiderApp::LoadScene(int buildIndex)
{
    if (buildIndex != Tindra::UI::SplashScreenWindow::GameSceneBuildIndex) {
        Host::Log::Error("there is no scene " + std::to_string(buildIndex) + " to load");
        return;
    }
    if (!_gameDesign) {
        Host::FrameLoop::RequestQuit(_gameDesignProblem);
        return;
    }
    Common::SceneObjects::UnloadScene();
    _splash = nullptr;
    _game = nullptr;
    _activeScene = buildIndex;
    _loadingScene = buildIndex;
    Common::Communicator* hub = Common::ServiceManager::Communicator();
    if (!hub) {
        // The splash loads the game only once the services run; without a hub no window could reach the table.
        Host::FrameLoop::RequestQuit("the game scene was loaded before the services started");
        return;
    }
    _game = Common::SceneObjects::Create<GameScene>(*_gameDesign, *hub);
    // The daily deal store lives as long as the game: made during the splash (or here, when the splash
    // was too short), it fills in the days missed since the last launch (today included) and writes its
    // file at every start, not at the first daily win.
    Klondike::DailyDealManager::Instance();
    Common::EntryPoint::Design entry;
    entry.assetsFolder = _options.assetsFolder;
    entry.requiredAssets.clear(); // checked once, at the first scene
    Common::SceneObjects::Create<Common::EntryPoint>(entry);
}

bool SpiderApp::IsGameReady() const
{
    return _game && _game->Windows().IsInit() && _game->Engine().IsUIReady();
}

void SpiderApp::OnApplicationPause(bool paused)
{
    // A phone may end an app in the background without notice.
    if (paused)
        SaveTimePlayed();
    if (Common::NotificationsManager* notifications = Common::ServiceManager::NotificationsManager())
        notifications->OnApplicationPause(paused);
    if (_game)
        _game->Touch().OnApplicationPause(paused);
    // The app may not come back: a record that could not be written (a full disk) gets another chance.
    if (paused)
        Host::SaveFiles::FlushAll();
}

void SpiderApp::TearDown()
{
    StopAllRoutines();
    // The service manager goes first: its TrySaveStatistics needs the engine and the statistics alive.
    if (Common::ServiceManager* services = Common::ServiceManager::Existing())
        Common::SceneObjects::Destroy(services);
    Common::SceneObjects::UnloadScene();
    Common::SceneObjects::DestroyPersistent();
    _splash = nullptr;
    _game = nullptr;
    Klondike::DailyDealManager::DestroyInstance();
    Common::WorkerTasks::JoinAll();
    Common::SceneTemplates::Unregister(Common::ServiceManager::TemplateName);
    _launched = false;
    _activeScene = -1;
    _loadingScene = -1;
    _activationAllowed = false;
}

void SpiderApp::SaveTimePlayed()
{
    if (IsGameReady())
        _game->Engine().SaveTimePlayed();
}

void SpiderApp::Quit()
{
    if (!_launched)
        return;
    SaveTimePlayed();
    TearDown();
    // The last chance for what a failed write left in memory (the teardown may have added to it).
    Host::SaveFiles::FlushAll();
    Host::FrameLoop::ResetAll();
    ClearEngineFlags();
}

void SpiderApp::Kill()
{
    if (!_launched)
        return;
    // Nothing of this run may resume or be handed over once it is dropped.
    Common::WorkerTasks::JoinAll();
    Host::FrameLoop::ResetAll();
    // The destructors below would write (a pending win, a last statistics record): a crash writes nothing,
    // so their writes go to a folder that is thrown away.
    const std::filesystem::path scratch = MakeScratchFolder();
    Host::SaveFiles::SetDataFolder(scratch);
    Host::Log::SetFolder(scratch.string());
    // Nor is anything they raise seen: for an observer the app simply stopped.
    if (Common::Communicator* hub = Common::Communicator::Instance())
        hub->SetTraceObserver({});
    TearDown();
    Host::FrameLoop::ResetAll();
    Host::SaveFiles::DropAll();
    Host::SaveFiles::SetDataFolder(_options.dataFolder);
    Host::Log::SetFolder(_options.dataFolder.string());
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
    ClearEngineFlags();
}

} // namespace Tindra::Spider
