/*
 * Each receiver holds a reference to a Journal it does not own, and each handler call appends one
 * line made of the receiver's prefix, the handler's name and, where it has a printable argument,
 * that argument. Since the receivers push into the same vector, the position of a line is the
 * order of the calls across them. WiredHub owns one journal, the four receivers and the hub, and
 * connects them in its constructor. A test then raises operations on the hub and compares the log,
 * or reads the fields that keep what the text leaves out.
 */
#pragma once
// Receivers of the event hub that write every call into one shared journal ("engine.HandleUndo",
// "hud.HandleScoreValueChanged(120)", floats with three decimals), so that tests can check which receiver
// got what, in which order.
#include "events/Communicator.h"
#include "common/model/DailyDeal.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace Tindra::Testing {

using Journal = std::vector<std::string>;

// Three decimals give stable text to compare: 0.5 becomes "0.500" and 120 becomes "120.000".
// Values that differ only beyond the third decimal can give the same text.
inline std::string FormatFloat(float value)
{
    std::ostringstream out;
    out.precision(3);
    // With std::fixed the precision counts digits after the point. Without it, it would count
    // significant digits, and 1234.5 would come out as "1.23e+03".
    out << std::fixed << value;
    return out.str();
}

struct RecordingEngine : Common::ICardEngine
{
    // A name of its own lets a second engine share the journal and still be told apart, as in
    // "second.HandleUndo".
    explicit RecordingEngine(Journal& journal, std::string name = "engine") : log(journal), who(std::move(name)) {}
    // A reference, so the journal must outlive the receiver.
    Journal& log;
    std::string who;
    // The answer GetDealType gives. HandlePlay does not update it, so a test that needs another
    // value sets it here.
    Common::DealType dealType = Common::DealType::Restart;
    std::function<void()> onUIReady; // lets a test raise nested operations from a handler
    // Called with the new score; left empty, the call is only journaled.
    std::function<void(int)> onChangeScores;

    void Note(const std::string& what) { log.push_back(who + "." + what); }
    void HandleTouchDown() override { Note("HandleTouchDown"); }
    void HandleChangeOrientation(bool isLandscape) override
    {
        Note(std::string("HandleChangeOrientation(") + (isLandscape ? "true" : "false") + ")");
    }
    void HandleHint() override { Note("HandleHint"); }
    void HandleUndo() override { Note("HandleUndo"); }
    void HandleCardHighlight() override { Note("HandleCardHighlight"); }
    void HandlePause(bool isPause) override { Note(std::string("HandlePause(") + (isPause ? "true" : "false") + ")"); }
    void HandlePlay(Common::DealType type) override { Note("HandlePlay(" + std::string(Common::NameOf(type)) + ")"); }
    void HandlePlayDailyDeal(const Klondike::DailyDeal& deal) override
    {
        // Only the day goes into the line, so two deals with the same Day() read alike.
        Note("HandlePlayDailyDeal(" + std::to_string(deal.Day()) + ")");
    }
    void HandleRefreshDailyDeal() override { Note("HandleRefreshDailyDeal"); }
    void HandleRedo() override { Note("HandleRedo"); }
    void HandleUIReady() override
    {
        // Journaled before the callback runs, so lines caused by nested operations come after this
        // one.
        Note("HandleUIReady");
        if (onUIReady)
            onUIReady();
    }
    void HandleChangeScores(int score) override
    {
        Note("HandleChangeScores(" + std::to_string(score) + ")");
        if (onChangeScores)
            onChangeScores(score);
    }
    void HandleTimerUpdated(float value) override { Note("HandleTimerUpdated(" + FormatFloat(value) + ")"); }
    void HandleSetAnimation() override { Note("HandleSetAnimation"); }
    void HandleLeftHanded() override { Note("HandleLeftHanded"); }
    void HandleTouchTimePassed() override { Note("HandleTouchTimePassed"); }
    void HandleChangeCardFace() override { Note("HandleChangeCardFace"); }
    void HandleChangeCardBack() override { Note("HandleChangeCardBack"); }
    void HandleCloseWinWindow() override { Note("HandleCloseWinWindow"); }
    void HandleChangeBannerSize(float size) override { Note("HandleChangeBannerSize(" + FormatFloat(size) + ")"); }
    void TrySaveStatistics() override { Note("TrySaveStatistics"); }
    Common::DealType GetDealType() override
    {
        // A query leaves a line too, so an expected journal has to include each time the deal type
        // is read.
        Note("GetDealType");
        return dealType;
    }
    void CheatWin() override { Note("CheatWin"); }
};

struct RecordingHud : Common::IHUDHandledEvents
{
    explicit RecordingHud(Journal& journal, std::string name = "hud") : log(journal), who(std::move(name)) {}
    Journal& log;
    std::string who;
    // Shared by the hint text and the win window: the later call overwrites the earlier one's
    // parameters.
    std::vector<std::any> lastParameters;
    std::vector<float> timerValues; // exact payloads, for checks finer than the journal's text

    void Note(const std::string& what) { log.push_back(who + "." + what); }
    void HandleGameStateChanged(Common::GameState state) override
    {
        Note("HandleGameStateChanged(" + std::string(Common::NameOf(state)) + ")");
    }
    void HandleBackgroundClicked() override { Note("HandleBackgroundClicked"); }
    void HandleAppstoreClosed() override { Note("HandleAppstoreClosed"); }
    void HandleShowHintText(const std::vector<std::any>& parameters) override
    {
        lastParameters = parameters;
        // A std::any has no general text form, so the line holds just the count,
        // "hud.HandleShowHintText(2)" for two parameters; the contents are in lastParameters.
        Note("HandleShowHintText(" + std::to_string(parameters.size()) + ")");
    }
    void HandleScoreValueChanged(int score) override { Note("HandleScoreValueChanged(" + std::to_string(score) + ")"); }
    void HandleMovesCountChanged(int moves) override { Note("HandleMovesCountChanged(" + std::to_string(moves) + ")"); }
    void HandleTimerValueChanged(float value) override
    {
        // 1.0001 and 1.0004 both read "1.000" in the journal but stay distinct here.
        timerValues.push_back(value);
        Note("HandleTimerValueChanged(" + FormatFloat(value) + ")");
    }
    void HandleTimeMovesChanged() override { Note("HandleTimeMovesChanged"); }
    void HandleShowWinWindow(const std::vector<std::any>& parameters) override
    {
        lastParameters = parameters;
        Note("HandleShowWinWindow(" + std::to_string(parameters.size()) + ")");
    }
    void HandleClickOnDealerInIdle() override { Note("HandleClickOnDealerInIdle"); }
    void HandleLeftHanded() override { Note("HandleLeftHanded"); }
    void HandleStartPreviousGame() override { Note("HandleStartPreviousGame"); }
    void HandleInterstitialOpened() override { Note("HandleInterstitialOpened"); }
    void HandleInterstitialClosed() override { Note("HandleInterstitialClosed"); }
    void HandleInterstitialFailed() override { Note("HandleInterstitialFailed"); }
};

// The prefix is fixed, so two of these on one journal could not be told apart.
struct RecordingBackground : Common::IBackgroundHandledEvents
{
    explicit RecordingBackground(Journal& journal) : log(journal) {}
    Journal& log;
    void HandleChangeOrientation() override { log.push_back("background.HandleChangeOrientation"); }
    void HandleChangeBackgroundType() override { log.push_back("background.HandleChangeBackgroundType"); }
};

// The "touch." prefix separates its HandlePause lines from the engine's, which have the same form.
struct RecordingTouchInput : Common::ITouchInputHandledEvents
{
    explicit RecordingTouchInput(Journal& journal) : log(journal) {}
    Journal& log;
    void HandlePause(bool isPause) override
    {
        log.push_back(std::string("touch.HandlePause(") + (isPause ? "true" : "false") + ")");
    }
    void HandleStartCheckTouchTime(float wait) override
    {
        log.push_back("touch.HandleStartCheckTouchTime(" + FormatFloat(wait) + ")");
    }
    void HandleStopCheckTouchTime() override { log.push_back("touch.HandleStopCheckTouchTime"); }
};

// A hub with all four receivers passed in.
struct WiredHub
{
    // Declared before the receivers that refer to it, so it is built first and destroyed last. A
    // copied WiredHub would have receivers still writing to the source's journal.
    Journal log;
    RecordingEngine engine{log};
    RecordingHud hud{log};
    RecordingBackground background{log};
    RecordingTouchInput touch{log};
    // Declared last and so destroyed first, while the receivers it was given still exist.
    Common::Communicator hub;

    WiredHub()
    {
        hub.SetCardEngine(&engine);
        hub.SetBackground(&background);
        hub.SetTouchInput(&touch);
        // The HUD goes in through Init, once the other three receivers are set.
        hub.Init(&hud);
    }
};

} // namespace Tindra::Testing
