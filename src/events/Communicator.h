#pragma once
// The event hub: a mediator with four fixed receivers (card engine, HUD, table background, touch input).
// Every operation calls one or two fixed receiver methods directly and synchronously, in a fixed order;
// a receiver may raise further operations from its handler, which complete before the outer one goes on.
// Main thread only; no queue, no lock.
//
// Receivers are not owned. The engine, background and touch input register themselves in a small scene
// registry when they are created and unregister when destroyed; FindObjects (run by the constructor and by
// Init) takes the first registered of each kind. Unregistering also drops the object from every live hub,
// so a hub never calls a destroyed receiver. Tests and the composition may also pass receivers directly.
//
// Operations the game may raise before the scene exists (TouchDown, ChangeOrientation, TrySaveStatistics,
// UIReady, ChangeBannerSize) quietly skip a missing receiver. For every other operation a missing receiver
// is outside the contract: the delivery is skipped and logged once per operation.
//
//   Set-up and registry        constructor, Instance, Register*/Unregister*, FindObjects, Init, Set*
//   Trace                      SetTraceObserver, SetTraceRecorder, SetTraceValueFormatter
//   Operations                 in the order of the receivers' contracts
#include "events/IBackgroundHandledEvents.h"
#include "events/ICardEngine.h"
#include "events/IHUDHandledEvents.h"
#include "events/ITouchInputHandledEvents.h"
#include "common/model/CardEnums.h"

#include <any>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Tindra::Common {

class Communicator
{
  public:
    Communicator(); // runs FindObjects
    ~Communicator();
    Communicator(const Communicator&) = delete;
    Communicator& operator=(const Communicator&) = delete;

    // The app's hub, for setters and raisers that are not handed one. Set by whoever creates the hub
    // (the service start-up); cleared when that hub is destroyed. Null before start-up: raisers skip.
    static Communicator* Instance();
    static void SetInstance(Communicator* hub);

    // Scene registry, called by the receivers from their constructor and destructor.
    static void RegisterCardEngine(ICardEngine* engine);
    static void UnregisterCardEngine(ICardEngine* engine);
    static void RegisterBackground(IBackgroundHandledEvents* background);
    static void UnregisterBackground(IBackgroundHandledEvents* background);
    static void RegisterTouchInput(ITouchInputHandledEvents* touchInput);
    static void UnregisterTouchInput(ITouchInputHandledEvents* touchInput);
    // The HUD is handed over by Init rather than registered; its destructor calls this so that no hub
    // keeps it.
    static void UnregisterHud(IHUDHandledEvents* hud);

    // Takes the first registered engine, background and touch input. A kind with nothing registered keeps
    // its current receiver (a destroyed one has already been dropped), so receivers passed in directly
    // survive Init.
    void FindObjects();
    // Stores the HUD receiver (replacing any earlier one), then runs FindObjects.
    void Init(IHUDHandledEvents* hud);

    void SetCardEngine(ICardEngine* engine) { _iCardEngine = engine; }
    void SetBackground(IBackgroundHandledEvents* background) { _iBackgroundHandledEvents = background; }
    void SetTouchInput(ITouchInputHandledEvents* touchInput) { _iTouchInputHandledEvents = touchInput; }
    ICardEngine* CardEngine() const { return _iCardEngine; }
    IHUDHandledEvents* Hud() const { return _iHUDHandleEvents; }
    IBackgroundHandledEvents* Background() const { return _iBackgroundHandledEvents; }
    ITouchInputHandledEvents* TouchInput() const { return _iTouchInputHandledEvents; }

    // Sees every operation as it is raised (before delivery, so nested operations follow their outer
    // one), with each argument as JSON text: numbers and bools as JSON, enums by name as strings, an
    // argument array as a JSON array. Empty function = no trace (and no formatting cost).
    using TraceObserver = std::function<void(const std::string& op, const std::vector<std::string>& args)>;
    void SetTraceObserver(TraceObserver observer) { _traceObserver = std::move(observer); }
    // Renders values of types the hub does not know itself inside argument arrays (numbers, bools, text,
    // the table's enums, daily deals and their results it renders). Answers JSON text, or none for a type
    // it does not know either ("<object>" is traced then).
    using TraceValueFormatter = std::function<std::optional<std::string>(const std::any& value)>;
    void SetTraceValueFormatter(TraceValueFormatter formatter) { _traceValueFormatter = std::move(formatter); }

    // One traced operation for a recorder that keeps every operation but reads few of them: numbers, bools
    // and enums are kept as values and rendered only when Args() is called; argument arrays and daily deals
    // are rendered at once (their rendering depends on the formatter of that moment). Args() gives the
    // same text as the observer's arguments.
    class TraceEntry
    {
      public:
        TraceEntry(const char* op, std::function<std::vector<std::string>()> args)
            : _op(op), _args(std::move(args))
        {
        }
        const char* Op() const { return _op; }
        std::vector<std::string> Args() const { return _args(); }

      private:
        const char* _op; // an operation's name: a literal
        std::function<std::vector<std::string>()> _args;
    };
    // Sees what the observer sees, in the same order, without paying for the text up front. Both may be set.
    using TraceRecorder = std::function<void(TraceEntry entry)>;
    void SetTraceRecorder(TraceRecorder recorder) { _traceRecorder = std::move(recorder); }

    // --- Operations -------------------------------------------------------------------------------------
    void TouchDown();
    void ChangeOrientation(bool isLandscape);
    void Hint();
    void TrySaveStatistics();
    void Undo();
    void CardHighlight();
    void Pause(bool isPause);
    void Play(DealType dealType);
    void PlayDailyDeal(const Klondike::DailyDeal& dailyDeal);
    void RefreshDailyDeal();
    void Redo();
    void CheatWin();
    void UIReady();
    void ChangeScores(int score);
    void TimerUpdated(float valueSeconds);
    void SetAnimation();
    void LeftHanded();
    void TouchTimePassed();
    void ChangeGameState(GameState state);
    void ChangeBackgroundType();
    void BackgroundClicked();
    void AppstoreClosed();
    void MovesCountChanged(int moves);
    void StartCheckTouchTime(float waitTimeSeconds);
    void StopCheckTouchTime();
    void ChangeTimeMoves();
    void StartPreviousGame();
    void ChangeCardFace();
    void ChangeCardBack();
    void ChangeBannerSize(float bannerSize);
    void ShowHintText(const std::vector<std::any>& parameters);
    void ShowWinWindow(const std::vector<std::any>& parameters);
    void CloseWinWindow();
    void ClickOnDealerInIdle();
    void HandleInterstitialOpened();
    void HandleInterstitialClosed();
    void HandleInterstitialFailed();
    // The engine's answer; Random when there is no engine (outside the contract, logged).
    DealType GetDealType();

    // JSON text of one value as the trace writes it (exposed for the CLI's event log and for tests).
    std::string FormatTraceValue(const std::any& value) const;

  private:
    template <class... Args> void Trace(const char* op, const Args&... args);
    ICardEngine* RequireEngine(const char* op);
    IHUDHandledEvents* RequireHud(const char* op);
    IBackgroundHandledEvents* RequireBackground(const char* op);
    ITouchInputHandledEvents* RequireTouchInput(const char* op);
    void ReportMissing(const char* op, const char* receiver);

    ICardEngine* _iCardEngine = nullptr;
    IHUDHandledEvents* _iHUDHandleEvents = nullptr;
    IBackgroundHandledEvents* _iBackgroundHandledEvents = nullptr;
    ITouchInputHandledEvents* _iTouchInputHandledEvents = nullptr;
    TraceObserver _traceObserver;
    TraceRecorder _traceRecorder;
    TraceValueFormatter _traceValueFormatter;
    std::set<std::string> _reportedMissing; // "op/receiver" already logged
};

} // namespace Tindra::Common
