/*
 * Checks the event hub that carries operations between the game engine, the HUD, the touch input
 * and the background. Recording receivers write every call into one shared journal, so a
 * comparison of journals covers the receivers, their arguments and their order together. Further
 * tests cover what the hub does when a receiver is absent, replaced or destroyed, how operations
 * raised inside a handler nest, and how operations are turned into trace text. The receiver
 * registry and the hub instance are static, so tests that touch them have to leave them empty.
 */
#include "support/RecordingReceivers.h"

#include "host/Log.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tindra::Common;
using Tindra::Testing::Journal;
using Tindra::Testing::RecordingBackground;
using Tindra::Testing::RecordingEngine;
using Tindra::Testing::RecordingHud;
using Tindra::Testing::RecordingTouchInput;
using Tindra::Testing::WiredHub;

namespace {

struct DeliveryCase
{
    const char* name;
    std::function<void(Communicator&)> raise;
    // The complete journal, compared for equality: an extra call fails the case just as a missing
    // one does.
    Journal expected;
};

using namespace std::chrono_literals;
// The journal shows just the day, 5, while the trace test further down spells out the rest: cup
// progress 3, 28 days in the month and suit count mode 2.
const Tindra::Klondike::DailyDeal TheDailyDeal{2024y / std::chrono::March / 5d, 3, 28, {2, {}}};

// One row for each operation. Where a row expects two entries their order matters: the engine
// hears first, then the HUD, the touch input or the background.
const DeliveryCase DeliveryCases[] = {
    {"TouchDown", [](Communicator& h) { h.TouchDown(); }, {"engine.HandleTouchDown"}},
    {"ChangeOrientation",
     [](Communicator& h) { h.ChangeOrientation(true); },
     {"engine.HandleChangeOrientation(true)", "background.HandleChangeOrientation"}},
    {"Hint", [](Communicator& h) { h.Hint(); }, {"engine.HandleHint"}},
    {"TrySaveStatistics", [](Communicator& h) { h.TrySaveStatistics(); }, {"engine.TrySaveStatistics"}},
    {"Undo", [](Communicator& h) { h.Undo(); }, {"engine.HandleUndo"}},
    {"CardHighlight", [](Communicator& h) { h.CardHighlight(); }, {"engine.HandleCardHighlight"}},
    {"Pause", [](Communicator& h) { h.Pause(true); }, {"engine.HandlePause(true)", "touch.HandlePause(true)"}},
    {"Unpause", [](Communicator& h) { h.Pause(false); }, {"engine.HandlePause(false)", "touch.HandlePause(false)"}},
    {"Play", [](Communicator& h) { h.Play(DealType::Restart); }, {"engine.HandlePlay(Restart)"}},
    {"PlayDailyDeal", [](Communicator& h) { h.PlayDailyDeal(TheDailyDeal); }, {"engine.HandlePlayDailyDeal(5)"}},
    {"RefreshDailyDeal", [](Communicator& h) { h.RefreshDailyDeal(); }, {"engine.HandleRefreshDailyDeal"}},
    {"Redo", [](Communicator& h) { h.Redo(); }, {"engine.HandleRedo"}},
    {"CheatWin", [](Communicator& h) { h.CheatWin(); }, {"engine.CheatWin"}},
    {"UIReady", [](Communicator& h) { h.UIReady(); }, {"engine.HandleUIReady"}},
    {"ChangeScores",
     [](Communicator& h) { h.ChangeScores(120); },
     {"engine.HandleChangeScores(120)", "hud.HandleScoreValueChanged(120)"}},
    {"TimerUpdated",
     [](Communicator& h) { h.TimerUpdated(65.5f); },
     {"engine.HandleTimerUpdated(65.500)", "hud.HandleTimerValueChanged(65.500)"}},
    {"SetAnimation", [](Communicator& h) { h.SetAnimation(); }, {"engine.HandleSetAnimation"}},
    {"LeftHanded", [](Communicator& h) { h.LeftHanded(); }, {"engine.HandleLeftHanded", "hud.HandleLeftHanded"}},
    {"TouchTimePassed", [](Communicator& h) { h.TouchTimePassed(); }, {"engine.HandleTouchTimePassed"}},
    {"ChangeGameState",
     [](Communicator& h) { h.ChangeGameState(GameState::Playing); },
     {"hud.HandleGameStateChanged(Playing)"}},
    {"ChangeBackgroundType",
     [](Communicator& h) { h.ChangeBackgroundType(); },
     {"background.HandleChangeBackgroundType"}},
    {"BackgroundClicked", [](Communicator& h) { h.BackgroundClicked(); }, {"hud.HandleBackgroundClicked"}},
    {"AppstoreClosed", [](Communicator& h) { h.AppstoreClosed(); }, {"hud.HandleAppstoreClosed"}},
    {"MovesCountChanged", [](Communicator& h) { h.MovesCountChanged(42); }, {"hud.HandleMovesCountChanged(42)"}},
    {"StartCheckTouchTime",
     [](Communicator& h) { h.StartCheckTouchTime(15.0f); },
     {"touch.HandleStartCheckTouchTime(15.000)"}},
    {"StopCheckTouchTime", [](Communicator& h) { h.StopCheckTouchTime(); }, {"touch.HandleStopCheckTouchTime"}},
    {"ChangeTimeMoves", [](Communicator& h) { h.ChangeTimeMoves(); }, {"hud.HandleTimeMovesChanged"}},
    {"StartPreviousGame", [](Communicator& h) { h.StartPreviousGame(); }, {"hud.HandleStartPreviousGame"}},
    {"ChangeCardFace", [](Communicator& h) { h.ChangeCardFace(); }, {"engine.HandleChangeCardFace"}},
    {"ChangeCardBack", [](Communicator& h) { h.ChangeCardBack(); }, {"engine.HandleChangeCardBack"}},
    {"ChangeBannerSize", [](Communicator& h) { h.ChangeBannerSize(0.08f); }, {"engine.HandleChangeBannerSize(0.080)"}},
    {"ShowHintText",
     [](Communicator& h) {
         // The journal records how many values arrived, not what they were: two here, hence "(2)".
         h.ShowHintText({std::string("HINT_MOVE_TEXT"), 3});
     },
     {"hud.HandleShowHintText(2)"}},
    {"ShowWinWindow",
     [](Communicator& h) {
         // Seven values, two of them empty, and the empty ones count as well. Their contents are
         // checked in the next test.
         h.ShowWinWindow({1200, 400.5f, 200, SuitCountMode::TwoSuit, DealType::Random, std::any(), std::any()});
     },
     {"hud.HandleShowWinWindow(7)"}},
    {"CloseWinWindow", [](Communicator& h) { h.CloseWinWindow(); }, {"engine.HandleCloseWinWindow"}},
    {"ClickOnDealerInIdle", [](Communicator& h) { h.ClickOnDealerInIdle(); }, {"hud.HandleClickOnDealerInIdle"}},
    {"HandleInterstitialOpened",
     [](Communicator& h) { h.HandleInterstitialOpened(); },
     {"hud.HandleInterstitialOpened"}},
    {"HandleInterstitialClosed",
     [](Communicator& h) { h.HandleInterstitialClosed(); },
     {"hud.HandleInterstitialClosed"}},
    {"HandleInterstitialFailed",
     [](Communicator& h) { h.HandleInterstitialFailed(); },
     {"hud.HandleInterstitialFailed"}},
    {"GetDealType", [](Communicator& h) { h.GetDealType(); }, {"engine.GetDealType"}},
};

} // namespace

// Each operation reaches exactly its receivers, in order; a crossed wire (a face change re-skinning backs,
// the HUD told before the engine) shows up as a different journal.
TEST(EventHub, DeliversEachOperationToItsReceiversInOrder)
{
    for (const DeliveryCase& c : DeliveryCases) {
        SCOPED_TRACE(c.name);
        // A fresh hub and journal for each row, so nothing carries over from one operation to the
        // next.
        WiredHub wired;
        c.raise(wired.hub);
        EXPECT_EQ(wired.log, c.expected);
    }
}

TEST(EventHub, PassesArgumentsAndAnswersThroughUnchanged)
{
    WiredHub wired;
    // Chosen because a hub without an engine answers Random: getting DailyDeal back proves that
    // the answer came from the engine.
    wired.engine.dealType = DealType::DailyDeal;
    EXPECT_EQ(wired.hub.GetDealType(), DealType::DailyDeal);

    wired.hub.ShowWinWindow({1200, 400.5f, 200, SuitCountMode::TwoSuit, DealType::Random, std::any(), std::any()});
    const auto& p = wired.hud.lastParameters;
    // Must stop the test on failure, since the lines below index into the list.
    ASSERT_EQ(p.size(), 7u);
    // any_cast needs the exact stored type and throws otherwise, so these lines also prove that an
    // int stays an int and a float a float on the way.
    EXPECT_EQ(std::any_cast<int>(p[0]), 1200);
    EXPECT_EQ(std::any_cast<float>(p[1]), 400.5f);
    EXPECT_EQ(std::any_cast<SuitCountMode>(p[3]), SuitCountMode::TwoSuit);
    // An empty value must arrive empty, not as a value that wraps an empty one.
    EXPECT_FALSE(p[5].has_value());
}

// The operations that may come before the scene exists do nothing for a missing receiver, quietly.
TEST(EventHub, EarlyOperationsSkipMissingReceiversWithoutComplaint)
{
    Journal log;
    RecordingBackground background(log);
    Communicator hub;
    hub.SetBackground(&background);
    // The count belongs to the whole process and may already hold errors from earlier tests, so
    // the difference is what gets compared.
    const int errorsBefore = Tindra::Host::Log::Count(Tindra::Host::LogLevel::Error);

    hub.TouchDown();
    hub.TrySaveStatistics();
    hub.UIReady();
    hub.ChangeBannerSize(0.1f);
    hub.ChangeOrientation(false); // no engine, but the background still resizes

    // One entry shows that a missing engine doesn't stop the same operation from reaching the
    // background.
    EXPECT_EQ(log, Journal{"background.HandleChangeOrientation"});
    EXPECT_EQ(Tindra::Host::Log::Count(Tindra::Host::LogLevel::Error), errorsBefore);
}

// Outside the contract (a HUD operation before any HUD exists) the hub skips the call and says so once
// per operation, instead of crashing.
TEST(EventHub, OperationsWithoutTheirReceiverAreSkippedAndLoggedOnce)
{
    Communicator hub;
    const int errorsBefore = Tindra::Host::Log::Count(Tindra::Host::LogLevel::Error);
    hub.ChangeScores(10);
    hub.ChangeScores(20);
    // ChangeScores has two receivers and both are missing, which makes two errors. The second call
    // adds none, because each was already reported for this operation.
    EXPECT_EQ(Tindra::Host::Log::Count(Tindra::Host::LogLevel::Error), errorsBefore + 2); // engine, HUD
    hub.Pause(true);
    hub.ShowWinWindow({});
    hub.ChangeBackgroundType();
    hub.StopCheckTouchTime();
    // With no engine to ask, the hub still has to return something, and Random is its fallback.
    EXPECT_EQ(hub.GetDealType(), DealType::Random);
    // The six new errors are two for Pause (engine and touch input) and one each for
    // ShowWinWindow, ChangeBackgroundType, StopCheckTouchTime and GetDealType.
    EXPECT_EQ(Tindra::Host::Log::Count(Tindra::Host::LogLevel::Error), errorsBefore + 8);
}

TEST(EventHub, SecondInitReplacesTheHud)
{
    WiredHub wired;
    // Writes to the same journal under another name. The old HUD is still alive, so a call that
    // wrongly reached it would show up with the "hud" prefix.
    RecordingHud newHud(wired.log, "newHud");
    wired.hub.Init(&newHud);
    wired.hub.MovesCountChanged(3);
    wired.hub.ChangeScores(7);
    EXPECT_EQ(wired.log, (Journal{"newHud.HandleMovesCountChanged(3)", "engine.HandleChangeScores(7)",
                                  "newHud.HandleScoreValueChanged(7)"}));
}

// A handler that raises further operations sees them complete before the hub goes on to the next receiver.
TEST(EventHub, NestedRaisesCompleteBeforeTheOuterOperationContinues)
{
    WiredHub wired;
    wired.engine.onUIReady = [&] {
        wired.hub.ChangeGameState(GameState::Playing);
        wired.hub.StartPreviousGame();
    };
    // Raised while the engine handles the score, before the HUD has heard of it, so the moves
    // entry must land between the two score entries.
    wired.engine.onChangeScores = [&](int) { wired.hub.MovesCountChanged(1); };
    std::vector<std::string> traced;
    // Operations are traced as they are raised, before delivery, so an outer operation comes ahead
    // of those its handlers raise.
    wired.hub.SetTraceObserver([&](const std::string& op, const std::vector<std::string>&) { traced.push_back(op); });

    wired.hub.UIReady();
    wired.hub.ChangeScores(10);

    EXPECT_EQ(wired.log, (Journal{"engine.HandleUIReady", "hud.HandleGameStateChanged(Playing)",
                                  "hud.HandleStartPreviousGame", "engine.HandleChangeScores(10)",
                                  "hud.HandleMovesCountChanged(1)", "hud.HandleScoreValueChanged(10)"}));
    EXPECT_EQ(traced, (std::vector<std::string>{"UIReady", "ChangeGameState", "StartPreviousGame", "ChangeScores",
                                                "MovesCountChanged"}));
}

// The observer gets the text at once; the recorder keeps entries and renders them when read, which must give
// the same text even after the formatter has changed.
TEST(EventHub, TraceObserverAndRecorderSeeOperationsWithJsonArguments)
{
    WiredHub wired;
    std::vector<std::pair<std::string, std::vector<std::string>>> traced;
    wired.hub.SetTraceObserver(
        [&](const std::string& op, const std::vector<std::string>& args) { traced.emplace_back(op, args); });
    std::vector<Communicator::TraceEntry> recorded;
    wired.hub.SetTraceRecorder([&](Communicator::TraceEntry entry) { recorded.push_back(std::move(entry)); });
    // Two empty types the hub can't know of: the formatter handles one and declines the other,
    // which covers both outcomes.
    struct Known
    {
    };
    struct Unknown
    {
    };
    // Returns finished JSON text, so the quotes are part of the result. An empty optional means
    // that the formatter doesn't know the type, and the trace then shows "<object>".
    wired.hub.SetTraceValueFormatter([](const std::any& value) -> std::optional<std::string> {
        // The pointer form of any_cast gives null for another type instead of throwing, which
        // makes it fit for a type test.
        if (std::any_cast<Known>(&value))
            return "\"known\"";
        return std::nullopt;
    });

    wired.hub.ChangeScores(130);
    wired.hub.Play(DealType::Random);
    // 0.1 has no exact float value; the trace must give the short text "0.1" and not a long run of
    // digits.
    wired.hub.TimerUpdated(0.1f);
    wired.hub.Pause(true);
    wired.hub.Hint();
    wired.hub.ChangeGameState(GameState(42)); // no name: traced by number
    // Covers the special forms in one call: quotes that need escaping, a bool, an empty value that
    // becomes null, and the known and unknown types.
    wired.hub.ShowHintText({std::string("HINT_\"MOVE\""), 2, true, std::any(), Known{}, Unknown{}});
    wired.hub.PlayDailyDeal(TheDailyDeal);
    wired.hub.ShowWinWindow({900, 61.5f, 80, SuitCountMode::TwoSuit, DealType::DailyDeal, TheDailyDeal,
                             Tindra::Klondike::WinLevelResults{70, 800, 90}});

    using Args = std::vector<std::string>;
    // The keys come in alphabetical order rather than in the order of the fields. The win results
    // behave alike: {70, 800, 90} is written as moves 90, score 800, time 70.
    const std::string deal = "{\"cupProgress\":3,\"date\":\"2024_03_05\",\"monthDaysCount\":28,\"suitCountMode\":2}";
    // Operations with a value list trace it as one argument holding a JSON array, so ShowWinWindow
    // has one string here and not seven.
    const std::vector<std::pair<std::string, Args>> expected = {
        {"ChangeScores", {"130"}},
        {"Play", {"\"Random\""}},
        {"TimerUpdated", {"0.1"}},
        {"Pause", {"true"}},
        {"Hint", {}},
        {"ChangeGameState", {"42"}},
        {"ShowHintText", {"[\"HINT_\\\"MOVE\\\"\",2,true,null,\"known\",\"<object>\"]"}},
        {"PlayDailyDeal", {deal}},
        {"ShowWinWindow",
         {"[900,61.5,80,\"TwoSuit\",\"DailyDeal\"," + deal + ",{\"moves\":90,\"score\":800,\"time\":70}]"}},
    };
    EXPECT_EQ(traced, expected);

    // Removed before the entries are read. They must still give "known", so an entry can't depend
    // on the formatter the hub has at reading time.
    wired.hub.SetTraceValueFormatter({});
    std::vector<std::pair<std::string, Args>> read;
    for (const Communicator::TraceEntry& entry : recorded)
        read.emplace_back(entry.Op(), entry.Args());
    EXPECT_EQ(read, expected);

    wired.hub.SetTraceObserver(nullptr); // tracing off: operations still deliver
    wired.hub.SetTraceRecorder(nullptr);
    // Drops the entries left by the operations above, so that the journal holds Undo alone.
    wired.log.clear();
    wired.hub.Undo();
    EXPECT_EQ(wired.log, Journal{"engine.HandleUndo"});
    // Unchanged sizes show that Undo reached neither the observer nor the recorder after they were
    // removed.
    EXPECT_EQ(traced.size(), expected.size());
    EXPECT_EQ(recorded.size(), expected.size());
}

// Receivers found through the scene registry: the first registered wins, and a destroyed one is dropped
// from the hub rather than left dangling.
TEST(EventHub, FindsRegisteredReceiversAndForgetsDestroyedOnes)
{
    Journal log;
    RecordingEngine first(log, "first");
    RecordingEngine second(log, "second");
    RecordingTouchInput touch(log);
    // The order of registration decides: both engines are available when the hub looks, and it
    // must take the first.
    Communicator::RegisterCardEngine(&first);
    Communicator::RegisterCardEngine(&second);
    Communicator::RegisterTouchInput(&touch);

    Communicator hub; // the constructor looks the receivers up
    EXPECT_EQ(hub.CardEngine(), &first);
    EXPECT_EQ(hub.TouchInput(), &touch);

    Communicator::UnregisterCardEngine(&first);
    // The hub drops the pointer but doesn't move on to the second engine by itself; that takes
    // another lookup, which Init makes.
    EXPECT_EQ(hub.CardEngine(), nullptr);
    hub.TouchDown(); // no engine now: skipped, no call into the destroyed one
    EXPECT_TRUE(log.empty());

    RecordingHud hud(log);
    hub.Init(&hud); // looks again: the second engine is the one left
    EXPECT_EQ(hub.CardEngine(), &second);
    // This HUD was handed over through Init and never registered, yet unregistering it must still
    // clear the hub's pointer.
    Communicator::UnregisterHud(&hud);
    EXPECT_EQ(hub.Hud(), nullptr);

    // Also empties the static registry, which would otherwise keep pointers to these local objects
    // after the test ends.
    Communicator::UnregisterCardEngine(&second);
    Communicator::UnregisterTouchInput(&touch);
    // A receiver passed in directly survives a later Init when nothing is registered.
    hub.SetCardEngine(&first);
    hub.Init(&hud);
    EXPECT_EQ(hub.CardEngine(), &first);
    // The touch input was unregistered above and not passed in again, so Init has nothing to find.
    EXPECT_EQ(hub.TouchInput(), nullptr);
}

TEST(EventHub, InstanceIsClearedWhenItsHubIsDestroyed)
{
    // Held by a unique_ptr so that the test can choose the moment of destruction. SetInstance gets
    // a plain pointer and the test keeps ownership.
    auto hub = std::make_unique<Communicator>();
    Communicator::SetInstance(hub.get());
    {
        Communicator other; // destroying another hub leaves the instance alone
    }
    EXPECT_EQ(Communicator::Instance(), hub.get());
    hub.reset();
    // The hub's destructor has to clear the instance if it points to that hub, or later callers
    // would reach a destroyed object.
    EXPECT_EQ(Communicator::Instance(), nullptr);
}
