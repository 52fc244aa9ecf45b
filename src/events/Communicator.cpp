/*
 * Delivers each game event by tracing it first and then calling the receivers' handlers on the
 * caller's stack. A registry shared by the whole process lists the scene's receivers and the live
 * hubs; a hub copies pointers out of it in FindObjects, and the Unregister functions reach back
 * through the hub list to clear them. Trace passes an operation to the recorder and then to the
 * observer, turning arguments into JSON text through FormatTraceValue and the small overloads
 * around it. Deliveries either test the receiver pointer quietly or go through a Require helper,
 * which logs the first miss.
 */
#include "events/Communicator.h"

#include "common/model/DailyDeal.h"
#include "host/Log.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <tuple>
#include <type_traits>

namespace Tindra::Common {

namespace {

// --- Scene registry -------------------------------------------------------------------------------------

struct Registry
{
    // Kept in order of registration, since FindObjects takes the front one: of two registered
    // engines the older wins.
    std::vector<ICardEngine*> engines;
    std::vector<IBackgroundHandledEvents*> backgrounds;
    std::vector<ITouchInputHandledEvents*> touchInputs;
    std::vector<Communicator*> hubs;
    Communicator* instance = nullptr;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// Ignores null and duplicates. Registering the same object again leaves it at its old place, so
// its priority in FindObjects doesn't change.
template <class T> void AddOnce(std::vector<T*>& list, T* item)
{
    if (item != nullptr && std::find(list.begin(), list.end(), item) == list.end())
        list.push_back(item);
}

template <class T> void Remove(std::vector<T*>& list, T* item)
{
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

// --- Trace formatting -----------------------------------------------------------------------------------

std::string JsonNumber(double value)
{
    if (!std::isfinite(value))
        return "null"; // JSON has no NaN or infinity
    // Room to spare: the shortest round-trip form of a double takes at most 24 characters, as in
    // -2.2250738585072014e-308. to_chars also ignores the locale, so the decimal separator stays a
    // point.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : "null";
}

std::string JsonNumber(float value)
{
    if (!std::isfinite(value))
        return "null";
    // The shortest text that reads back as this float: 0.1f traces as 0.1, not 0.10000000149011612.
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : "null";
}

std::string JsonString(std::string_view text)
{
    return nlohmann::json(std::string(text)).dump();
}

// An enum by name; a value outside its table (a bad cast) by its number, so the trace still shows it.
template <class E> std::string JsonEnum(E value)
{
    const std::string_view name = NameOf(value);
    return name.empty() ? std::to_string(int64_t(value)) : JsonString(name);
}

// The pointer form of any_cast answers null on a mismatch instead of throwing. It matches the
// exact stored type, without conversions: an any holding int isn't found as long.
template <class T> const T* As(const std::any& value)
{
    return std::any_cast<T>(&value);
}

template <class E> bool TryEnum(const std::any& value, std::string& out)
{
    if (const E* e = As<E>(value)) {
        out = JsonEnum(*e);
        return true;
    }
    return false;
}

std::string DailyDealJson(const Klondike::DailyDeal& deal)
{
    // The day and its deal; the hand is left out, as 104 numbers would drown the trace.
    const auto date = deal.Date();
    // An invalid date is written as an empty text rather than passed to the date conversion. The
    // keys come out in alphabetical order, since nlohmann::json keeps its objects sorted:
    // cupProgress, date, monthDaysCount, suitCountMode.
    return nlohmann::json{{"date", date.ok() ? Klondike::ConvertDateToString(date) : std::string()},
                          {"suitCountMode", deal.SpiderData.SuitCountMode},
                          {"cupProgress", deal.CupProgress()},
                          {"monthDaysCount", deal.MonthDaysCount()}}
        .dump();
}

} // namespace

// Tries the known types one after another. Because As matches exact types, at most one of the
// built-in tests succeeds and their order doesn't matter; the custom formatter is asked last and
// so can't override a built-in rendering. A new argument type needs its own test here, or it ends
// up at the formatter.
std::string Communicator::FormatTraceValue(const std::any& value) const
{
    if (!value.has_value())
        return "null";
    if (const bool* b = As<bool>(value))
        return *b ? "true" : "false";
    if (const int* i = As<int>(value))
        return std::to_string(*i);
    if (const long* l = As<long>(value))
        return std::to_string(*l);
    if (const long long* ll = As<long long>(value))
        return std::to_string(*ll);
    if (const unsigned* u = As<unsigned>(value))
        return std::to_string(*u);
    if (const float* f = As<float>(value))
        return JsonNumber(*f);
    if (const double* d = As<double>(value))
        return JsonNumber(*d);
    if (const std::string* s = As<std::string>(value))
        return JsonString(*s);
    if (const char* const* c = As<const char*>(value))
        return *c ? JsonString(*c) : "null";
    if (const std::string_view* sv = As<std::string_view>(value))
        return JsonString(*sv);
    std::string out;
    if (TryEnum<DealType>(value, out) || TryEnum<SuitCountMode>(value, out) || TryEnum<GameState>(value, out) ||
        TryEnum<DeckType>(value, out) || TryEnum<CardSuit>(value, out) || TryEnum<CardRank>(value, out) ||
        TryEnum<CardColor>(value, out))
        return out;
    // Elements go through this same function, so lists may nest and the formatter also sees
    // unknown elements. Values 1, true and an empty any give [1,true,null]; an empty list gives
    // [].
    if (const auto* list = As<std::vector<std::any>>(value)) {
        out = "[";
        for (size_t k = 0; k < list->size(); ++k)
            out += (k ? "," : "") + FormatTraceValue((*list)[k]);
        return out + "]";
    }
    if (const auto* ints = As<std::vector<int>>(value))
        return nlohmann::json(*ints).dump();
    if (const auto* texts = As<std::vector<std::string>>(value))
        return nlohmann::json(*texts).dump();
    if (const auto* deal = As<Klondike::DailyDeal>(value))
        return DailyDealJson(*deal);
    // The form PlayDailyDeal's trace uses: wrapping the address spares a copy of the deal. Only a
    // pointer to const matches.
    if (const auto* dealPointer = As<const Klondike::DailyDeal*>(value))
        return *dealPointer ? DailyDealJson(**dealPointer) : "null";
    if (const auto* results = As<Klondike::WinLevelResults>(value))
        return nlohmann::json{{"time", results->Time}, {"score", results->Score}, {"moves", results->Moves}}.dump();
    if (_traceValueFormatter) {
        if (auto text = _traceValueFormatter(value))
            return *text;
    }
    return JsonString("<object>");
}

namespace {

// Arguments of the operations, rendered for the trace. Plain values need nothing from the hub, so a
// recorder may render them later.
std::string TraceArg(bool value)
{
    return value ? "true" : "false";
}
std::string TraceArg(int value)
{
    return std::to_string(value);
}
std::string TraceArg(float value)
{
    return JsonNumber(value);
}
template <class E>
requires std::is_enum_v<E> std::string TraceArg(E value)
{
    return JsonEnum(value);
}
// Text that reaches this overload was already rendered by Kept; quoting it here would escape the
// JSON a second time.
std::string TraceArg(const std::string& rendered)
{
    return rendered;
}
std::string TraceArg(const Communicator& hub, const std::vector<std::any>& parameters)
{
    return hub.FormatTraceValue(std::any(parameters));
}
std::string TraceArg(const Communicator& hub, const Klondike::DailyDeal& dailyDeal)
{
    return hub.FormatTraceValue(std::any(&dailyDeal));
}

// Chooses between keeping a value and rendering it at once. Arithmetic and enum values are copied
// whole, so a recorder's entry holds no reference to the caller's data.
template <class T> constexpr bool IsPlainTraceValue = std::is_arithmetic_v<T> || std::is_enum_v<T>;

// A plain value as it is; anything else rendered now, as text.
template <class T> auto Kept(const Communicator& hub, const T& value)
{
    // if constexpr discards the other branch, so auto can deduce the value's own type in one case
    // and std::string in the other.
    if constexpr (IsPlainTraceValue<T>)
        return value;
    else
        return TraceArg(hub, value);
}

} // namespace

// The recorder is served before the observer, and each gets its own rendering. An operation
// without arguments passes an empty list. The entry stores the op pointer as it is, so callers
// have to pass a string literal.
template <class... Args> void Communicator::Trace(const char* op, const Args&... args)
{
    // The closure owns its tuple, so an entry can be read after the operation has returned and its
    // arguments are gone. ChangeScores(50) keeps the int 50 and turns it into text only when
    // Args() is called.
    if (_traceRecorder)
        _traceRecorder(TraceEntry(op, [kept = std::make_tuple(Kept(*this, args)...)] {
            return std::apply([](const auto&... values) { return std::vector<std::string>{TraceArg(values)...}; },
                              kept);
        }));
    if (!_traceObserver)
        return;
    _traceObserver(op, std::vector<std::string>{TraceArg(Kept(*this, args))...});
}

// --- Set-up and registry --------------------------------------------------------------------------------

Communicator::Communicator()
{
    // Joins the hub list so that later unregistering reaches this hub. Receivers registered after
    // the constructor has run stay unseen until FindObjects or Init is called again.
    TheRegistry().hubs.push_back(this);
    FindObjects();
}

Communicator::~Communicator()
{
    Registry& registry = TheRegistry();
    // Without this, a receiver unregistered later would be compared and cleared through a pointer
    // to a dead hub.
    Remove(registry.hubs, this);
    if (registry.instance == this)
        registry.instance = nullptr;
}

Communicator* Communicator::Instance()
{
    return TheRegistry().instance;
}

void Communicator::SetInstance(Communicator* hub)
{
    TheRegistry().instance = hub;
}

// Only adds to the list; existing hubs keep their current engine, or none, until they run
// FindObjects.
void Communicator::RegisterCardEngine(ICardEngine* engine)
{
    AddOnce(TheRegistry().engines, engine);
}

// Doesn't promote another registered engine: a hub that used this one is left without an engine
// until FindObjects runs again. With A and B registered, unregistering A leaves null, and the next
// FindObjects takes B.
void Communicator::UnregisterCardEngine(ICardEngine* engine)
{
    Registry& registry = TheRegistry();
    Remove(registry.engines, engine);
    for (Communicator* hub : registry.hubs)
        if (hub->_iCardEngine == engine)
            hub->_iCardEngine = nullptr;
}

void Communicator::RegisterBackground(IBackgroundHandledEvents* background)
{
    AddOnce(TheRegistry().backgrounds, background);
}

void Communicator::UnregisterBackground(IBackgroundHandledEvents* background)
{
    Registry& registry = TheRegistry();
    Remove(registry.backgrounds, background);
    for (Communicator* hub : registry.hubs)
        if (hub->_iBackgroundHandledEvents == background)
            hub->_iBackgroundHandledEvents = nullptr;
}

void Communicator::RegisterTouchInput(ITouchInputHandledEvents* touchInput)
{
    AddOnce(TheRegistry().touchInputs, touchInput);
}

void Communicator::UnregisterTouchInput(ITouchInputHandledEvents* touchInput)
{
    Registry& registry = TheRegistry();
    Remove(registry.touchInputs, touchInput);
    for (Communicator* hub : registry.hubs)
        if (hub->_iTouchInputHandledEvents == touchInput)
            hub->_iTouchInputHandledEvents = nullptr;
}

void Communicator::UnregisterHud(IHUDHandledEvents* hud)
{
    for (Communicator* hub : TheRegistry().hubs)
        if (hub->_iHUDHandleEvents == hud)
            hub->_iHUDHandleEvents = nullptr;
}

// A registered receiver replaces one set directly through SetCardEngine, SetBackground or
// SetTouchInput, so a setter that should win has to be called after this. The HUD isn't touched
// here.
void Communicator::FindObjects()
{
    const Registry& registry = TheRegistry();
    if (!registry.engines.empty())
        _iCardEngine = registry.engines.front();
    if (!registry.backgrounds.empty())
        _iBackgroundHandledEvents = registry.backgrounds.front();
    if (!registry.touchInputs.empty())
        _iTouchInputHandledEvents = registry.touchInputs.front();
}

void Communicator::Init(IHUDHandledEvents* hud)
{
    _iHUDHandleEvents = hud;
    FindObjects();
}

void Communicator::ReportMissing(const char* op, const char* receiver)
{
    // The receiver is part of the key, as one operation may have two: Pause can log once for the
    // card engine and once for the touch input. The set belongs to this hub and nothing empties
    // it, so a receiver that comes and goes again isn't reported twice for the same operation.
    std::string key = std::string(op) + "/" + receiver;
    if (_reportedMissing.insert(key).second)
        Host::Log::Error("Event hub: " + std::string(op) + " was raised while there is no " + receiver +
                         "; the delivery is skipped (the scene's receivers should exist by now)");
}

ICardEngine* Communicator::RequireEngine(const char* op)
{
    if (_iCardEngine == nullptr)
        ReportMissing(op, "card engine");
    return _iCardEngine;
}

IHUDHandledEvents* Communicator::RequireHud(const char* op)
{
    if (_iHUDHandleEvents == nullptr)
        ReportMissing(op, "HUD");
    return _iHUDHandleEvents;
}

IBackgroundHandledEvents* Communicator::RequireBackground(const char* op)
{
    if (_iBackgroundHandledEvents == nullptr)
        ReportMissing(op, "background");
    return _iBackgroundHandledEvents;
}

ITouchInputHandledEvents* Communicator::RequireTouchInput(const char* op)
{
    if (_iTouchInputHandledEvents == nullptr)
        ReportMissing(op, "touch input");
    return _iTouchInputHandledEvents;
}

// --- Operations -----------------------------------------------------------------------------------------
// Each delivery reads its receiver afresh: a handler may re-Init the hub or destroy a receiver.

void Communicator::TouchDown()
{
    Trace("TouchDown");
    if (_iCardEngine)
        _iCardEngine->HandleTouchDown();
}

// The engine is told before the background. Only the engine receives the flag; the background's
// handler takes no argument.
void Communicator::ChangeOrientation(bool isLandscape)
{
    Trace("ChangeOrientation", isLandscape);
    if (_iCardEngine)
        _iCardEngine->HandleChangeOrientation(isLandscape);
    if (_iBackgroundHandledEvents)
        _iBackgroundHandledEvents->HandleChangeOrientation();
}

void Communicator::Hint()
{
    Trace("Hint");
    if (auto* engine = RequireEngine("Hint"))
        engine->HandleHint();
}

void Communicator::TrySaveStatistics()
{
    Trace("TrySaveStatistics");
    if (_iCardEngine)
        _iCardEngine->TrySaveStatistics();
}

void Communicator::Undo()
{
    Trace("Undo");
    if (auto* engine = RequireEngine("Undo"))
        engine->HandleUndo();
}

void Communicator::CardHighlight()
{
    Trace("CardHighlight");
    if (auto* engine = RequireEngine("CardHighlight"))
        engine->HandleCardHighlight();
}

// The two deliveries are independent: a missing engine is logged and the touch input is still
// told.
void Communicator::Pause(bool isPause)
{
    Trace("Pause", isPause);
    if (auto* engine = RequireEngine("Pause"))
        engine->HandlePause(isPause);
    if (auto* touch = RequireTouchInput("Pause"))
        touch->HandlePause(isPause);
}

void Communicator::Play(DealType dealType)
{
    Trace("Play", dealType);
    if (auto* engine = RequireEngine("Play"))
        engine->HandlePlay(dealType);
}

// The reference is passed straight on, so the deal has to live until the handler returns.
void Communicator::PlayDailyDeal(const Klondike::DailyDeal& dailyDeal)
{
    Trace("PlayDailyDeal", dailyDeal);
    if (auto* engine = RequireEngine("PlayDailyDeal"))
        engine->HandlePlayDailyDeal(dailyDeal);
}

void Communicator::RefreshDailyDeal()
{
    Trace("RefreshDailyDeal");
    if (auto* engine = RequireEngine("RefreshDailyDeal"))
        engine->HandleRefreshDailyDeal();
}

void Communicator::Redo()
{
    Trace("Redo");
    if (auto* engine = RequireEngine("Redo"))
        engine->HandleRedo();
}

void Communicator::CheatWin()
{
    Trace("CheatWin");
    if (auto* engine = RequireEngine("CheatWin"))
        engine->CheatWin();
}

void Communicator::UIReady()
{
    Trace("UIReady");
    if (_iCardEngine)
        _iCardEngine->HandleUIReady();
}

// The engine is told before the HUD. If the engine's handler raises another operation, that one is
// delivered completely before the HUD sees this score.
void Communicator::ChangeScores(int score)
{
    Trace("ChangeScores", score);
    if (auto* engine = RequireEngine("ChangeScores"))
        engine->HandleChangeScores(score);
    if (auto* hud = RequireHud("ChangeScores"))
        hud->HandleScoreValueChanged(score);
}

void Communicator::TimerUpdated(float valueSeconds)
{
    Trace("TimerUpdated", valueSeconds);
    if (auto* engine = RequireEngine("TimerUpdated"))
        engine->HandleTimerUpdated(valueSeconds);
    if (auto* hud = RequireHud("TimerUpdated"))
        hud->HandleTimerValueChanged(valueSeconds);
}

void Communicator::SetAnimation()
{
    Trace("SetAnimation");
    if (auto* engine = RequireEngine("SetAnimation"))
        engine->HandleSetAnimation();
}

void Communicator::LeftHanded()
{
    Trace("LeftHanded");
    if (auto* engine = RequireEngine("LeftHanded"))
        engine->HandleLeftHanded();
    if (auto* hud = RequireHud("LeftHanded"))
        hud->HandleLeftHanded();
}

void Communicator::TouchTimePassed()
{
    Trace("TouchTimePassed");
    if (auto* engine = RequireEngine("TouchTimePassed"))
        engine->HandleTouchTimePassed();
}

// Goes to the HUD alone; the engine isn't told of the state by this call.
void Communicator::ChangeGameState(GameState state)
{
    Trace("ChangeGameState", state);
    if (auto* hud = RequireHud("ChangeGameState"))
        hud->HandleGameStateChanged(state);
}

void Communicator::ChangeBackgroundType()
{
    Trace("ChangeBackgroundType");
    if (auto* background = RequireBackground("ChangeBackgroundType"))
        background->HandleChangeBackgroundType();
}

void Communicator::BackgroundClicked()
{
    Trace("BackgroundClicked");
    if (auto* hud = RequireHud("BackgroundClicked"))
        hud->HandleBackgroundClicked();
}

void Communicator::AppstoreClosed()
{
    Trace("AppstoreClosed");
    if (auto* hud = RequireHud("AppstoreClosed"))
        hud->HandleAppstoreClosed();
}

void Communicator::MovesCountChanged(int moves)
{
    Trace("MovesCountChanged", moves);
    if (auto* hud = RequireHud("MovesCountChanged"))
        hud->HandleMovesCountChanged(moves);
}

void Communicator::StartCheckTouchTime(float waitTimeSeconds)
{
    Trace("StartCheckTouchTime", waitTimeSeconds);
    if (auto* touch = RequireTouchInput("StartCheckTouchTime"))
        touch->HandleStartCheckTouchTime(waitTimeSeconds);
}

void Communicator::StopCheckTouchTime()
{
    Trace("StopCheckTouchTime");
    if (auto* touch = RequireTouchInput("StopCheckTouchTime"))
        touch->HandleStopCheckTouchTime();
}

void Communicator::ChangeTimeMoves()
{
    Trace("ChangeTimeMoves");
    if (auto* hud = RequireHud("ChangeTimeMoves"))
        hud->HandleTimeMovesChanged();
}

void Communicator::StartPreviousGame()
{
    Trace("StartPreviousGame");
    if (auto* hud = RequireHud("StartPreviousGame"))
        hud->HandleStartPreviousGame();
}

void Communicator::ChangeCardFace()
{
    Trace("ChangeCardFace");
    if (auto* engine = RequireEngine("ChangeCardFace"))
        engine->HandleChangeCardFace();
}

void Communicator::ChangeCardBack()
{
    Trace("ChangeCardBack");
    if (auto* engine = RequireEngine("ChangeCardBack"))
        engine->HandleChangeCardBack();
}

void Communicator::ChangeBannerSize(float bannerSize)
{
    Trace("ChangeBannerSize", bannerSize);
    if (_iCardEngine)
        _iCardEngine->HandleChangeBannerSize(bannerSize);
}

// Trace renders the whole array at once when a recorder or observer is set; the HUD then gets the
// caller's own vector by reference. Code that reads it with any_cast needs the exact stored type.
void Communicator::ShowHintText(const std::vector<std::any>& parameters)
{
    Trace("ShowHintText", parameters);
    if (auto* hud = RequireHud("ShowHintText"))
        hud->HandleShowHintText(parameters);
}

void Communicator::ShowWinWindow(const std::vector<std::any>& parameters)
{
    Trace("ShowWinWindow", parameters);
    if (auto* hud = RequireHud("ShowWinWindow"))
        hud->HandleShowWinWindow(parameters);
}

void Communicator::CloseWinWindow()
{
    Trace("CloseWinWindow");
    if (auto* engine = RequireEngine("CloseWinWindow"))
        engine->HandleCloseWinWindow();
}

void Communicator::ClickOnDealerInIdle()
{
    Trace("ClickOnDealerInIdle");
    if (auto* hud = RequireHud("ClickOnDealerInIdle"))
        hud->HandleClickOnDealerInIdle();
}

// This operation and the two after it carry no argument: the outcome is told by which of them is
// raised, each with its own HUD handler.
void Communicator::HandleInterstitialOpened()
{
    Trace("HandleInterstitialOpened");
    if (auto* hud = RequireHud("HandleInterstitialOpened"))
        hud->HandleInterstitialOpened();
}

void Communicator::HandleInterstitialClosed()
{
    Trace("HandleInterstitialClosed");
    if (auto* hud = RequireHud("HandleInterstitialClosed"))
        hud->HandleInterstitialClosed();
}

void Communicator::HandleInterstitialFailed()
{
    Trace("HandleInterstitialFailed");
    if (auto* hud = RequireHud("HandleInterstitialFailed"))
        hud->HandleInterstitialFailed();
}

// The one operation that answers its caller. The trace holds the call but not the answer.
DealType Communicator::GetDealType()
{
    Trace("GetDealType");
    if (auto* engine = RequireEngine("GetDealType"))
        return engine->GetDealType();
    // Callers can't tell this from an engine that answers Random; the log entry made by
    // RequireEngine on the first miss is the only sign.
    return DealType::Random;
}

} // namespace Tindra::Common
