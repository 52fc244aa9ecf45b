/*
 * Builds a complete engine scene out of fakes that a test can read and set directly, and drives it
 * by stepping frames by hand. MakeEngine hands the fixture's fakes and hub to the engine as raw
 * pointers, except the score and move counters, whose ownership goes with the scene. A test calls
 * an engine handler, the engine calls the fakes or the overrides of TestEngine, and many of these
 * note the call in public fields. Routines and tweens advance as frames are stepped, so the
 * outcome of a deal, a flight or a win is read after Settle. The engine must be destroyed before
 * the host.
 */
#pragma once
// The card engine base on a headless table of its own: a small rules engine (TestEngine) whose virtuals
// record what the base asks of them, and stand-ins for the components of the layers above the core
// (camera fitter, pile placer, card factory, clock and counters). The hub is real, with a trace of every
// operation it delivers.
#include "events/Communicator.h"
#include "core/BackView.h"
#include "core/Card.h"
#include "core/CardEngine.h"
#include "core/CardFace.h"
#include "core/CardSprites.h"
#include "core/CardView.h"
#include "core/Deck.h"
#include "core/Move.h"
#include "common/model/CardIndex.h"
#include "host/Audio.h"
#include "host/FrameLoop.h"
#include "host/SaveFile.h"
#include "host/Screen.h"
#include "host/headless/HeadlessBackend.h"
#include "support/FreshTableHost.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tindra::Common::Testing {

class FakeCameraFit final : public ICameraFit
{
  public:
    Host::Vec2 SizeInUnits() const override { return size; }
    bool IsLandscape() const override { return landscape; }
    void Init() override { ++inits; }

    // The height of 10 puts the upper edge at y = 5 and the lower at −5, the figures behind the
    // expected positions in the orientation test.
    Host::Vec2 size{6.f, 10.f};
    bool landscape = false;
    int inits = 0;
};

// Piles of a kind stand in a row 2 units apart, one unit below the vertical offset; mirroring negates x.
class FakePlacer final : public IDeckPositionManager
{
  public:
    void SetDecksPositions(DeckType type, const std::vector<Deck*>& decks, float yOffset, bool, bool needMirrorX,
                           bool) override
    {
        for (size_t i = 0; i < decks.size(); ++i)
            decks[i]->GetNode().SetPosition(Place(type, int(i), yOffset, needMirrorX));
        // One entry for each call, not for each pile: a full placing of foundations and tableau
        // leaves two entries, however many piles there are.
        placed.push_back(type);
    }
    void SetSingleDeckPosition(DeckType type, Deck& deck, float yOffset, bool, bool needMirrorX) override
    {
        deck.GetNode().SetPosition(Place(type, 0, yOffset, needMirrorX));
        placed.push_back(type);
    }
    Host::Vec3 GetPosition(DeckType type, float yOffset, bool, bool needMirrorX) const override
    {
        return Place(type, 0, yOffset, needMirrorX);
    }
    Host::Vec2 GetOffset(DeckType, bool, bool needMirrorX) const override { return {needMirrorX ? -2.f : 2.f, 0}; }

    // A pure function of its arguments, so a test can work out positions by hand. Tableau pile 3
    // at offset 3.8 stands at x = −4 + 2 × 3 = 2 and y = 3.8 − 2 = 1.8; mirrored, x becomes −2.
    static Host::Vec3 Place(DeckType type, int index, float yOffset, bool mirror)
    {
        // The tableau row lies two units below the offset, one unit under the row that all other
        // kinds share.
        const float rowY = type == DeckType::Tableau ? -2.f : -1.f;
        const float x = -4.f + 2.f * float(index);
        return {mirror ? -x : x, yOffset + rowY, 0};
    }

    std::vector<DeckType> placed;
};

// Running does not advance the time: elapsed changes only through SetElapsedTime, Reset or a
// test's own write, so a time set by a test is still exact when the win is recorded.
class FakeTimer final : public ITimer
{
  public:
    bool IsRunning() const override { return running; }
    float ElapsedTime() const override { return elapsed; }
    void SetElapsedTime(float seconds) override { elapsed = seconds; }
    void Run() override { running = true; }
    void Stop() override { running = false; }
    void Reset() override { elapsed = 0; }

    bool running = false;
    // Neither Reset nor a real time gives −1, so this value means that the clock has not been set
    // yet.
    float elapsed = -1;
};

class FakeScore final : public IScoreSystem
{
  public:
    int Score() const override { return score; }
    // The floor at 0 holds for AddScore and Penalty too, since both come through here: a penalty
    // of 80 on a score of 50 leaves 0. A test that writes the field directly bypasses it.
    void SetScore(int value) override { score = std::max(0, value); }
    void AddScore(int value) override { SetScore(score + value); }
    void Penalty(int value) override { SetScore(score - value); }
    void Reset() override { score = 0; }
    int score = -1;
};

class FakeMoves final : public IMovesCount
{
  public:
    int Moves() const override { return moves; }
    void SetMoves(int value) override { moves = value; }
    void Reset() override { moves = 0; }
    int moves = -1;
};

// Dresses cards like the card creator does (face, overlay, back), so that flips and dimming work.
inline std::unique_ptr<Card> MakeDressedCard(CardSuit suit, CardRank rank, int id)
{
    auto card = std::make_unique<Card>(CardTemplate{}, suit, rank, id);
    auto face = std::make_unique<CardFace>();
    face->AddView(std::make_unique<FaceView>(CardViewTemplate{{0, 0, 0}, {0.9f, 1.3f}, 0}));
    face->AddOverlay({1.0f, 1.4f});
    // Setup comes before SetFace, because the local pointer is empty once the face has been moved
    // into the card.
    face->Setup(suit, rank, CardSprites::ForStyle("0"), card->SortingOrder() + 2);
    card->SetFace(std::move(face));
    auto back = std::make_unique<BackView>(Host::Vec2{1.0f, 1.4f});
    back->Setup("back/0");
    card->SetBackView(std::move(back));
    return card;
}

// Owns the cards of the table. The engine and the tests work with raw pointers from all, which
// stay valid until the next CreateCards or the end of the fixture.
class FakeCardCreator final : public ICardCreator
{
  public:
    void CreateCards(ICardBehaviour& engine, Deck& deck, const std::vector<int32_t>& order, SuitCountMode mode) override
    {
        // Holds pile layouts off while the cards join the pile one by one; lowered again after the
        // last card.
        Deck::UpdatesDisabled = true;
        // Destroys the cards of an earlier creation, so pointers to them must not be used after
        // this.
        owned.clear();
        all.clear();
        startDeck = &deck;
        for (size_t k = 0; k < order.size(); ++k) {
            const int32_t index = ChangeIndexWithSuitCount(mode, order[k]);
            // The id is the position k in the order, not the card index, so equal cards of the two
            // packs stay distinct: with TwoPacks, index 0 comes up as ids 0 and 52. GetCard relies
            // on the id being the position in all.
            auto card = MakeDressedCard(SuitOfIndex(index), RankOfIndex(index), int(k));
            card->SetCardBehaviour(&engine);
            card->SetSide(true);
            card->SetDeckWithoutUpdate(&deck);
            // Taken before the move on the next line, which leaves the local pointer null.
            all.push_back(card.get());
            owned.push_back(std::move(card));
        }
        Deck::UpdatesDisabled = false;
        ++creations;
    }
    Card* GetCard(const CardModel& model) const override
    {
        // An id below 0 or past the last card gives null instead of reading outside the list.
        return model.Id() >= 0 && model.Id() < int(all.size()) ? all[size_t(model.Id())] : nullptr;
    }
    void CardToStartDeck() override
    {
        // Before the first CreateCards the list is empty, so the null startDeck is not used.
        for (Card* card : all)
            card->SetDeckWithUpdate(startDeck);
    }
    void HandleChangeCardFace() override { ++faceChanges; }
    void HandleChangeCardBack() override { ++backChanges; }
    bool IsCardMove() const override
    {
        // False for an empty list, so Settle also works before cards exist.
        return std::any_of(all.begin(), all.end(), [](const Card* card) { return card->IsMoving(); });
    }
    const std::vector<Card*>& AllCards() const override { return all; }

    std::vector<std::unique_ptr<Card>> owned;
    std::vector<Card*> all;
    Deck* startDeck = nullptr;
    int creations = 0, faceChanges = 0, backChanges = 0;
};

// Takes the hub's HUD deliveries so that the hub has every receiver it expects; records nothing (the trace
// does).
class QuietHud final : public IHUDHandledEvents
{
  public:
    void HandleGameStateChanged(GameState) override {}
    void HandleBackgroundClicked() override {}
    void HandleAppstoreClosed() override {}
    void HandleShowHintText(const std::vector<std::any>&) override {}
    void HandleScoreValueChanged(int) override {}
    void HandleMovesCountChanged(int) override {}
    void HandleTimerValueChanged(float) override {}
    void HandleTimeMovesChanged() override {}
    void HandleShowWinWindow(const std::vector<std::any>&) override {}
    void HandleClickOnDealerInIdle() override {}
    void HandleLeftHanded() override {}
    void HandleStartPreviousGame() override {}
    void HandleInterstitialOpened() override {}
    void HandleInterstitialClosed() override {}
    void HandleInterstitialFailed() override {}
};

class FakeStatistics final : public IStatisticsRecorder
{
  public:
    void SetSuitMode(SuitCountMode value) override { mode = value; }
    void UpdateWin(int score, float elapsed, int moves, int undos) override
    {
        // The record is stamped with the mode held at this moment, so SetSuitMode has to come
        // before UpdateWin.
        wins.push_back({mode, score, elapsed, moves, undos});
    }
    void UpdateLose() override { ++losses; }

    struct WinRecord
    {
        SuitCountMode mode;
        int score;
        float elapsed;
        int moves;
        int undos;
    };
    // Differs from the TwoSuit of TestEngine, so a win recorded as TwoSuit proves that the engine
    // passed its mode on.
    SuitCountMode mode = SuitCountMode::OneSuit;
    std::vector<WinRecord> wins;
    int losses = 0;
};

class FakeRating final : public IRatingPrompt
{
  public:
    void ReportRatingEvent() override { ++ratingEvents; }
    // Kept as a string of its own, so the caller's pointer need not outlive the call.
    void ReportCoreAction(const char* action) override { actions.push_back(action); }
    int ratingEvents = 0;
    std::vector<std::string> actions;
};

// A rules engine just deep enough to exercise the base: its deal puts one card face up on each column,
// its piles resolve by model, and a drop on any column is a legal move.
class TestEngine final : public CardEngine
{
  public:
    using CardEngine::CardEngine;
    // Records a win still pending at destruction. It is called here and not left to the base
    // destructor, because by then virtual calls such as GameSuitCountMode no longer reach the
    // overrides of this class.
    ~TestEngine() override { TrySaveStatistics(); }

    Deck* GetDeck(const DeckModel& model) override
    {
        // An index outside the list gives null, as does a pile kind the switch does not name: with
        // 4 columns, index 4 finds nothing.
        const auto at = [&](const std::vector<Deck*>& list) {
            return model.Index() >= 0 && model.Index() < int(list.size()) ? list[size_t(model.Index())] : nullptr;
        };
        switch (model.Type()) {
        case DeckType::Dealer:
            return &Dealer();
        case DeckType::Tableau:
            return at(TableauCells());
        case DeckType::Foundation:
            return at(FoundationCells());
        default:
            return nullptr;
        }
    }
    void CancelHints() override { ++cancelHints; }
    void ShowHint() override { ++showHints; }
    using CardEngine::WinAnimationManager;

    std::vector<DealType> dealRoutines;
    std::vector<DealType> beforeDeals;
    std::vector<std::shared_ptr<Move>> undone;
    std::vector<std::shared_ptr<Move>> redone;
    // The id of the dropped card with the pile it was dropped on, in the order of the drops.
    std::vector<std::pair<int, Deck*>> drops;
    int cancelHints = 0, showHints = 0, winCompletions = 0;

  protected:
    void DoBeforeDeal(DealType dealType, const DailyDealPtr&) override { beforeDeals.push_back(dealType); }
    // The parameters are taken by value because a coroutine outlives the call that started it;
    // references could dangle after the first wait.
    Host::Routine DoDealRoutine(DealType dealType, DailyDealPtr, WinningDataPtr) override
    {
        dealRoutines.push_back(dealType);
        for (Deck* column : TableauCells()) {
            // Draw and TopCard below need a card, so a dealer that runs out ends the deal early.
            if (!Dealer().HasCards())
                break;
            Dealer().Draw(*column, 1);
            column->TopCard()->Rotate(false);
            column->TopCard()->SetIsDragable(true);
            // Spreads the deal over time, 4 × 0.03 = 0.12 s for four columns, so a test can catch
            // the engine in the Dealing state.
            co_await Host::WaitSeconds(0.03f);
        }
    }
    bool DoCardDrag(Card& card, Deck& target) override
    {
        // Reached only for a drop on another pile; CardDrag turns down the card's own pile and
        // null before it asks here.
        drops.push_back({card.CardId(), &target});
        return true;
    }
    void DoUndo(const std::shared_ptr<Move>& move) override { undone.push_back(move); }
    void DoRedo(const std::shared_ptr<Move>& move) override { redone.push_back(move); }
    void DoWinAnimationComplete() override { ++winCompletions; }
    Host::Routine WinRoutine() override
    {
        // Set before the first wait, so the state has already changed when Win returns.
        SetState(GameState::PlayWinAnimation);
        co_await Host::WaitSeconds(0.5f);
        // The routine does not wait for the animation. The callback takes the win on to the Win
        // state, DoWinAnimationComplete and the statistics.
        WinAnimationManager().PlayAnimation(WinAnimationType::Figures, FoundationCells(), Dealer(),
                                            [this] { HandleWinAnimationComplete(); });
    }
    SuitCountMode GameSuitCountMode() const override { return SuitCountMode::TwoSuit; }
};

// Each card index twice: two packs in order, Ace of Hearts first.
inline std::vector<int32_t> TwoPacks()
{
    std::vector<int32_t> order;
    for (int pack = 0; pack < 2; ++pack)
        for (int32_t index = 0; index < CardIndexCount; ++index)
            order.push_back(index);
    return order;
}

class EngineTableTest : public ::testing::Test
{
  protected:
    static constexpr float Frame = Host::HeadlessBackend::FrameSeconds;

    void SetUp() override
    {
        // The host comes first, since the engine built below makes its nodes and routines on it.
        _host.emplace("card-engine");
        audio = _host->audio;
        // Installed before Init and MakeEngine, so deliveries made during setup are traced as
        // well. A line is the operation and its arguments joined by single spaces, the form
        // CountTrace expects.
        hub.SetTraceObserver([this](const std::string& op, const std::vector<std::string>& args) {
            std::string line = op;
            for (const std::string& arg : args)
                line += " " + arg;
            trace.push_back(line);
        });
        hub.Init(&hud);
        MakeEngine();
    }

    void TearDown() override
    {
        // Explicit because members are destroyed in reverse order of declaration: _host, the last
        // one, would otherwise go before the engine that still uses it.
        engine.reset();
        _host.reset();
    }

    static void ResetFlags() { Tindra::Testing::FreshTableHost::ResetFlags(); }

    // SetUp calls this with the defaults; a test may call it again for another table size. The new
    // engine then replaces the old one, and score and moves point to the counters of the new one.
    void MakeEngine(int columns = 4, int cells = 3)
    {
        CardEngine::Scene scene;
        scene.cameraFit = &camera;
        scene.previousDealCardsOrder = TwoPacks();
        scene.cardCreator = &creator;
        scene.deckPositionManager = &placer;
        scene.timer = &timer;
        scene.tableauCellsCount = columns;
        scene.foundationCellsCount = cells;
        scene.columnTemplate = [] { return std::make_unique<Deck>(); };
        scene.cellTemplate = [] { return std::make_unique<Deck>(); };
        auto score = std::make_unique<FakeScore>();
        auto moves = std::make_unique<FakeMoves>();
        // Kept before ownership moves to the scene. The two raw pointers are good only while the
        // engine lives, so a test must not read them after engine.reset().
        this->score = score.get();
        this->moves = moves.get();
        scene.scoreSystem = std::move(score);
        scene.movesCount = std::move(moves);
        scene.hub = &hub;
        scene.statistics = &statistics;
        scene.ratingPrompt = &rating;
        // Reads the member at each call, so a test can switch the services off and on after the
        // engine is built.
        scene.servicesAlive = [this] { return servicesAlive; };
        engine = std::make_unique<TestEngine>(std::move(scene));
    }

    static void Frames(int count) { Host::HeadlessBackend::StepFrames(count); }
    static void Seconds(float seconds) { Host::HeadlessBackend::StepSeconds(seconds); }

    // Steps frames until no engine routine runs and no card moves (at most a minute of game time).
    void Settle()
    {
        // The condition is checked before a step, so a still table costs no frame. Reaching the
        // limit is not reported as a failure; the test's own checks have to notice that something
        // is still moving.
        for (int i = 0; i < 3600 && (engine->IsBusy() || CardEngineFlags::IsCardAnimated || creator.IsCardMove() ||
                                     Host::Tweens::ActiveTweenCount() > 0);
             ++i)
            Frames(1);
    }

    void ReadyAndDeal(DealType dealType = DealType::Random)
    {
        engine->HandleUIReady();
        engine->Deal(dealType);
        Settle();
    }

    int CountSound(const std::string& name) const
    {
        // Counts over all clips since the host was made, so a test that has already played the
        // clip must compare with an earlier count.
        return int(std::count_if(audio->Played.begin(), audio->Played.end(),
                                 [&](const Host::PlayedClip& clip) { return clip.clip == name; }));
    }
    int CountTrace(const std::string& line) const { return int(std::count(trace.begin(), trace.end(), line)); }

    // Declared before the hub, which holds its address, so it is destroyed after it.
    QuietHud hud;
    Communicator hub;
    FakeCameraFit camera;
    FakePlacer placer;
    FakeTimer timer;
    FakeCardCreator creator;
    FakeStatistics statistics;
    FakeRating rating;
    FakeScore* score = nullptr;
    FakeMoves* moves = nullptr;
    bool servicesAlive = true;
    std::unique_ptr<TestEngine> engine;
    std::shared_ptr<Host::RecordingAudioOutput> audio;
    std::vector<std::string> trace;
    std::optional<Tindra::Testing::FreshTableHost> _host;
};

} // namespace Tindra::Common::Testing
