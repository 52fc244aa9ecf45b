#pragma once
// The window in which the player picks a day in the calendar and plays that day's deal, or exchanges the
// day's deal for a fresh one and plays that; it also carries the daily reminder toggle. It has a portrait
// and a landscape layout, and the one calendar moves into the place of the layout shown. Every way out
// (closing, starting a deal) forgets the calendar's selection, so it always opens on today.
//
// Layout: assets/designer/windows/DailyDealWindow.json. Paths in both trees: Panel/Title, Panel/Close,
// Panel/CupPanel (MonthDay, Year, Progress, Slider/Fill), Panel/CalendarPlace, Panel/Reminder/Toggle,
// Panel/Buttons/Refresh, Panel/Buttons/Play; the calendar ("Calendar", see Calendar.h) sits in the
// portrait tree's CalendarPlace in the file. Main thread only.
#include "daily/ui/Calendar.h"
#include "host/Routine.h"
#include "ui/UIWindow.h"

#include <functional>
#include <memory>
#include <string>

namespace Tindra::Common {
class Communicator;
}

namespace Tindra::Klondike {

class DailyDealManager;

class DailyDealWindow final : public Tindra::UI::UIWindow, public Host::RoutineOwner
{
  public:
    struct Links
    {
        // Whether the table takes a new deal now; while it is still dealing (the random deal that a closed
        // win window started) the day's deal waits for it, rather than being refused.
        std::function<bool()> tableAcceptsDeal;
        // Frees what nothing refers to any more before the new deal builds its cards.
        std::function<void()> collectMemory;
        std::function<void()> showInterstitial;
        // The analytics event of a started daily deal, with the day as 20240305.
        std::function<void(const std::string& date)> logDailyDealStart;
    };

    // The hub must outlive the window; the store is looked up at each use.
    DailyDealWindow(Common::Communicator& hub, Calendar::StoreLink store, Links links = {},
                    Calendar::Design calendarDesign = {});
    ~DailyDealWindow() override;

    void Open(const std::function<void()>& done) override;
    void Close(const std::function<void()>& done) override;
    void HandleOrientationChanged(Tindra::UI::Orientation orientation, Host::Vec2 screenSize) override;
    void OnLocalizeCall() override;

    void OnPlayButtonClicked();
    void RefreshDailyDeal();
    void OnCancelButtonClicked();
    void OnPreviousMonthClick();
    void OnNextMonthClick();
    void PushNotifications(bool isOn);

    Calendar& GetCalendar() { return *_calendar; }
    // The deal the last start handed to the hub (none before the first).
    const std::optional<DailyDeal>& LastStartedDeal() const { return _lastStarted; }

  protected:
    void OnCreated() override;

  private:
    void StartSelectedDay();
    void MoveCalendar();
    Host::Routine FitCellsNextFrame();
    Host::Routine PlayWhenTableAccepts(DailyDeal deal);

    Common::Communicator& _hub;
    Calendar::StoreLink _store;
    Links _links;
    std::unique_ptr<Calendar> _calendar;
    std::unique_ptr<Tindra::UI::Widget> _calendarTree; // the calendar while neither layout holds it
    Tindra::UI::Widget* _calendarRoot = nullptr;
    std::optional<DailyDeal> _lastStarted;
    Host::RoutineHandle _fitRoutine, _playRoutine;
};

} // namespace Tindra::Klondike
