// The launch from the first frame to a built table, through the real scenes and services.
#include "AppFixture.h"

#include "events/Communicator.h"
#include "settings/SpiderGameSettings.h"
#include "app/startup/EntryPoint.h"
#include "app/startup/GameScene.h"
#include "core/Deck.h"
#include "daily/store/DailyDealManager.h"
#include "host/Dispatcher.h"
#include "platform/OstrelSdk.h"
#include "scoring/SpiderStatisticsManager.h"
#include "spider/SpiderCardEngine.h"
#include "spider/ui/HudWindow.h"
#include "ui/UIManagerNew.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
#include <fstream>
#include <thread>

namespace Tindra::Spider::Testing {
namespace {

using Common::ServiceManager;

// Both the registry and the log are compared with this list, so adding, removing or moving a
// service means changing it as well.
const std::vector<std::string> ExpectedServiceOrder = {"Communicator",
                                                       "SpiderStatisticsManager",
                                                       "AchievementsManager",
                                                       "LeaderboardsManager",
                                                       "NotificationsManager",
                                                       "SocialManager",
                                                       "Browser",
                                                       "CrossPromoController",
                                                       "BannerAdsController",
                                                       "InterstitialAdsController",
                                                       "RewardedAdsController",
                                                       "RateController"};

TEST_F(AppTest, FirstLaunchStartsServicesInOrderThenBuildsTheTable)
{
    Launch();
    ASSERT_TRUE(RunUntilReady());

    ServiceManager& services = ServiceManager::Instance();
    EXPECT_TRUE(services.IsInited());
    EXPECT_TRUE(ServiceManager::IsConfigLoaded());
    EXPECT_EQ(services.RegistrationOrder(), ExpectedServiceOrder);

    // The log follows the same steps: configuration, each registration, then the window manager.
    const std::string log = LogText();
    // The message's two lines are two log lines, the resource named on the second.
    size_t at = log.find("info: Loading Ostrel Config\n");
    ASSERT_NE(at, std::string::npos) << log;
    // Moves to the start of the second line. The substring then ends before that line's own
    // newline, so ends_with tests the end of the line whatever the log puts in front.
    at = log.find('\n', at) + 1;
    EXPECT_TRUE(log.substr(at, log.find('\n', at) - at).ends_with(" info: ostrel_config.json")) << log;
    for (const std::string& service : ExpectedServiceOrder) {
        // The search starts at the previous match, so a service logged before its predecessor is
        // not found. The newline in the pattern keeps a longer name with the same beginning from
        // matching.
        const size_t next = log.find("Service registered: " + service + "\n", at);
        ASSERT_NE(next, std::string::npos) << service << " is not registered after the step before it";
        at = next;
    }
    EXPECT_NE(log.find("Modules initialised", at), std::string::npos);

    // UIReady reached the game scene's engine: the piles and all cards exist, waiting for the first deal.
    SpiderCardEngine& engine = app->Game()->Engine();
    // Compared by address: the hub must hold the engine of this very scene, not one like it.
    EXPECT_EQ(ServiceManager::Communicator()->CardEngine(), &engine);
    EXPECT_EQ(ServiceManager::Communicator()->Hud(), &app->Game()->Hud());
    EXPECT_EQ(engine.TableauCells().size(), 10u);
    EXPECT_EQ(engine.FoundationCells().size(), 8u);
    EXPECT_EQ(engine.ExtraDeals().size(), 5u);
    // Two decks of 52, all still with the dealer, so nothing has been dealt. The eight foundations
    // would take them in runs of 13, as 8 times 13 is 104.
    EXPECT_EQ(engine.Dealer().CardsCount(), 104);
    EXPECT_EQ(engine.State(), Common::GameState::Default);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "UIReady"), 2) << "one from each scene's window manager";
}

// The daily deal store fills in the days missed since the last launch (a thousand deals on a first one)
// once the splash is on screen, not in the frame that builds the table; the scene finds it made.
TEST_F(AppTest, TheDailyDealStoreIsFilledWhileTheSplashShows)
{
    Launch();
    // Instantiated only asks, so the check cannot itself bring the store into being.
    EXPECT_FALSE(Klondike::DailyDealManager::Instantiated()) << "made before the first frame";
    Step();
    // There is no game scene after one frame, so the store found next was made during the splash.
    EXPECT_EQ(app->Game(), nullptr);
    ASSERT_TRUE(Klondike::DailyDealManager::Instantiated());
    // The address is kept to show below that the game scene uses this store and does not make a
    // second one.
    const Klondike::DailyDealManager* store = &Klondike::DailyDealManager::Instance();
    EXPECT_TRUE(std::filesystem::exists(folder / "SpiderDailyDeals.json"));
    ASSERT_TRUE(RunUntilReady());
    EXPECT_EQ(&Klondike::DailyDealManager::Instance(), store);
}

// Stops the launch between the worker's answer and its delivery, to show that nothing starts until
// a frame on the main thread picks the answer up.
TEST_F(AppTest, ConsentAnswerFromAWorkerThreadStartsTheModulesOnTheMainThread)
{
    Launch();
    // RunUntil returns as soon as the condition holds, without another frame, so the consent
    // answer cannot have been delivered yet.
    ASSERT_TRUE(RunUntil([] { return ServiceManager::Existing()->IsFirstStageDone(); }));
    ServiceManager& services = ServiceManager::Instance();
    ASSERT_TRUE(ServiceManager::DidOstrelConsentProcessRun());

    // The answer has come back and waits for the main thread; nothing was started from the worker.
    Common::WorkerTasks::JoinAll();
    // Step would not do here: after joining the workers it also runs the frame that delivers the
    // answer, and the state in between would be gone.
    EXPECT_NE(Common::OstrelSdk::Instance().LastConsentThread(), std::this_thread::get_id());
    EXPECT_FALSE(services.IsInited());
    EXPECT_EQ(Common::Communicator::Instance(), nullptr);
    // At least one, because other work may be waiting in the same queue.
    EXPECT_GE(Host::MainThreadDispatcher::Pending(), 1);

    // One frame is enough to run the queued answer and start the modules.
    Host::HeadlessBackend::StepFrames(1);
    EXPECT_TRUE(services.IsInited());
    EXPECT_NE(Common::Communicator::Instance(), nullptr);
    EXPECT_EQ(Common::OstrelSdk::Instance().ConsentProcessRuns(), 1);
}

TEST_F(AppTest, ASceneLoadedLaterInitialisesOnlyItsWindowManager)
{
    Launch();
    ASSERT_TRUE(RunUntilReady());
    // The pointers and the count are taken before the load, to show afterwards that the services
    // were neither rebuilt nor registered again.
    ServiceManager* services = ServiceManager::Existing();
    Common::Communicator* hub = ServiceManager::Communicator();
    const size_t registered = services->RegistrationOrder().size();
    GameScene* before = app->Game();

    // The scene is replaced before LoadScene returns, so Game already answers the new one, whose
    // windows are not initialised yet. The old pointer serves only for comparing addresses from
    // here on.
    app->LoadScene(1);
    GameScene* after = app->Game();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    EXPECT_FALSE(after->Windows().IsInit()) << "the entry point waits one frame";
    ASSERT_TRUE(RunUntilReady());

    EXPECT_EQ(ServiceManager::Existing(), services);
    EXPECT_EQ(ServiceManager::Communicator(), hub);
    EXPECT_EQ(services->RegistrationOrder().size(), registered);
    const std::string log = LogText();
    // The log covers the whole run since the launch, so a count of one means that the second scene
    // added no line of its own.
    EXPECT_EQ(CountOf(log, "Loading Ostrel Config"), 1);
    EXPECT_EQ(CountOf(log, "Modules initialised"), 1);
    // The hub now reaches the new scene's receivers.
    EXPECT_EQ(hub->CardEngine(), &after->Engine());
    EXPECT_EQ(hub->Hud(), &after->Hud());
    EXPECT_EQ(after->Engine().Dealer().CardsCount(), 104);
}

TEST_F(AppTest, SecondServiceManagerIsDestroyedWhenCreated)
{
    Launch();
    ASSERT_TRUE(RunUntilReady());
    ServiceManager* first = ServiceManager::Existing();

    ServiceManager::Design design;
    // Create answers null because the object is destroyed within the call. The checks after it
    // show that this left the first manager, its instance flag and its hub as they were.
    EXPECT_EQ(Common::SceneObjects::Create<ServiceManager>(design), nullptr);
    EXPECT_EQ(Common::SceneObjects::FindAll<ServiceManager>(), std::vector<ServiceManager*>{first});
    EXPECT_EQ(&ServiceManager::Instance(), first);
    EXPECT_TRUE(ServiceManager::Instantiated());
    EXPECT_NE(ServiceManager::Communicator(), nullptr);
}

// Follows one win from the engine through Quit to the disk and back into a second launch.
TEST_F(AppTest, QuitRecordsAWinWhoseAnimationHadNotFinished)
{
    Launch();
    ASSERT_TRUE(RunUntilReady());
    // Set before the deal, since the win is looked for in the two-suit statistics below.
    SpiderGameSettings::SetSuitCountMode(Common::SuitCountMode::TwoSuit);
    ServiceManager::Communicator()->Play(Common::DealType::Random);
    SpiderCardEngine& engine = app->Game()->Engine();
    // The win is declared only when dealing is over: the state alone is not enough, the engine
    // must also have stopped being busy.
    ASSERT_TRUE(RunUntil([&] { return engine.State() == Common::GameState::Playing && !engine.IsBusy(); }));

    engine.Win();
    // A single frame leaves the win noted but not counted: the engine says that it still has
    // statistics to save while the total is still 0.
    Step();
    ASSERT_TRUE(engine.NeedSaveStats());
    ASSERT_EQ(ServiceManager::StatisticsManager()->TwoSuits().TotalWins(), 0);
    // Emptied so that the first entry below is the first operation of the quit itself.
    trace.clear();

    app->Quit();
    EXPECT_EQ(trace.front(), "TrySaveStatistics") << "the service manager asks the hub first";

    // The win is in the file: the next launch reads it.
    Launch();
    ASSERT_TRUE(RunUntilReady());
    EXPECT_EQ(ServiceManager::StatisticsManager()->TwoSuits().TotalWins(), 1);
    EXPECT_EQ(ServiceManager::StatisticsManager()->GetTotalWins(), 1);
}

struct MissingAsset
{
    // Relative to the assets folder. The same text must appear in the quit reason, so it has to be
    // written as the check reports it.
    const char* path;
};

class MissingAssetTest : public AppTest, public ::testing::WithParamInterface<MissingAsset>
{
};

TEST_P(MissingAssetTest, QuitsAtTheEndOfTheFrameNamingTheFile)
{
    // The copy lies in the test's own folder, so the shipped assets stay whole and TearDown
    // removes it.
    const std::filesystem::path assets = folder / "assets";
    std::filesystem::copy(SPIDER_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
    std::filesystem::remove(assets / GetParam().path);
    options.assetsFolder = assets;
    // Launch itself reports no error here, because the asset check gives its answer later from a
    // worker thread.
    Launch();

    Common::WorkerTasks::JoinAll(); // the check's answer is on its way to the main thread
    // The answer is there but not yet delivered; only the next frame on the main thread turns it
    // into a quit.
    EXPECT_FALSE(Host::FrameLoop::QuitRequestedByGame());
    Host::HeadlessBackend::StepFrames(1);
    ASSERT_TRUE(Host::FrameLoop::QuitRequestedByGame());
    EXPECT_NE(Host::FrameLoop::QuitReason().find(GetParam().path), std::string::npos) << Host::FrameLoop::QuitReason();
    EXPECT_FALSE(ServiceManager::Existing()->IsFirstStageDone()) << "nothing else starts";
    EXPECT_EQ(Common::Communicator::Instance(), nullptr);
}

// With no name function given, the cases are numbered 0 to 8 by their place, so inserting a path
// renames those after it.
INSTANTIATE_TEST_SUITE_P(Assets, MissingAssetTest,
                         ::testing::Values(MissingAsset{"i18n/en.json"}, MissingAsset{"designer/layout.json"},
                                           MissingAsset{"designer/profile.json"},
                                           MissingAsset{"designer/ostrel_config.json"},
                                           MissingAsset{"designer/app_review_config.json"},
                                           MissingAsset{"designer/win_animations.json"},
                                           MissingAsset{"designer/effects.json"},
                                           MissingAsset{"designer/ui-theme.json"},
                                           MissingAsset{"designer/windows/AlertWindow.json"}));

TEST_F(AppTest, AMalformedEffectsFileQuitsNamingTheFileAndTheBadValue)
{
    const std::filesystem::path assets = folder / "assets";
    std::filesystem::copy(SPIDER_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
    // This is well-formed JSON, so reading it succeeds; the fault is that suitEffect has no
    // emitters.
    std::ofstream(assets / "designer" / "effects.json") << R"({"suitEffect":{"materials":[]}})";
    options.assetsFolder = assets;
    Launch();
    // The test does not rely on the frame in which the fault shows: it steps until the quit is
    // asked for, at most 600 times.
    for (int i = 0; i < 600 && !Host::FrameLoop::QuitRequestedByGame(); ++i)
        Step();
    ASSERT_TRUE(Host::FrameLoop::QuitRequestedByGame());
    const std::string reason = Host::FrameLoop::QuitReason();
    EXPECT_NE(reason.find("designer/effects.json"), std::string::npos) << reason;
    EXPECT_NE(reason.find("suitEffect.emitters: missing"), std::string::npos) << reason;
    // Scene 0 is the splash and scene 1 the game, so the launch never moved on.
    EXPECT_EQ(app->ActiveSceneIndex(), 0) << "no half-built game scene";
}

struct BrokenLayout
{
    const char* name;
    // Edits the parsed layout in place; a case about pictures leaves it as it is.
    std::function<void(nlohmann::json&)> breakIt;
    // Answers whether the art has a picture of this id; left empty in the cases that are not about
    // pictures.
    std::function<bool(std::string_view)> knownPicture;
    // A part of the quit reason, not necessarily all of it.
    const char* reason;
};

class BrokenLayoutTest : public AppTest, public ::testing::WithParamInterface<BrokenLayout>
{
};

// A layout that cannot be built stops the launch before any window exists, naming the file and the element.
TEST_P(BrokenLayoutTest, QuitsNamingTheFileAndTheElement)
{
    const std::filesystem::path assets = folder / "assets";
    std::filesystem::copy(SPIDER_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
    const std::filesystem::path file = assets / "designer" / "windows" / "AlertWindow.json";
    // The temporary stream is closed at the end of this statement, so the same file can be written
    // again below.
    nlohmann::json layout = nlohmann::json::parse(std::ifstream(file));
    GetParam().breakIt(layout);
    // This stream too is flushed and closed at once, before Launch starts the check that reads the
    // file.
    std::ofstream(file) << layout.dump();
    options.assetsFolder = assets;
    options.knownPicture = GetParam().knownPicture;
    Launch();

    Common::WorkerTasks::JoinAll();
    Host::HeadlessBackend::StepFrames(1);
    ASSERT_TRUE(Host::FrameLoop::QuitRequestedByGame());
    EXPECT_NE(Host::FrameLoop::QuitReason().find(GetParam().reason), std::string::npos) << Host::FrameLoop::QuitReason();
    EXPECT_EQ(Common::Communicator::Instance(), nullptr) << "nothing else starts";
}

// The child indices in the first case must lead to the Ok button that the expected path names, so
// reordering the children in the shipped layout means changing them. In the second case the window
// member has to equal the file's name without its extension. The third leaves the layout whole and
// rejects a single picture id that it uses.
INSTANTIATE_TEST_SUITE_P(
    Assets, BrokenLayoutTest,
    ::testing::Values(
        BrokenLayout{"UnknownKind",
                     [](nlohmann::json& j) { j["portrait"]["children"][0]["children"][3]["children"][1]["kind"] = "buton"; },
                     {}, "unusable assets: AlertWindow.json: portrait/Content/Panel/Buttons/Ok: unknown kind \"buton\""},
        BrokenLayout{"WrongWindowName", [](nlohmann::json& j) { j["window"] = "Alert"; }, {},
                     "AlertWindow.json: window: \"Alert\" is not \"AlertWindow\""},
        BrokenLayout{"UnknownPicture", [](nlohmann::json&) {},
                     [](std::string_view id) { return id != "ui/icon/info"; },
                     "AlertWindow.json: portrait/Content/Panel/Icon: unknown picture \"ui/icon/info\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppTest, RefusedSdkConfigurationLeavesTheServicesUnstarted)
{
    const std::filesystem::path assets = folder / "assets";
    std::filesystem::copy(SPIDER_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
    // Valid JSON of the wrong kind: an array where an object is needed.
    std::ofstream(assets / "designer" / "ostrel_config.json") << "[\"not an object\"]";
    options.assetsFolder = assets;
    Launch();

    // Nothing signals that a launch has come to rest, so the test gives it a fixed 120 frames and
    // then checks what has not happened. RunUntilReady would use up its whole budget and fail.
    Step(120);
    // The first stage counts as done even when the configuration is refused, so this flag does not
    // tell that the services run.
    EXPECT_TRUE(ServiceManager::Existing()->IsFirstStageDone());
    EXPECT_FALSE(ServiceManager::IsConfigLoaded());
    EXPECT_FALSE(ServiceManager::DidOstrelConsentProcessRun());
    EXPECT_FALSE(ServiceManager::Existing()->IsInited());
    EXPECT_EQ(app->ActiveSceneIndex(), 0) << "the splash never opens, so the game scene never loads";
}

TEST_F(AppTest, PrePromptAskedForWithoutItsWindowEmitsTheEventAtOnceAndConsentGoesOn)
{
    const std::filesystem::path assets = folder / "assets";
    std::filesystem::copy(SPIDER_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
    // Replaces the whole shipped configuration, leaving the pre-prompt switch as its only member.
    std::ofstream(assets / "designer" / "ostrel_config.json") << "{\"has_app_tracking_pre_prompt\": true}";
    options.assetsFolder = assets;
    Launch();
    // Getting ready proves that the launch did not wait for a window that is not there.
    ASSERT_TRUE(RunUntilReady());

    // The entire list is compared, so the event must have been emitted exactly once and no other
    // beside it.
    EXPECT_EQ(Common::OstrelSdk::Instance().EmittedEvents(),
              std::vector<std::string>{Common::OstrelSdk::AppTrackingPrePromptShownEvent});
    EXPECT_NE(LogText().find("has_app_tracking_pre_prompt is true but the att window is null!"), std::string::npos);
}

TEST_F(AppTest, GoingToTheBackgroundPreparesTheRemindersFromTheFixedDay)
{
    // Fixes the date only; the time of day still comes from the real clock.
    options.today = std::chrono::year(2024) / 3 / 5;
    // The value is JSON text, so this sets a boolean and not the word "true".
    options.settings = {{"SubscribeToDailyPushNotification", "true"}};
    Launch();
    ASSERT_TRUE(RunUntilReady());
    const Common::OstrelSdk& sdk = Common::OstrelSdk::Instance();
    EXPECT_TRUE(sdk.AreNotificationsInitialized());
    EXPECT_EQ(sdk.NotificationsTag(), "");
    // Subscribing to the reminders is a separate matter from push registration: the schedule is
    // written below although this is false.
    EXPECT_FALSE(sdk.AreNotificationsEnabled()) << "the player was never asked for push registration";

    app->OnApplicationPause(true);
    // Dropped so that the list is read from the file and not from memory.
    Host::SaveFiles::DropAll();
    const auto stored = Host::SaveFiles::Named(Common::NotificationsManager::ScheduleFileName)
                            .GetStringList(Common::NotificationsManager::ScheduleKey);
    ASSERT_TRUE(stored);
    // Whether today's comes first depends on the real time of day; the last one does not.
    EXPECT_EQ(stored->back(), "2024-03-15T17:30:00");
    // Up to 17:30 a run begins with 5 March, after that with 6 March.
    EXPECT_TRUE(stored->front() == "2024-03-05T17:30:00" || stored->front() == "2024-03-06T17:30:00");
}

} // namespace
} // namespace Tindra::Spider::Testing
