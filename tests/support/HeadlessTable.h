#pragma once
// HeadlessTable: the Spider table exactly as the game scene builds it (SpiderTable), without a window. A
// temporary data folder, the event hub with a trace, recording stand-ins for the statistics, the saved game
// and analytics, a scripted pointer and frame stepping. No hint finder and no win animation unless a test
// sets them in its engine scene.
//
//   HeadlessTable table;                     // everything made, nothing dealt
//   SpiderGameSettings::SetSuitCountMode(..) // settings before the table starts
//   table.Start();                           // UI ready: piles and cards made (a saved game restored)
//   table.Deal(DealType::Random); table.Settle();
//   table.Tap(*table.Column(3).TopCard()); table.Settle();
//
// One table per test; it owns the host's global state (frame loop, clock, camera, audio output, data
// folder) for its lifetime. Main thread only.
#include "events/Communicator.h"
#include "events/IHUDHandledEvents.h"
#include "settings/SpiderGameSettings.h"
#include "core/AudioPlayer.h"
#include "core/Card.h"
#include "core/Deck.h"
#include "core/EngineFlags.h"
#include "common/model/CardIndex.h"
#include "common/model/Shuffler.h"
#include "host/Audio.h"
#include "host/Camera.h"
#include "host/FrameLoop.h"
#include "host/Input.h"
#include "host/Routine.h"
#include "host/SaveFile.h"
#include "host/Scene.h"
#include "host/Screen.h"
#include "host/Tween.h"
#include "host/headless/HeadlessBackend.h"
#include "support/FreshTableHost.h"
#include "input/BackgroundBehaviour.h"
#include "input/CameraFit.h"
#include "input/CardCreator.h"
#include "input/DeckPositionManager.h"
#include "input/TableLayoutDesign.h"
#include "input/TouchInput.h"
#include "scoring/Timer.h"
#include "spider/SpiderCardEngine.h"
#include "spider/SpiderTable.h"

#include <unistd.h>

#include <any>
#include <atomic>
#include <cassert>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tindra::Spider::Testing {

using Common::Card;
using Common::CardEngineFlags;
using Common::DealType;
using Common::Deck;
using Common::DeckType;
using Common::GameState;

// The HUD end of the hub: keeps what the HUD was told.
class RecordingHud final : public Common::IHUDHandledEvents
{
  public:
    void HandleGameStateChanged(GameState state) override { states.push_back(state); }
    void HandleBackgroundClicked() override { ++backgroundClicks; }
    void HandleAppstoreClosed() override {}
    void HandleShowHintText(const std::vector<std::any>& parameters) override { hintTexts.push_back(parameters); }
    void HandleScoreValueChanged(int score) override { scores.push_back(score); }
    void HandleMovesCountChanged(int moves) override { movesCounts.push_back(moves); }
    void HandleTimerValueChanged(float seconds) override { timerValues.push_back(seconds); }
    void HandleTimeMovesChanged() override {}
    void HandleShowWinWindow(const std::vector<std::any>& parameters) override { winWindows.push_back(parameters); }
    void HandleClickOnDealerInIdle() override { ++dealerClicksInIdle; }
    void HandleLeftHanded() override {}
    void HandleStartPreviousGame() override { ++previousGamesStarted; }
    void HandleInterstitialOpened() override {}
    void HandleInterstitialClosed() override {}
    void HandleInterstitialFailed() override {}

    std::vector<GameState> states;
    std::vector<int> scores, movesCounts;
    std::vector<float> timerValues;
    std::vector<std::vector<std::any>> hintTexts, winWindows;
    int backgroundClicks = 0, dealerClicksInIdle = 0, previousGamesStarted = 0;
};

// Keeps the saved game in memory, one record per slot, and counts the writes.
class MemorySavedGameStore final : public ISavedGameStore
{
  public:
    void Write(const GameCardsState& state, bool forTest) override
    {
        (forTest ? test : game) = state;
        ++writes;
    }
    std::optional<GameCardsState> Read(bool fromTest) override { return fromTest ? test : game; }
    void Delete() override
    {
        game.reset();
        ++deletes;
    }

    std::optional<GameCardsState> game, test;
    int writes = 0, deletes = 0;
};

class RecordingStatistics final : public Common::IStatisticsRecorder
{
  public:
    void SetSuitMode(Common::SuitCountMode value) override { mode = value; }
    void UpdateWin(int score, float elapsed, int moves, int undos) override
    {
        wins.push_back({mode, score, elapsed, moves, undos});
    }
    void UpdateLose() override { losses.push_back(mode); }

    struct Win
    {
        Common::SuitCountMode mode;
        int score;
        float elapsed;
        int moves;
        int undos;
    };
    Common::SuitCountMode mode = Common::SuitCountMode::OneSuit;
    std::vector<Win> wins;
    std::vector<Common::SuitCountMode> losses;
};

class RecordingAnalytics final : public IGameAnalytics
{
  public:
    void LogEvent(const std::string&, const std::string& name, const std::map<std::string, std::string>& parameters,
                  std::optional<float> valueToSum) override
    {
        events.push_back({name, parameters, valueToSum});
    }
    void LogLevelAchieved(int level) override { levels.push_back(level); }

    struct Event
    {
        std::string name;
        std::map<std::string, std::string> parameters;
        std::optional<float> valueToSum;
    };
    std::vector<Event> events;
    std::vector<int> levels;
};

class HeadlessTable
{
  public:
    static constexpr float Frame = Host::HeadlessBackend::FrameSeconds;

    struct Options
    {
        bool animationDisabled = false; // the engine-wide switch, also stored as the setting
        uint64_t seed = 12345;          // the shuffler's seed
        int screenWidth = 1080, screenHeight = 1920;
    };

    HeadlessTable() : HeadlessTable(Options{}) {}
    explicit HeadlessTable(Options options)
        : _host("headless-table", {&backend, options.screenWidth, options.screenHeight}), audio(_host.audio),
          _options(options)
    {
        Common::Shuffler::SetSeed(options.seed);
        // Stored before the hub exists, so that no receiver is asked to follow it yet.
        SpiderGameSettings::SetIsAnimationDisabled(options.animationDisabled);

        // Read once per process, as the game does once per launch; a test may change its own copy.
        static const std::optional<Common::TableLayoutDesign> loaded =
            Common::LoadTableLayoutDesign(Common::DefaultTableLayoutFile());
        assert(loaded && "the designer layout must load: assets/designer/layout.json");
        design = *loaded;

        Common::Communicator::SetInstance(&hub);
        hub.SetTraceRecorder([this](Common::Communicator::TraceEntry entry) { trace.Add(std::move(entry)); });

        SpiderTable::Links links;
        links.statistics = &statistics;
        links.savedGame = &savedGame;
        links.analytics = &analytics;
        links.hints = false;
        table = std::make_unique<SpiderTable>(SpiderTable::Design{design, {}, std::nullopt}, hub, std::move(links));
        touchInput = &table->Touch();
        timer = &table->GameTimer();
        camera = &table->Camera();
        placer = &table->Placer();
        creator = &table->Cards();
        background = &table->Background();
    }

    ~HeadlessTable()
    {
        engine = nullptr;
        table.reset();
        if (Common::Communicator::Instance() == &hub)
            Common::Communicator::SetInstance(nullptr);
    }

    HeadlessTable(const HeadlessTable&) = delete;
    HeadlessTable& operator=(const HeadlessTable&) = delete;

    static void ResetFlags() { Tindra::Testing::FreshTableHost::ResetFlags(); }

    // The engine's scene from the designer layout; tests may change it before Start().
    SpiderCardEngine::Scene MakeScene() { return table->MakeEngineScene(); }

    // Makes the engine (unless a test made it from its own scene), lets the camera fit, and raises UI ready.
    void Start() { Start(MakeScene()); }
    void Start(SpiderCardEngine::Scene scene)
    {
        table->StartEngine(std::move(scene));
        engine = &table->Engine();
        hub.Init(&hud);
        Step(1);
        hub.UIReady();
        Settle();
    }

    // --- frames ---
    static void Step(int frames = 1) { Host::HeadlessBackend::StepFrames(frames); }
    static void Seconds(float seconds) { Host::HeadlessBackend::StepSeconds(seconds); }

    // Whether the table is at rest: no engine routine, no pending move work, no card animation, no tween
    // and no routine anywhere waiting to run.
    bool AtRest() const
    {
        return !engine->IsBusy() && !engine->HasPendingMoveWork() && !CardEngineFlags::IsCardAnimated &&
               !Card::IsDragNow && backend.PendingEvents() == 0 && Host::Tweens::ActiveTweenCount() == 0 &&
               Host::RoutineScheduler::RunningCount() == 0;
    }
    // Runs frames until the table is at rest, at most `maxSeconds` of game time; false when it never was.
    bool Settle(float maxSeconds = 120.f)
    {
        for (int frame = 0; frame < int(maxSeconds / Frame); ++frame) {
            if (AtRest())
                return true;
            Step(1);
        }
        return AtRest();
    }

    // --- the hub, as the HUD and windows raise it ---
    void Deal(DealType dealType) { hub.Play(dealType); }
    void Undo() { hub.Undo(); }
    void Redo() { hub.Redo(); }

    // --- the pointer (world units) ---
    // Where a press lands on the card and not on the one lying over it: the middle of its visible strip.
    static Host::Vec3 GrabPoint(const Card& card)
    {
        const Host::Vec3 center = card.GetNode().Position();
        const Deck* deck = card.Deck();
        const int index = card.IndexInDeck();
        if (!deck || index < 0 || index + 1 >= deck->CardsCount())
            return center;
        const float halfHeight = card.Size().y * 0.5f;
        const float gap = center.y - deck->GetCardAtIndex(index + 1)->GetNode().Position().y;
        return center + Host::Vec3{0, halfHeight - gap * 0.5f, 0};
    }
    // Press and release on the card; false when the press would reach another object.
    bool Tap(const Card& card)
    {
        const Host::Vec3 at = GrabPoint(card);
        if (TopmostReceiver(at) != &card)
            return false;
        backend.Press(at.XY());
        backend.Release(at.XY());
        Step(3);
        return true;
    }
    bool TapPile(const Deck& deck)
    {
        const Host::Vec3 at = deck.Position();
        if (TopmostReceiver(at) != &deck)
            return false;
        backend.Press(at.XY());
        backend.Release(at.XY());
        Step(3);
        return true;
    }
    // The topmost stock card, where a player taps to deal a row; false when the stock is empty.
    bool TapStock()
    {
        for (Deck* pile : engine->ExtraDeals())
            if (Card* top = pile->TopCard())
                return Tap(*top);
        return false;
    }
    // Presses on the card, moves in `steps` steps until the card lies on the target's drop point (its top
    // card, or the pile itself when empty), and releases there.
    bool Drag(const Card& card, const Deck& target, int steps = 8)
    {
        const Host::Vec3 grab = GrabPoint(card);
        if (TopmostReceiver(grab) != &card)
            return false;
        const Host::Vec3 offset = grab - card.GetNode().Position();
        const Host::Vec3 drop =
            (target.HasCards() ? target.TopCard()->GetNode().Position() : target.Position()) + offset;
        backend.Press(grab.XY());
        for (int i = 1; i <= steps; ++i)
            backend.Move(Host::Vec3::Lerp(grab, drop, float(i) / float(steps)).XY());
        backend.Release(drop.XY());
        Step(steps + 3);
        return true;
    }
    static const Host::ITouchInput* TopmostReceiver(Host::Vec3 at)
    {
        const Host::BoxCollider* collider = Host::Scene::QueryTopmost(at.XY());
        return collider ? collider->Receiver() : nullptr;
    }

    // --- queries ---
    Deck& Column(int index) const { return *engine->TableauCells()[size_t(index)]; }
    Deck& Cell(int index) const { return *engine->FoundationCells()[size_t(index)]; }
    Deck& Stock(int index) const { return *engine->ExtraDeals()[size_t(index)]; }
    Deck& Dealer() const { return engine->Dealer(); }
    Card& CardById(int id) const { return *creator->AllCards()[size_t(id)]; }
    int Score() const { return engine->ScoreSystem().Score(); }
    int Moves() const { return engine->MovesCount().Moves(); }
    int CountSound(const std::string& name) const
    {
        int count = 0;
        for (const Host::PlayedClip& clip : audio->Played)
            count += clip.clip == name;
        return count;
    }
    int CountTrace(const std::string& opPrefix) const
    {
        int count = 0;
        for (const std::string& line : trace.Lines())
            count += line.rfind(opPrefix, 0) == 0;
        return count;
    }

    // The hub's operations as lines ("op arg arg"), rendered only when read: a long game raises thousands.
    class TraceLog
    {
      public:
        void Add(Common::Communicator::TraceEntry entry) { _entries.push_back(std::move(entry)); }
        void clear() { _entries.clear(); }
        std::vector<std::string> Lines() const
        {
            std::vector<std::string> lines;
            lines.reserve(_entries.size());
            for (const Common::Communicator::TraceEntry& entry : _entries) {
                std::string line = entry.Op();
                for (const std::string& arg : entry.Args())
                    line += " " + arg;
                lines.push_back(std::move(line));
            }
            return lines;
        }

      private:
        std::vector<Common::Communicator::TraceEntry> _entries;
    };

    Host::HeadlessBackend backend;

  private:
    Tindra::Testing::FreshTableHost _host; // made before, and gone after, everything below

  public:
    Common::TableLayoutDesign design;
    std::shared_ptr<Host::RecordingAudioOutput> audio;
    Common::Communicator hub;
    RecordingHud hud;
    MemorySavedGameStore savedGame;
    RecordingStatistics statistics;
    RecordingAnalytics analytics;
    TraceLog trace;
    std::unique_ptr<SpiderTable> table;
    // The table's parts, owned by `table`; engine is set by Start().
    Common::TouchInput* touchInput = nullptr;
    Common::Timer* timer = nullptr;
    Common::CameraFit* camera = nullptr;
    Common::DeckPositionManager* placer = nullptr;
    Common::CardCreator* creator = nullptr;
    Common::BackgroundBehaviour* background = nullptr;
    SpiderCardEngine* engine = nullptr;

  private:
    Options _options;
};

} // namespace Tindra::Spider::Testing
