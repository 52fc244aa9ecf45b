/*
 * Fills the win window, plays its entrance and starts the next game when it closes. Control runs
 * from ShowResult, which checks the values and stores the three current figures, to Prepare, which
 * works out the bests and writes the labels, and then through the manager to Open, which binds the
 * animation to the widgets and plays it. Prepare reads the current figures, so they have to be set
 * before it. Close leaves its main work to the callback at the end of the slide: the service links
 * first, then the hub, which is asked for a random deal.
 */
#include "spider/ui/WinWindow.h"

#include "common/Constants.h"
#include "common/Culture.h"
#include "common/StringExtension.h"
#include "core/AudioPlayer.h"
#include "events/Communicator.h"
#include "host/Localization.h"
#include "host/Log.h"
#include "scoring/StatisticsManager.h"
#include "ui/UIManagerNew.h"

#include <cfloat>
#include <climits>

namespace Tindra::Spider::UI {

using Tindra::UI::Orientation;
using Tindra::UI::Widget;

namespace {

constexpr const char* PanelPath = "Panel";
constexpr const char* RegularImagePath = "Panel/Header/RegularImage";
constexpr const char* DailyImagePath = "Panel/Header/DailyImage";
constexpr const char* StripPath = "Panel/Strip";
constexpr const char* CongratulationsPath = "Panel/Strip/Congratulations";
constexpr const char* YouWonPath = "Panel/YouWon";
constexpr const char* DailyWonPath = "Panel/DailyWon";
constexpr const char* SuitModePath = "Panel/SuitMode";
constexpr const char* DailyInfoPath = "Panel/DailyInfo";
constexpr const char* DatePath = "Panel/DailyInfo/Date";
constexpr const char* CupProgressPath = "Panel/DailyInfo/Cup/Progress";
constexpr const char* FramePath = "Panel/Frame";
constexpr const char* GridPath = "Panel/Frame/Grid";
constexpr const char* CurrentScorePath = "Panel/Frame/Grid/Score/Current";
constexpr const char* CurrentTimePath = "Panel/Frame/Grid/Time/Current";
constexpr const char* CurrentMovesPath = "Panel/Frame/Grid/Moves/Current";
constexpr const char* BestScorePath = "Panel/Frame/Grid/Score/Best";
constexpr const char* BestTimePath = "Panel/Frame/Grid/Time/Best";
constexpr const char* BestMovesPath = "Panel/Frame/Grid/Moves/Best";
constexpr const char* NotePath = "Panel/Note";
constexpr const char* ButtonsPath = "Panel/Buttons";
constexpr const char* SharePath = "Panel/Buttons/Share";
constexpr const char* DailyDealsPath = "Panel/Buttons/DailyDeals";
constexpr const char* DonePath = "Panel/Buttons/Done";

constexpr const char* DefaultCupFormatTerm = "WIN_CUP_PROGRESS";
constexpr float ShareNoteSeconds = 2.5f;
const Host::Color DailySuitModeColor{255 / 255.f, 214 / 255.f, 67 / 255.f, 1};
const Host::Color RegularSuitModeColor{1, 1, 1, 1};

const char* SuitModeTerm(Common::SuitCountMode mode)
{
    switch (mode) {
    case Common::SuitCountMode::FourSuit:
        return "DEAL_FOUR_SUITS_LABEL";
    case Common::SuitCountMode::TwoSuit:
        return "DEAL_TWO_SUITS_LABEL";
    case Common::SuitCountMode::OneSuit:
        return "DEAL_ONE_SUIT_LABEL";
    }
    // A value outside the three modes gets no term, and SetSuitModeLabel then shows an empty
    // label.
    return nullptr;
}

// Null when the index is past the end or the value has another type; the match is exact, so a
// double does not pass for a float. The pointer refers into values and lasts only as long as the
// vector does.
template <class T> const T* As(const std::vector<std::any>& values, size_t index)
{
    return index < values.size() ? std::any_cast<T>(&values[index]) : nullptr;
}

// An alpha group on the element, made when the layout gave it none, so that it can fade.
Tindra::UI::AlphaGroupPart& GroupOf(Widget& w)
{
    if (!w.group)
        w.group = Tindra::UI::AlphaGroupPart{};
    return *w.group;
}

} // namespace

// --- entrance animation ----------------------------------------------------------------------------------

void WinWindowAnimation::Bind(Widget* congratulationsLabel, Widget* suitsModeLabel, Widget* grid, Widget* strip,
                              Widget* frame, Widget* buttonsBar)
{
    // The tweens hold the widgets they were made with, so a running sequence would go on changing
    // the old ones.
    _sequence.Kill();
    _congratulationsLabel = congratulationsLabel;
    _suitsModeLabel = suitsModeLabel;
    _grid = grid;
    _strip = strip;
    _frame = frame;
    _buttonsBar = buttonsBar;
}

void WinWindowAnimation::Reset()
{
    // The old sequence goes first, or it would overwrite the start values set below. After Reset
    // alone the frame, grid, buttons and labels stay at alpha 0 until Play fades them in.
    _sequence.Kill();
    for (Widget* label : {_congratulationsLabel, _suitsModeLabel})
        if (label) {
            GroupOf(*label).alpha = 0;
            label->rt.scale = {1.3f, 1.3f};
        }
    for (Widget* group : {_grid, _buttonsBar})
        if (group)
            GroupOf(*group).alpha = 0;
    if (_frame)
        GroupOf(*_frame).alpha = 0; // the frame's picture keeps its designed colour; its alpha is the group's
    if (_strip)
        _strip->rt.scale = {1, 1};
}

void WinWindowAnimation::Play()
{
    Reset();
    Common::AudioPlayer::Instance().PlaySound(Common::Constants::SoundNames::Victory);
    auto fade = [](Widget* w, float seconds) {
        return Host::Tweens::Value(0, 1, seconds, [w](float a) {
            if (w)
                GroupOf(*w).alpha = a;
        });
    };
    auto scale = [](Widget* w, float from, float to, float seconds) {
        return Host::Tweens::Value(from, to, seconds, [w](float s) {
            if (w)
                w->rt.scale = {s, s};
        });
    };
    _sequence = Host::Tweens::NewSequence();
    // The frame's fade keeps the tweening facility's default ease; the others are linear.
    _sequence.Insert(0, fade(_frame, 0.3f));
    _sequence.Insert(0, fade(_grid, 0.3f).SetEase(Host::Ease::Linear));
    _sequence.Insert(0, scale(_strip, 1, 1.1f, 0.13f).SetEase(Host::Ease::Linear));
    _sequence.Insert(0.2f, fade(_buttonsBar, 0.3f).SetEase(Host::Ease::Linear));
    _sequence.Insert(0.3f, scale(_strip, 1.1f, 1, 0.13f).SetEase(Host::Ease::Linear));
    for (Widget* label : {_congratulationsLabel, _suitsModeLabel}) {
        _sequence.Insert(0.3f, fade(label, 0.2f));
        _sequence.Insert(0.3f, scale(label, 1.3f, 1, 0.2f));
    }
}

// --- window ----------------------------------------------------------------------------------------------

WinWindow::WinWindow(Common::Communicator& hub, Links links)
    : UIScaledWindow("WinWindow"), _hub(hub), _links(std::move(links))
{
}

WinWindow::~WinWindow()
{
    // The tweens write to widgets and the note routine to this window, so both are ended before
    // the members go.
    _winWindowAnimation.Kill();
    StopAllRoutines();
}

void WinWindow::OnCreated()
{
    OnClick(SharePath, [this] { OnShareButtonClicked(); });
    OnClick(DailyDealsPath, [this] { OnDailyDealButtonClicked(); });
    OnClick(DonePath, [this] { OnDoneButtonClicked(); });
    SetVisible(NotePath, false);
}

bool WinWindow::ShowResult(const std::vector<std::any>& parameters)
{
    const int* score = As<int>(parameters, 0);
    const float* seconds = As<float>(parameters, 1);
    const int* moves = As<int>(parameters, 2);
    const auto* suits = As<Common::SuitCountMode>(parameters, 3);
    const auto* dealType = As<Common::DealType>(parameters, 4);
    // The manager is part of the check because the window opens through it. Nothing is stored
    // before the test passes, so a refused call leaves the previous figures.
    if (!score || !seconds || !moves || !suits || !dealType || !Manager()) {
        Host::Log::Error("WinWindow: the win values are not score, seconds, moves, suit mode and deal type");
        return false;
    }
    const auto* dailyDeal = As<Klondike::DailyDeal>(parameters, 5);
    const auto* oldResults = As<Klondike::WinLevelResults>(parameters, 6);
    CurrentScore = *score;
    CurrentTime = *seconds;
    CurrentMoves = *moves;
    Prepare(*suits, *dealType, dailyDeal ? std::optional(*dailyDeal) : std::nullopt,
            oldResults ? std::optional(*oldResults) : std::nullopt);
    Manager()->OpenWindow(*this);
    return true;
}

void WinWindow::Prepare(Common::SuitCountMode suitCountMode, Common::DealType dealType,
                        const std::optional<Klondike::DailyDeal>& dailyDeal,
                        const std::optional<Klondike::WinLevelResults>& oldWinLevelResults)
{
    _dealType = dealType;
    _suitCountMode = suitCountMode;
    // A daily win without its deal cannot show a day; it shows as a regular win rather than a blank date.
    _isDaily = dealType == Common::DealType::DailyDeal && dailyDeal.has_value();

    // Starting values that mean there is no best yet: 0 for score and moves, FLT_MAX for the time,
    // so that any real time is below it.
    int bestScore = 0, bestMoves = 0;
    float bestTime = FLT_MAX;
    // Tests the deal type, not _isDaily: a daily win takes its bests from the day's earlier
    // results and never from the statistics, even when its deal is missing and the regular layout
    // shows.
    if (dealType == Common::DealType::DailyDeal) {
        if (oldWinLevelResults) {
            bestScore = oldWinLevelResults->Score;
            bestTime = float(oldWinLevelResults->Time);
            bestMoves = oldWinLevelResults->Moves;
        }
    } else if (const Common::StatisticsManager* statistics = _links.statistics ? _links.statistics() : nullptr) {
        bestScore = statistics->HighScore();
        bestTime = statistics->BestTime();
        bestMoves = statistics->LeastMoves();
    }

    SetVisible(YouWonPath, true);
    SetVisible(DailyWonPath, _isDaily);
    SetVisible(DailyImagePath, _isDaily);
    SetVisible(RegularImagePath, !_isDaily);
    SetVisible(DailyInfoPath, _isDaily);
    // Close stops the note's routine without hiding the note, so one left over from the last share
    // is hidden here.
    SetVisible(NotePath, false);
    if (_isDaily) {
        // The designer's format is read again each time, since the filled text replaces it on screen.
        ForEachTree(CupProgressPath, [&](Widget& label) {
            if (!label.text)
                return;
            // The term stays on the label, so the next daily win reads the same format. With
            // CupProgress() 4 and MonthDaysCount() 30 the two values are 5 and 30.
            if (label.text->term.empty())
                label.text->term = DefaultCupFormatTerm;
            label.text->text =
                Host::Localization::GetFormatted(label.text->term, {std::to_string(dailyDeal->CupProgress() + 1),
                                                                    std::to_string(dailyDeal->MonthDaysCount())});
        });
        SetText(DatePath, Common::Culture::GeneralDateTime(dailyDeal->Date()));
    }
    ForEachTree(SuitModePath, [&](Widget& label) {
        if (label.text)
            label.text->color = _isDaily ? DailySuitModeColor : RegularSuitModeColor;
    });
    SetSuitModeLabel();

    SetText(CurrentScorePath, std::to_string(CurrentScore));
    SetText(CurrentTimePath, Extensions::StringExtension::GetFormattedTime(CurrentTime));
    SetText(CurrentMovesPath, std::to_string(CurrentMoves));
    // An empty best (no win yet) shows this game's figure.
    SetText(BestScorePath, std::to_string(bestScore != 0 ? bestScore : CurrentScore));
    SetText(BestTimePath, Extensions::StringExtension::GetFormattedTime(bestTime < FLT_MAX ? bestTime : CurrentTime));
    // INT_MAX counts as no best, just as 0 does: with either, a game of 120 moves shows 120 in
    // both places.
    SetText(BestMovesPath, std::to_string(bestMoves != 0 && bestMoves != INT_MAX ? bestMoves : CurrentMoves));
}

void WinWindow::SetSuitModeLabel()
{
    const char* term = SuitModeTerm(_suitCountMode);
    SetText(SuitModePath, term ? Host::Localization::Get(term) : std::string());
}

void WinWindow::OnLocalizeCall()
{
    SetSuitModeLabel();
}

void WinWindow::Open(const std::function<void()>& done)
{
    // A second call on an open window is dropped and its done is not called; a window that is
    // still closing may be opened again.
    if (IsOpened() && !IsClosing())
        return;
    UIScaledWindow::Open(done);
    if (_links.mediumRectangle)
        _links.mediumRectangle(true);
    // The widgets belong to the tree in use, so the binding is renewed at each opening, before
    // Play touches them.
    _winWindowAnimation.Bind(Find(CongratulationsPath), Find(SuitModePath), Find(GridPath), Find(StripPath),
                             Find(FramePath), Find(ButtonsPath));
    _winWindowAnimation.Play();
    PlacePanel();
    if (IsActive())
        SetSuitModeLabel();
}

void WinWindow::Close(const std::function<void()>& done)
{
    // Lets the ending below run once per opening, even if done is pressed twice or the back key
    // follows.
    if (!IsOpened() || IsClosing())
        return;
    _noteRoutine.Stop();
    UIScaledWindow::Close([this, done] {
        if (_links.afterClose)
            _links.afterClose();
        if (_links.mediumRectangle)
            _links.mediumRectangle(false);
        // Whatever deal was won, the next one is a random deal.
        _hub.CloseWinWindow();
        _hub.Play(Common::DealType::Random);
        if (done)
            done();
    });
}

void WinWindow::HandleOrientationChanged(Orientation orientation, Host::Vec2 screenSize)
{
    UIScaledWindow::HandleOrientationChanged(orientation, screenSize);
    if (!IsOpened())
        return;
    // The animation's targets live in the tree of one orientation; the new tree shows at its end state.
    _winWindowAnimation.Kill(true);
    if (_links.mediumRectangle) {
        _links.mediumRectangle(false);
        _links.mediumRectangle(true);
    }
}

void WinWindow::AfterPlacement()
{
    UIScaledWindow::AfterPlacement();
    PlacePanel();
}

void WinWindow::PlacePanel()
{
    Widget* content = Content();
    Widget* panel = content ? content->Find(PanelPath) : nullptr;
    if (!panel || !Manager())
        return;
    const Orientation orientation = CurrentOrientation();
    _orientation = orientation;
    Tindra::UI::RectTransform& rt = panel->rt;
    // With anchors and pivot on one point, anchoredPosition is the plain offset from that point.
    // An orientation other than these two leaves the panel as it was.
    if (orientation == Orientation::Portrait) {
        rt.anchorMin = rt.anchorMax = rt.pivot = {0.5f, 0};
        rt.anchoredPosition = {0, 100};
    } else if (orientation == Orientation::Landscape) {
        const bool tablet = Manager()->IsTablet();
        // Added to the margin, it moves the panel further in from the right edge: with right = 40
        // a tablet gets x = -190 and a phone x = -48.
        const float right = Manager()->DzOffsetMaxScaled().x;
        const float height = tablet ? 0.5f : 0.f;
        rt.anchorMin = rt.anchorMax = rt.pivot = {1, height};
        rt.anchoredPosition = tablet ? Host::Vec2{-(right + 150), 0} : Host::Vec2{-(right + 8), 8};
    }
}

void WinWindow::OnDoneButtonClicked()
{
    if (Manager())
        Manager()->CloseActiveWindow();
    // The hub hears this at the click, and once more at the end of the close slide, just before
    // the random deal.
    _hub.CloseWinWindow();
}

void WinWindow::OnDailyDealButtonClicked()
{
    if (!Manager())
        return;
    // This window leaves first, so its new random deal is under way while the player picks a day; the daily
    // deal window then replaces it with the day's deal.
    Tindra::UI::UIWindow* daily = Manager()->FindWindow("DailyDealWindow");
    // Looked up before anything closes, so without a daily deal window this one stays open.
    if (!daily)
        return;
    Manager()->CloseActiveWindow();
    Manager()->OpenWindow(*daily);
}

void WinWindow::OnShareButtonClicked()
{
    const std::string appName = _links.appName ? _links.appName() : std::string();
    // The figures come from the labels, so the shared text has them formatted as on screen. A
    // missing label or link gives an empty string, which keeps the five values in their places.
    const Widget* time = Find(CurrentTimePath);
    const Widget* score = Find(CurrentScorePath);
    _lastSharedText = Host::Localization::GetFormatted(
        "SHARE_TEXT", {appName, time && time->text ? time->text->text : std::string(),
                       score && score->text ? score->text->text : std::string(),
                       _links.iosShareLink ? _links.iosShareLink() : std::string(),
                       _links.androidShareLink ? _links.androidShareLink() : std::string()});
    if (_links.share)
        _links.share(appName, _lastSharedText);
    if (_links.afterShare)
        _links.afterShare();
    // A second press restarts the note's time: pressed at 0 and 2 s, it goes at 4.5 s; the first
    // routine, left running, would hide it at 2.5 s.
    _noteRoutine.Stop();
    _noteRoutine = StartRoutine(ShowShareNote());
}

Host::Routine WinWindow::ShowShareNote()
{
    // The stand-in share dialog is the clipboard; the note says where the text went.
    SetVisible(NotePath, true);
    // Counts real time, so the note's 2.5 s do not depend on the game clock.
    co_await Host::WaitRealSeconds(ShareNoteSeconds);
    SetVisible(NotePath, false);
}

} // namespace Tindra::Spider::UI
