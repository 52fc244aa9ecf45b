#pragma once
// A real event hub wired to receivers that write every delivery into one journal, in order
// ("engine.HandleChangeScores(120)", "hud.HandleScoreValueChanged(120)"). The counters, the touch input and
// the camera fitter are tested through it, so a test sees exactly what reached which receiver.
#include "app/events/Communicator.h"
#include "core/model/EnumNames.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace Tindra::Testing {

using Journal = std::vector<std::string>;

inline std::string FormatFloat(float value)
{
    std::ostringstream out;
    out.precision(3);
    out << std::fixed << value;
    return out.str();
}

struct JournalEngine final : Common::ICardEngine
{
    explicit JournalEngine(Journal& journal) : log(journal) {}
    Journal& log;
    std::function<void()> onChangeScores; // lets a test look at the raiser from inside a delivery

    void Note(const std::string& what) { log.push_back("engine." + what); }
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
    void HandlePlayDailyDeal(const Klondike::DailyDeal&) override { Note("HandlePlayDailyDeal"); }
    void HandleRefreshDailyDeal() override { Note("HandleRefreshDailyDeal"); }
    void HandleRedo() override { Note("HandleRedo"); }
    void HandleUIReady() override { Note("HandleUIReady"); }
    void HandleChangeScores(int score) override
    {
        Note("HandleChangeScores(" + std::to_string(score) + ")");
        if (onChangeScores)
            onChangeScores();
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
    Common::DealType GetDealType() override { return Common::DealType::Random; }
    void CheatWin() override { Note("CheatWin"); }
};

struct JournalHud final : Common::IHUDHandledEvents
{
    explicit JournalHud(Journal& journal) : log(journal) {}
    Journal& log;
    std::vector<float> timerValues; // exact payloads, for checks finer than the journal's text

    void Note(const std::string& what) { log.push_back("hud." + what); }
    void HandleGameStateChanged(Common::GameState state) override
    {
        Note("HandleGameStateChanged(" + std::string(Common::NameOf(state)) + ")");
    }
    void HandleBackgroundClicked() override { Note("HandleBackgroundClicked"); }
    void HandleAppstoreClosed() override { Note("HandleAppstoreClosed"); }
    void HandleShowHintText(const std::vector<std::any>&) override { Note("HandleShowHintText"); }
    void HandleScoreValueChanged(int score) override { Note("HandleScoreValueChanged(" + std::to_string(score) + ")"); }
    void HandleMovesCountChanged(int moves) override { Note("HandleMovesCountChanged(" + std::to_string(moves) + ")"); }
    void HandleTimerValueChanged(float value) override
    {
        timerValues.push_back(value);
        Note("HandleTimerValueChanged(" + FormatFloat(value) + ")");
    }
    void HandleTimeMovesChanged() override { Note("HandleTimeMovesChanged"); }
    void HandleShowWinWindow(const std::vector<std::any>&) override { Note("HandleShowWinWindow"); }
    void HandleClickOnDealerInIdle() override { Note("HandleClickOnDealerInIdle"); }
    void HandleLeftHanded() override { Note("HandleLeftHanded"); }
    void HandleStartPreviousGame() override { Note("HandleStartPreviousGame"); }
    void HandleInterstitialOpened() override { Note("HandleInterstitialOpened"); }
    void HandleInterstitialClosed() override { Note("HandleInterstitialClosed"); }
    void HandleInterstitialFailed() override { Note("HandleInterstitialFailed"); }
};

// The hub with both journal receivers. Touch input and background receivers register themselves and are
// picked up by Refind().
struct JournalHub
{
    Journal journal;
    JournalEngine engine{journal};
    JournalHud hud{journal};
    Common::Communicator hub;

    JournalHub()
    {
        hub.Init(&hud);
        hub.SetCardEngine(&engine);
    }
    void Refind() { hub.FindObjects(); }

    // Journal lines that start with `prefix` ("hud.HandleScore"), in order.
    std::vector<std::string> Lines(const std::string& prefix) const
    {
        std::vector<std::string> out;
        for (const auto& line : journal) {
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        }
        return out;
    }
    int Count(const std::string& line) const
    {
        int n = 0;
        for (const auto& l : journal)
            n += l == line ? 1 : 0;
        return n;
    }
};

} // namespace Tindra::Testing
