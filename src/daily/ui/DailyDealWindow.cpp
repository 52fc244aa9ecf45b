/*
 * Connects the daily deal window's widgets to the calendar and the deal store, and turns the
 * selected day into a DailyDeal for the hub. One calendar tree is shared by both layouts and is
 * re-parented on creation, opening and rotation. Play and Refresh both end in StartSelectedDay,
 * which reads the calendar's static selection, clears it, and then hands the deal over at once or
 * through a routine that waits for the table. Cell fitting also runs as a routine, because it
 * depends on a finished layout.
 */
#include "daily/ui/DailyDealWindow.h"

#include "daily/store/DailyDealManager.h"
#include "events/Communicator.h"
#include "host/Clock.h"
#include "host/Log.h"
#include "settings/KlondikeGameSettings.h"
#include "ui/UIManagerNew.h"

namespace Tindra::Klondike {

using namespace std::chrono;
using Tindra::UI::Orientation;
using Tindra::UI::Widget;

namespace {

constexpr const char* CalendarPlacePath = "Panel/CalendarPlace";
constexpr const char* CupPanelPath = "Panel/CupPanel";
constexpr float MaxWaitForTableSeconds = 10.f;

// Sets the handler on the widget itself, adding the button part if the layout gave it none, so the
// binding travels with the calendar tree when that moves. A null root or an unknown path is
// skipped silently.
void BindButton(Widget* root, const char* path, std::function<void()> handler)
{
    Widget* w = root ? root->Find(path) : nullptr;
    if (!w)
        return;
    if (!w->button)
        w->button = Tindra::UI::ButtonPart{};
    w->button->onClick = std::move(handler);
}

} // namespace

// The store link is copied into _store before the parameter is moved into the calendar; members
// initialise in declaration order, so _calendar has to stay declared after _store.
DailyDealWindow::DailyDealWindow(Common::Communicator& hub, Calendar::StoreLink store, Links links,
                                 Calendar::Design calendarDesign)
    : UIWindow("DailyDealWindow"), _hub(hub), _store(store), _links(std::move(links)),
      _calendar(std::make_unique<Calendar>(std::move(store), calendarDesign))
{
}

DailyDealWindow::~DailyDealWindow()
{
    // The routines go first: a pending cell fit would otherwise resume into a calendar that no
    // longer exists.
    StopAllRoutines();
    _calendar.reset();
}

void DailyDealWindow::OnCreated()
{
    OnClick("Panel/Close", [this] { OnCancelButtonClicked(); });
    OnClick("Panel/Buttons/Play", [this] { OnPlayButtonClicked(); });
    OnClick("Panel/Buttons/Refresh", [this] { RefreshDailyDeal(); });
    OnToggle("Panel/Reminder/Toggle", [this](bool on) { PushNotifications(on); });

    _calendarRoot = nullptr;
    // The first match wins, so a second calendar in the other layout would be ignored.
    ForEachTree(std::string(CalendarPlacePath) + "/Calendar", [&](Widget& w) {
        if (!_calendarRoot)
            _calendarRoot = &w;
    });
    if (!_calendarRoot) {
        Host::Log::Error("DailyDealWindow: the layout has no " + std::string(CalendarPlacePath) + "/Calendar");
        return;
    }
    // Both cup panels are passed in because they stay in their own layouts while the calendar
    // moves between them.
    _calendar->Bind(*_calendarRoot, Root().Find("Portrait/" + std::string(CupPanelPath)),
                    Root().Find("Landscape/" + std::string(CupPanelPath)));
    BindButton(_calendarRoot, "Header/Previous", [this] { OnPreviousMonthClick(); });
    BindButton(_calendarRoot, "Header/Next", [this] { OnNextMonthClick(); });
    MoveCalendar();
}

// Puts the calendar into the place of the current layout and does nothing when it is already
// there. In landscape without a "Landscape" tree it falls back to "Portrait/Panel/CalendarPlace".
void DailyDealWindow::MoveCalendar()
{
    if (!_calendarRoot)
        return;
    const bool landscape = CurrentOrientation() == Orientation::Landscape && Root().Find("Landscape");
    Widget* place = Root().Find(std::string(landscape ? "Landscape/" : "Portrait/") + CalendarPlacePath);
    if (!place || _calendarRoot->Parent() == place)
        return;
    // The destination was checked above, so the tree is never detached with nowhere to go; the
    // local pointer owns it between removal and adding.
    std::unique_ptr<Widget> tree = _calendarRoot->Parent()->Remove(*_calendarRoot);
    Widget& moved = place->Add(std::move(tree));
    moved.rt.Stretch();
}

void DailyDealWindow::Open(const std::function<void()>& done)
{
    // A window that is still closing may be opened again; one that is already open returns here
    // without calling done.
    if (IsOpened() && !IsClosing())
        return;
    UIWindow::Open(done);
    // The toggle shows what is stored, so that opening the window never suggests a reminder that is off.
    SetOn("Panel/Reminder/Toggle", KlondikeGameSettings::SubscribeToDailyPushNotification());
    MoveCalendar();
    _calendar->Init(*this);
    _fitRoutine.Stop();
    _fitRoutine = StartRoutine(FitCellsNextFrame());
}

void DailyDealWindow::Close(const std::function<void()>& done)
{
    if (!IsOpened())
        return;
    Calendar::Clear();
    UIWindow::Close(done);
}

void DailyDealWindow::HandleOrientationChanged(Orientation orientation, Host::Vec2 screenSize)
{
    UIWindow::HandleOrientationChanged(orientation, screenSize);
    MoveCalendar();
    // A closed window needs no fit now, since Open starts one itself.
    if (IsActive() && IsOpened()) {
        _fitRoutine.Stop();
        _fitRoutine = StartRoutine(FitCellsNextFrame());
    }
}

void DailyDealWindow::OnLocalizeCall()
{
    if (IsOpened())
        _calendar->Relocalize();
}

Host::Routine DailyDealWindow::FitCellsNextFrame()
{
    // The grids have their size only after a layout pass that has them shown: the end of the next frame.
    co_await Host::NextFrame();
    co_await Host::EndOfFrame();
    _calendar->SetCellSize();
}

void DailyDealWindow::OnPreviousMonthClick()
{
    _calendar->PreviousMonth();
}

void DailyDealWindow::OnNextMonthClick()
{
    _calendar->NextMonth();
}

void DailyDealWindow::OnCancelButtonClicked()
{
    if (Manager())
        Manager()->CloseActiveWindow();
}

void DailyDealWindow::PushNotifications(bool isOn)
{
    KlondikeGameSettings::SetSubscribeToDailyPushNotification(isOn);
}

void DailyDealWindow::RefreshDailyDeal()
{
    const CalendarDate selected = Calendar::SelectedDate();
    if (!_store().IsContainDailyDealPuzzle(selected))
        return;
    // StartSelectedDay fetches the puzzle by date again, so it plays what the store holds after
    // this exchange.
    _store().RefreshDailyDeal(selected, _store().GetDailyDealPuzzle(selected));
    StartSelectedDay();
}

void DailyDealWindow::OnPlayButtonClicked()
{
    StartSelectedDay();
}

void DailyDealWindow::StartSelectedDay()
{
    const CalendarDate selected = Calendar::SelectedDate();
    // The date's validity is tested first, so an invalid selection reaches neither the store nor
    // the month arithmetic below.
    if (!selected.ok() || !_store().IsContainDailyDealPuzzle(selected)) {
        Host::Log::Warning("DailyDealWindow: the selected day has no deal to play");
        return;
    }
    Calendar::Clear();
    if (_links.collectMemory)
        _links.collectMemory();
    // The cup counts of the selected day's own month: the player may have moved to another month after
    // picking the day, and the shown month's counts would then belong to a different cup.
    const bool won = _store().IsDailyDealPuzzlePassed(selected);
    // Year/month/last gives the month's final day, for example 29 for February 2024.
    const int monthDays = int(unsigned((selected.year() / selected.month() / last).day()));
    int wonDays = 0;
    for (int d = 1; d <= monthDays; ++d)
        wonDays += _store().IsDailyDealPuzzlePassed(selected.year() / selected.month() / day(unsigned(d)));
    // The selected day is left out of the won count, so replaying it does not count it twice: with
    // 5 days won in March 2024, a won day passes 4 of 31 and an unwon day passes 5 of 31.
    DailyDeal deal(selected, wonDays - (won ? 1 : 0), monthDays, _store().GetDailyDealPuzzle(selected));
    _lastStarted = deal;
    // A deal still waiting from an earlier start is dropped, or both would reach the hub. Without
    // a tableAcceptsDeal link the deal goes out at once.
    _playRoutine.Stop();
    if (_links.tableAcceptsDeal && !_links.tableAcceptsDeal())
        _playRoutine = StartRoutine(PlayWhenTableAccepts(deal));
    else
        _hub.PlayDailyDeal(deal);
    // Closes only when this window is on top, because CloseActiveWindow would otherwise hit
    // another window.
    if (Manager() && !Manager()->Stack().empty() && Manager()->Stack().back() == this)
        Manager()->CloseActiveWindow();
    if (_links.showInterstitial)
        _links.showInterstitial();
    if (_links.logDailyDealStart)
        _links.logDailyDealStart(ConvertDateTimeToString(selected));
}

// The deal is taken by value so that the suspended routine keeps its own copy after
// StartSelectedDay has returned. It is started only when tableAcceptsDeal is set, which is why the
// wait calls it unchecked.
Host::Routine DailyDealWindow::PlayWhenTableAccepts(DailyDeal deal)
{
    // A table that never comes to accept a deal is not waited for beyond the limit; the hub then refuses it
    // as it would have at once.
    const double until = Host::Time::UnscaledTimeSinceStart() + MaxWaitForTableSeconds;
    co_await Host::WaitWhile(
        [this, until] { return !_links.tableAcceptsDeal() && Host::Time::UnscaledTimeSinceStart() < until; });
    _hub.PlayDailyDeal(deal);
}

} // namespace Tindra::Klondike
