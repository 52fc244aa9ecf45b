#pragma once
// The month view of the daily deal window: a grid of one month's days in which the player picks the day to
// play. Won days show a cup and stay tappable; days the store cannot offer, and days after today, are
// greyed and cannot be tapped. Month buttons and a horizontal swipe change the month with a slide of both
// grids (0.4 s, unscaled time); a change is refused while the previous slide runs. The cup panels (one per
// orientation) show the picked day and the month's won days out of its days.
//
// The calendar works on the subtree "Calendar" of its window (Header/Previous, Header/Month, Header/Next,
// Weekdays/Day0..Day6, Viewport/Slide/GridA and GridB, the viewport clipping the slide) and on the two cup
// panels; it builds the day cells itself (GridA/Cell<i> with Number, Passed and Selected). The selected
// day and the shown month are static, so they survive the window closing until Clear(). Main thread only.
#include "common/model/DailyDeal.h"
#include "host/FrameLoop.h"
#include "host/Math.h"
#include "host/Tween.h"
#include "ui/Widget.h"

#include <chrono>
#include <functional>
#include <vector>

namespace Tindra::UI {
class UIWindow;
}

namespace Tindra::Klondike {

class DailyDealManager;

// One cup panel: the picked day ("Mar 5" or "5. Mar" by the culture), its year, and the month's progress.
class DailyCupParams
{
  public:
    // panel holds MonthDay, Year, Progress and Slider/Fill; null binds nothing.
    void Bind(Tindra::UI::Widget* panel);
    void SetSelectedDate(CalendarDate date);
    void SetCupProgress(int cupProgress, int monthDaysCount);

  private:
    Tindra::UI::Widget *_monthDayText = nullptr, *_yearText = nullptr, *_cupProgressText = nullptr, *_slider = nullptr;
};

// One day cell.
class CalendarItem
{
  public:
    struct Colors
    {
        Host::Color normal{0.12f, 0.14f, 0.16f, 1};
        Host::Color selected{1, 1, 1, 1};
        Host::Color disabled{0.12f, 0.14f, 0.16f, 0.3f};
    };

    // The cell's widget (made by the calendar) with its children Number, Passed and Selected.
    CalendarItem(Tindra::UI::Widget& cell, Colors colors, bool useSelectedColor = true);
    // day -1 is a blank before the 1st.
    void SetUp(int day, bool isPassed, bool isDisabled, std::function<void(CalendarItem&)> onClick);
    void Select();
    void Deselect();
    // A tap: the click handler, when the cell can be tapped.
    void Click();
    bool IsSelected() const;
    bool IsPassed() const { return _isPassed; }
    bool IsTappable() const;
    int Day() const { return _day; }
    Tindra::UI::Widget& Cell() const { return _cell; }

  private:
    Tindra::UI::Widget& _cell;
    Tindra::UI::Widget *_dateText, *_passed, *_selected;
    Colors _colors;
    bool _useSelectedColor;
    int _day = -1;
    bool _isPassed = false;
    std::function<void(CalendarItem&)> _onClick;
};

// The calendar's designer values.
struct CalendarDesign
{
    float swipeMinOffset = 50; // screen pixels
    float swipeTime = 0.4f;    // seconds
    int prevMonthCount = 36;
    CalendarItem::Colors colors;
};

class Calendar final : public Host::IFrameComponent
{
  public:
    enum class MoveDirection
    {
        None = 0,
        Right = 1, // to the previous month: the grid slides to the right
        Left = 2   // to the next month: the grid slides to the left
    };
    static constexpr float BUTTON_OFFSET = 30; // kept free above the rows, UI units

    using Design = CalendarDesign;

    // The daily deals, looked up at each use: a relaunch makes a new store.
    using StoreLink = std::function<DailyDealManager&()>;
    explicit Calendar(StoreLink store, Design design = {});
    ~Calendar() override;
    Calendar(const Calendar&) = delete;
    Calendar& operator=(const Calendar&) = delete;

    // root: the "Calendar" element; the cup panels of the two orientations. Called again when the tree is
    // moved between layouts (the widgets stay the same objects).
    void Bind(Tindra::UI::Widget& root, Tindra::UI::Widget* portraitCupPanel, Tindra::UI::Widget* landscapeCupPanel);
    // Shows the calendar in its window; swipes are watched from now on.
    void Init(Tindra::UI::UIWindow& window);
    void NextMonth();
    void PreviousMonth();
    void SetCellSize();
    // Shows the month again in the current language: names, the week's first day, the panels' date order.
    void Relocalize();
    // Forgets the selection; the selected date stays readable.
    static void Clear() { _isSetStartDate = false; }

    static CalendarDate SelectedDate() { return _selectedDate; }
    static CalendarDate ShownMonth() { return _currMonthDate; }
    int CupProgress() const { return _cupProgress; }
    int MonthDaysCount() const { return _monthDaysCount; }
    bool IsSetupStarted() const { return _setupStarted; }
    const std::vector<CalendarItem>& Items() const { return _items; }
    // The first allowed month: the later of prevMonthCount months back and the store's first month.
    CalendarDate FirstMonth() const;

    // Whether a day of the shown month is greyed (the order of the checks matters: the store may make the
    // day's deal on the way).
    bool IsDisabled(CalendarDate day);
    // A tap on a day cell.
    void OnItemClicked(CalendarItem& item);

    // --- per frame: the swipe ---
    void Update() override;

  private:
    void SetUp(MoveDirection moveDirection);
    void LayoutGrid(MoveDirection moveDirection);
    void SelectNotPassedLevel();
    void ShowSelectedDate();
    void PlaceCell(CalendarItem& item, size_t index) const;
    void FinishSetup();

    static inline CalendarDate _currMonthDate{};
    static inline CalendarDate _selectedDate{};
    static inline bool _isSetStartDate = false;

    StoreLink _store;
    Design _design;
    Tindra::UI::UIWindow* _window = nullptr;
    Tindra::UI::Widget* _root = nullptr;
    Tindra::UI::Widget *_gridA = nullptr, *_gridB = nullptr, *_grid = nullptr;
    Tindra::UI::Widget* _monthText = nullptr;
    std::vector<Tindra::UI::Widget*> _daysOfWeek;
    DailyCupParams _dailyPortraitCupParams, _dailyLandscapeCupParams;
    std::vector<CalendarItem> _items, _oldItems;
    int _cupProgress = 0;
    int _monthDaysCount = 0;
    bool _setupStarted = false;
    Host::Tween _slideNew, _slideOld;
    Host::Sequence _finish;
    bool _isMouseDown = false;
    float _mouseDownStartX = 0;
    bool _registered = false;
    Host::Vec2 _cellSize{100, 100};
};

} // namespace Tindra::Klondike
