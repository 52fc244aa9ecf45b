/*
 * Builds and runs a swipeable month grid on top of a store of daily deals. Each change of month
 * goes through SetUp, which sets the outgoing cells aside, writes the headings and has LayoutGrid
 * fill the other grid; FinishSetup then removes the old cells, at once without a slide or after
 * the swipe time with one. _setupStarted is held from the start of SetUp to FinishSetup and turns
 * away further changes in between. Taps and the automatic choice of a day both end in
 * OnItemClicked, which moves the shared selected date and repaints the marks and cup panels. Init
 * must follow Bind, since SetUp does nothing without a root.
 */
#include "daily/ui/Calendar.h"

#include "common/Culture.h"
#include "daily/store/DailyClock.h"
#include "daily/store/DailyDealManager.h"
#include "host/Input.h"
#include "host/Localization.h"
#include "host/Log.h"
#include "ui/UIManagerNew.h"
#include "ui/UIWindow.h"

#include <algorithm>
#include <cmath>

namespace Tindra::Klondike {

using namespace std::chrono;
using Tindra::UI::Widget;
using Tindra::UI::WidgetKind;

namespace {

// Days count from 0 for Sunday, the same numbering as weekday::c_encoding, which LayoutGrid
// combines with the culture's first day of the week.
const char* WeekdayKey(int dayOfWeek)
{
    static const char* keys[] = {"DAILY_DEALS_SUNDAY",    "DAILY_DEALS_MONDAY",   "DAILY_DEALS_TUESDAY",
                                 "DAILY_DEALS_WEDNESDAY", "DAILY_DEALS_THURSDAY", "DAILY_DEALS_FRIDAY",
                                 "DAILY_DEALS_SATURDAY"};
    return dayOfWeek >= 0 && dayOfWeek < 7 ? keys[dayOfWeek] : "";
}

CalendarDate FirstOfMonth(CalendarDate date)
{
    return date.year() / date.month() / day(1);
}

CalendarDate AddMonths(CalendarDate date, int count)
{
    // Going through year_month carries the year (January 2024 minus 1 is December 2023) and drops
    // the day, so stepping on from the 31st cannot produce a date such as 31 February.
    const year_month ym = year_month(date.year(), date.month()) + months(count);
    return ym / day(1);
}

bool IsUnder(const Widget* widget, const Widget* root)
{
    // The walk starts at the widget itself, so root counts as under root; a null widget gives
    // false.
    for (const Widget* w = widget; w; w = w->Parent())
        if (w == root)
            return true;
    return false;
}

void SetLabel(Widget* w, const std::string& text)
{
    // Null widgets and widgets without a text part are skipped, which lets callers pass the
    // results of Find unchecked.
    if (w && w->text) {
        w->text->term.clear();
        w->text->text = text;
    }
}

} // namespace

// --- cup panel -------------------------------------------------------------------------------------------

void DailyCupParams::Bind(Widget* panel)
{
    _monthDayText = panel ? panel->Find("MonthDay") : nullptr;
    _yearText = panel ? panel->Find("Year") : nullptr;
    _cupProgressText = panel ? panel->Find("Progress") : nullptr;
    _slider = panel ? panel->Find("Slider/Fill") : nullptr;
}

void DailyCupParams::SetSelectedDate(CalendarDate date)
{
    const std::string pattern = Common::Culture::MonthDayPattern();
    const int dayNumber = int(unsigned(date.day()));
    // Only the day's padding and the order come from the pattern; the month is always the short
    // name. With "MMMM dd" the 5th is written as month then "05", with "d MMMM" as "5" then month.
    // An empty pattern gives the day first, unpadded.
    const bool twoDigits = pattern.find("dd") != std::string::npos || pattern.find("DD") != std::string::npos;
    const std::string dayText = (twoDigits && dayNumber < 10 ? "0" : "") + std::to_string(dayNumber);
    const std::string month =
        Host::Localization::Get(DailyDealManager::GetLocalizeMonth(int(unsigned(date.month())), true));
    const bool monthFirst = !pattern.empty() && (pattern[0] == 'M' || pattern[0] == 'm');
    SetLabel(_monthDayText, monthFirst ? month + " " + dayText : dayText + " " + month);
    SetLabel(_yearText, std::to_string(int(date.year())));
}

void DailyCupParams::SetCupProgress(int cupProgress, int monthDaysCount)
{
    SetLabel(_cupProgressText, std::to_string(cupProgress) + "/" + std::to_string(monthDaysCount));
    if (_slider) {
        // The bar is filled by its right anchor, with no size of its own: 12 won days of 30 give
        // 0.4, so it spans 40% of its parent's width. A month of 0 days gives 0 instead of a
        // division by zero, and at 0 the fill is hidden.
        const float share = monthDaysCount > 0 ? std::clamp(float(cupProgress) / float(monthDaysCount), 0.f, 1.f) : 0.f;
        _slider->rt.anchorMin = {0, 0};
        _slider->rt.anchorMax = {share, 1};
        _slider->rt.anchoredPosition = {};
        _slider->rt.sizeDelta = {};
        _slider->active = share > 0;
    }
}

// --- cell ------------------------------------------------------------------------------------------------

CalendarItem::CalendarItem(Widget& cell, Colors colors, bool useSelectedColor)
    : _cell(cell), _dateText(cell.Find("Number")), _passed(cell.Find("Passed")), _selected(cell.Find("Selected")),
      _colors(colors), _useSelectedColor(useSelectedColor)
{
}

void CalendarItem::SetUp(int dayNumber, bool isPassed, bool isDisabled, std::function<void(CalendarItem&)> onClick)
{
    _day = dayNumber;
    _isPassed = isPassed;
    _onClick = std::move(onClick);
    // This clears the mark left from before. Deselect may also set the number's colour from the
    // button's previous state, so the final colour is set further down, after interactable is
    // known.
    Deselect();
    const bool blank = dayNumber < 0;
    // A won day shows its cup and can be tapped whatever else holds; a blank shows nothing.
    const bool tappable = !blank && (isPassed || !isDisabled);
    if (_cell.button)
        _cell.button->interactable = tappable;
    if (_passed)
        _passed->active = !blank && isPassed;
    if (_dateText) {
        // The cup takes the number's place, so a won day has its number hidden although the text
        // is still filled in.
        _dateText->active = !blank && !isPassed;
        SetLabel(_dateText, blank ? std::string() : std::to_string(dayNumber));
        if (_dateText->text)
            _dateText->text->color = tappable ? _colors.normal : _colors.disabled;
    }
}

void CalendarItem::Click()
{
    if (_onClick && IsTappable())
        _onClick(*this);
}

bool CalendarItem::IsTappable() const
{
    return _cell.button && _cell.button->interactable;
}

bool CalendarItem::IsSelected() const
{
    return _selected && _selected->active;
}

void CalendarItem::Select()
{
    if (_selected)
        _selected->active = true;
    // A greyed day that is selected shows the mark but keeps its disabled colour; Deselect has the
    // same condition, so it cannot brighten such a day either.
    if (_useSelectedColor && IsTappable() && _dateText && _dateText->text)
        _dateText->text->color = _colors.selected;
}

void CalendarItem::Deselect()
{
    if (_selected)
        _selected->active = false;
    if (_useSelectedColor && IsTappable() && _dateText && _dateText->text)
        _dateText->text->color = _colors.normal;
}

// --- calendar --------------------------------------------------------------------------------------------

Calendar::Calendar(StoreLink store, Design design) : _store(std::move(store)), _design(design) {}

Calendar::~Calendar()
{
    // The slide callbacks hold pointers to the grids and the finishing callback holds this, so all
    // three are stopped before the object goes.
    _slideNew.Kill();
    _slideOld.Kill();
    _finish.Kill();
    if (_registered)
        Host::FrameLoop::Unregister(this);
}

void Calendar::Bind(Widget& root, Widget* portraitCupPanel, Widget* landscapeCupPanel)
{
    _root = &root;
    _gridA = root.Find("Viewport/Slide/GridA");
    _gridB = root.Find("Viewport/Slide/GridB");
    // A second Bind keeps the grid now showing; resetting it to GridA after an odd number of
    // slides would make the next change take the wrong grid for the old one.
    if (!_grid)
        _grid = _gridA;
    _monthText = root.Find("Header/Month");
    _daysOfWeek.clear();
    for (int i = 0; i < 7; ++i)
        _daysOfWeek.push_back(root.Find("Weekdays/Day" + std::to_string(i)));
    _dailyPortraitCupParams.Bind(portraitCupPanel);
    _dailyLandscapeCupParams.Bind(landscapeCupPanel);
}

void Calendar::Init(Tindra::UI::UIWindow& window)
{
    _window = &window;
    if (!_registered) {
        Host::FrameLoop::Register(this);
        _registered = true;
    }
    // The flag is static, so a new Calendar object also takes this branch and returns to the month
    // and day picked earlier. SetUp without a slide finishes before it returns, so
    // SelectNotPassedLevel already sees the new cells.
    if (_isSetStartDate) {
        ShowSelectedDate();
        SetUp(MoveDirection::None);
        SelectNotPassedLevel();
        return;
    }
    _isSetStartDate = true;
    _selectedDate = DailyClock::Today();
    _currMonthDate = FirstOfMonth(_selectedDate);
    ShowSelectedDate();
    SetUp(MoveDirection::None);
}

void Calendar::Relocalize()
{
    if (!_root || !_isSetStartDate || _setupStarted)
        return;
    ShowSelectedDate();
    SetUp(MoveDirection::None);
}

void Calendar::ShowSelectedDate()
{
    _dailyPortraitCupParams.SetSelectedDate(_selectedDate);
    _dailyLandscapeCupParams.SetSelectedDate(_selectedDate);
}

CalendarDate Calendar::FirstMonth() const
{
    const CalendarDate back = AddMonths(FirstOfMonth(DailyClock::Today()), -_design.prevMonthCount);
    // The clamp keeps a month such as 0 or 13 from forming an invalid date. With 36 months back
    // and a start of January 2019, March 2024 gives March 2021, while March 2020 gives January
    // 2019.
    const CalendarDate start =
        year(_store().StartYear()) / month(unsigned(std::clamp(_store().StartMonth(), 1, 12))) / day(1);
    return sys_days(back) > sys_days(start) ? back : start;
}

void Calendar::NextMonth()
{
    if (_setupStarted)
        return;
    // The month holding today is the last one reachable. _currMonthDate is kept on the 1st, so
    // both sides compare as whole months.
    if (sys_days(_currMonthDate) < sys_days(FirstOfMonth(DailyClock::Today()))) {
        _currMonthDate = AddMonths(_currMonthDate, 1);
        SetUp(MoveDirection::Left);
    }
}

void Calendar::PreviousMonth()
{
    if (_setupStarted)
        return;
    if (sys_days(_currMonthDate) > sys_days(FirstMonth())) {
        _currMonthDate = AddMonths(_currMonthDate, -1);
        SetUp(MoveDirection::Right);
    }
}

void Calendar::SetUp(MoveDirection moveDirection)
{
    if (_setupStarted || !_root)
        return;
    _setupStarted = true;
    // The outgoing cells stay alive in _oldItems, in grid order, because they remain visible
    // during a slide; FinishSetup removes them.
    for (CalendarItem& item : _items)
        _oldItems.push_back(std::move(item));
    _items.clear();

    const unsigned monthNumber = unsigned(_currMonthDate.month());
    if (_monthText && _monthText->text) {
        _monthText->text->term = DailyDealManager::GetLocalizeMonth(int(monthNumber), false);
        _monthText->text->text =
            Host::Localization::Get(_monthText->text->term) + " " + std::to_string(int(_currMonthDate.year()));
        _monthText->text->term.clear(); // the year follows the name, so the label is not a bare term
    }
    _monthDaysCount = int(unsigned((_currMonthDate.year() / _currMonthDate.month() / last).day()));
    const int first = Common::Culture::FirstDayOfWeek();
    // The headings rotate with the culture: with Monday (1) first, column 0 shows day 1 and column
    // 6 shows (1 + 6) % 7 = 0, Sunday.
    for (size_t i = 0; i < _daysOfWeek.size(); ++i)
        SetLabel(_daysOfWeek[i], Host::Localization::Get(WeekdayKey((first + int(i)) % 7)));

    // LayoutGrid counts the won days into this while it makes the cells, so it must be zeroed
    // before and the panels filled after.
    _cupProgress = 0;
    LayoutGrid(moveDirection);
    _dailyPortraitCupParams.SetCupProgress(_cupProgress, _monthDaysCount);
    _dailyLandscapeCupParams.SetCupProgress(_cupProgress, _monthDaysCount);
}

void Calendar::LayoutGrid(MoveDirection moveDirection)
{
    // Without a slide the month always lands in the first grid, so a cell's path is the same at every opening.
    if (moveDirection == MoveDirection::None)
        _grid = _gridB;
    Widget* oldGrid = _grid;
    _grid = (_grid == _gridA) ? _gridB : _gridA;
    if (!_grid || !oldGrid) {
        Host::Log::Error("Calendar: the layout has no Viewport/Slide/GridA and GridB");
        // Without this release every later change of month would be refused, as FinishSetup is not
        // reached on this path.
        _setupStarted = false;
        return;
    }
    const float width = _root->Find("Viewport") ? _root->Find("Viewport")->worldRect.width : 0.f;
    _slideNew.Kill();
    _slideOld.Kill();
    _finish.Kill();
    _grid->rt.anchoredPosition = {};
    if (moveDirection == MoveDirection::None) {
        oldGrid->rt.anchoredPosition = {-width, 0};
        oldGrid->active = false;
        _grid->active = true;
    } else {
        // The new grid enters from the side opposite to the movement. With a width of 700, Right
        // runs it from -700 to 0 and the old grid from 0 to 700; Left mirrors both, so the two
        // stay edge to edge.
        const float sign = moveDirection == MoveDirection::Right ? 1.f : -1.f;
        Widget* newGrid = _grid;
        newGrid->active = true;
        oldGrid->active = true;
        newGrid->rt.anchoredPosition = {-sign * width, 0};
        _slideNew = Host::Tweens::Value(-sign * width, 0, _design.swipeTime, [newGrid](float x) {
                        newGrid->rt.anchoredPosition = {x, 0};
                    }).SetUnscaled();
        _slideOld = Host::Tweens::Value(0, sign * width, _design.swipeTime, [oldGrid](float x) {
                        oldGrid->rt.anchoredPosition = {x, 0};
                    }).SetUnscaled();
    }

    // Blanks from the first day of the week that holds the 1st.
    const int firstOfWeek = Common::Culture::FirstDayOfWeek();
    const int weekdayOfFirst = int(weekday(sys_days(_currMonthDate)).c_encoding());
    // Adding 7 keeps the remainder from going negative. 1 March 2024 is a Friday (5): a week from
    // Monday (1) gives 4 blanks, one from Sunday (0) gives 5. At most 6 blanks and 31 days make 37
    // cells, which fit the 42 places.
    const int blanks = (weekdayOfFirst - firstOfWeek + 7) % 7;
    auto onClick = [this](CalendarItem& item) { OnItemClicked(item); };
    auto makeCell = [&](size_t index) -> CalendarItem& {
        Widget& cell = _grid->Add("Cell" + std::to_string(index), WidgetKind::Button);
        cell.button = Tindra::UI::ButtonPart{};
        // The items move inside their vector, so the button finds its item by its cell.
        cell.button->onClick = [this, at = &cell] {
            // During a slide the outgoing cells belong to _oldItems, so a tap on one of them finds
            // no item here and changes nothing.
            for (CalendarItem& item : _items)
                if (&item.Cell() == at)
                    return item.Click();
        };
        Widget& selected = cell.Add("Selected", WidgetKind::Image);
        selected.image = Tindra::UI::ImagePart{"ui/circle", Host::Color{0.18f, 0.62f, 0.36f, 1}};
        selected.active = false;
        Widget& passed = cell.Add("Passed", WidgetKind::Image);
        passed.image = Tindra::UI::ImagePart{"ui/cup/gold", Host::Color{1, 1, 1, 1}};
        passed.active = false;
        Widget& number = cell.Add("Number", WidgetKind::Label);
        number.rt.Stretch();
        number.text = Tindra::UI::TextPart{};
        number.text->minSize = 20;
        number.text->maxSize = 40;
        number.text->bold = true;
        _items.emplace_back(cell, _design.colors);
        PlaceCell(_items.back(), index);
        return _items.back();
    };
    _items.reserve(size_t(blanks + _monthDaysCount));
    for (int i = 0; i < blanks; ++i)
        makeCell(_items.size()).SetUp(-1, false, true, onClick);
    for (int d = 1; d <= _monthDaysCount; ++d) {
        const CalendarDate date = _currMonthDate.year() / _currMonthDate.month() / day(unsigned(d));
        const bool won = _store().IsDailyDealPuzzlePassed(date);
        CalendarItem& item = makeCell(_items.size());
        item.SetUp(d, won, IsDisabled(date), onClick);
        // Selection comes after SetUp, which deselects and decides whether the cell is tappable;
        // Select needs that for the colour. If the selected date lies in another month, no cell is
        // marked.
        if (date == _selectedDate)
            item.Select();
        if (won)
            ++_cupProgress;
    }

    if (moveDirection == MoveDirection::None) {
        FinishSetup();
    } else {
        const MoveDirection direction = moveDirection;
        _finish = Host::Tweens::NewSequence();
        _finish.AppendInterval(_design.swipeTime).AppendCallback([this, direction] {
            Host::Log::Info("SetUP finished: " + std::to_string(int(direction)));
            FinishSetup();
        });
        _finish.SetUnscaled();
    }
}

void Calendar::FinishSetup()
{
    // _grid already points to the new month's grid, so the other one is the one to hide.
    Widget* oldGrid = _grid == _gridA ? _gridB : _gridA;
    // A finger still on an old cell lets go of it before the cell goes.
    if (_window && _window->Manager()) {
        Tindra::UI::UIEventSystem& events = _window->Manager()->Events();
        if (events.Captured() && oldGrid && IsUnder(events.Captured(), oldGrid))
            events.Cancel();
    }
    for (CalendarItem& item : _oldItems)
        if (Widget* parent = item.Cell().Parent())
            parent->Remove(item.Cell());
    // The items refer to the cells just taken out of the tree, so they are dropped together with
    // them.
    _oldItems.clear();
    if (oldGrid)
        oldGrid->active = false;
    _setupStarted = false;
}

void Calendar::PlaceCell(CalendarItem& item, size_t index) const
{
    // Anchored by fractions of the grid (7 columns, 6 rows below BUTTON_OFFSET), so a cell has its place
    // from the first layout pass on and in either orientation; SetCellSize only fits the square marks.
    Widget& cell = item.Cell();
    // Cells run left to right, then down: index 9 is column 2 of row 1. Vertical anchors count
    // from the bottom, hence the 1 - top and 1 - bottom.
    const float column = float(index % 7), row = float(index / 7);
    const float top = row / 6.f, bottom = (row + 1) / 6.f;
    cell.rt.pivot = {0.5f, 0.5f};
    cell.rt.anchorMin = {column / 7.f, 1 - bottom};
    cell.rt.anchorMax = {(column + 1) / 7.f, 1 - top};
    // The offsets shrink the rows evenly to leave the strip free. In a grid 330 high, row 0 is
    // anchored from 275 to 330 and shifted by -25 and -30, giving 250 to 300; row 5 runs from 0 to
    // 50. Each row is thus (330 - 30) / 6 = 50 high.
    cell.rt.SetOffsetMin({0, -BUTTON_OFFSET * (1 - bottom)});
    cell.rt.SetOffsetMax({0, -BUTTON_OFFSET * (1 - top)});
    const float side = std::min(_cellSize.x, _cellSize.y) * 0.86f;
    for (const char* mark : {"Selected", "Passed"})
        if (Widget* w = cell.Find(mark)) {
            w->rt.anchorMin = w->rt.anchorMax = w->rt.pivot = {0.5f, 0.5f};
            w->rt.anchoredPosition = {};
            const float scale = std::string(mark) == "Passed" ? 0.8f : 1.f;
            w->rt.sizeDelta = {side * scale, side * scale};
        }
}

void Calendar::SetCellSize()
{
    // Both grids fill the viewport; the shown one has this layout's rectangle.
    if (_grid) {
        const Host::Rect r = _grid->worldRect;
        // Before the first layout pass the rectangle may be empty; the last usable size, at first
        // 100 by 100, then stays in force.
        if (r.width > 0 && r.height > BUTTON_OFFSET)
            _cellSize = {r.width / 7.f, (r.height - BUTTON_OFFSET) / 6.f};
    }
    for (size_t i = 0; i < _items.size(); ++i)
        PlaceCell(_items[i], i);
    for (size_t i = 0; i < _oldItems.size(); ++i)
        PlaceCell(_oldItems[i], i);
}

bool Calendar::IsDisabled(CalendarDate date)
{
    const CalendarDate now = DailyClock::Today();
    // A later year is refused before the store is asked, so no deals are made for it. Later days
    // of the current year do reach the store first and are greyed by the month and day checks
    // below. With 10 March 2024 as today, 11 March is greyed, while a February day depends on the
    // store alone.
    if (now.year() < _currMonthDate.year())
        return true;
    if (!_store().IsContainDailyDealPuzzle(date))
        return true;
    if (_currMonthDate.year() != now.year())
        return false;
    if (now.month() < _currMonthDate.month())
        return true;
    if (now.month() != _currMonthDate.month())
        return false;
    return date.day() > now.day();
}

void Calendar::OnItemClicked(CalendarItem& clicked)
{
    if (clicked.Day() < 1)
        return;
    _selectedDate = _currMonthDate.year() / _currMonthDate.month() / day(unsigned(clicked.Day()));
    ShowSelectedDate();
    for (CalendarItem& item : _items)
        if (&item != &clicked)
            item.Deselect();
    clicked.Select();
}

void Calendar::SelectNotPassedLevel()
{
    bool passedSelected = false;
    // Runs from the last cell backwards. If the selected day is won, the nearest earlier day not
    // yet won is picked: with the 5th selected and the 4th and 5th won, that is the 3rd. The
    // selection stays if it is not won, if no such day precedes it, or if it lies outside the
    // shown month.
    for (size_t i = _items.size(); i-- > 0;) {
        CalendarItem& item = _items[i];
        if (!passedSelected) {
            if (item.IsSelected()) {
                if (!item.IsPassed())
                    return;
                passedSelected = true;
            }
            continue;
        }
        if (item.Day() > 0 && !item.IsPassed()) {
            OnItemClicked(item);
            return;
        }
    }
}

void Calendar::Update()
{
    if (!_window || !_root || !_window->IsOpened() || !_window->Manager()) {
        // Forgetting the press here keeps one begun before the window closed from counting as a
        // swipe after it opens again.
        _isMouseDown = false;
        return;
    }
    const Host::Input::Pointer p = Host::Input::PrimaryPointer();
    if (p.down) {
        Tindra::UI::UIManagerNew& manager = *_window->Manager();
        const Widget* hit = manager.HitTest(manager.ToCanvas(p.position));
        // Only a press whose topmost hit lies inside the calendar starts a swipe, so dragging on
        // something drawn over it does not turn the page.
        if (hit && IsUnder(hit, _root)) {
            _isMouseDown = true;
            _mouseDownStartX = p.position.x;
        }
    }
    if (_isMouseDown && p.held) {
        const float dx = p.position.x - _mouseDownStartX;
        if (std::fabs(dx) > _design.swipeMinOffset) {
            // One press changes the month at most once, however far the finger goes on, and is
            // used up even if the change is refused. With the default offset of 50, a move of -60
            // asks for the next month and exactly 50 does nothing.
            _isMouseDown = false;
            if (dx < 0)
                NextMonth();
            else
                PreviousMonth();
        }
    }
    if (p.up)
        _isMouseDown = false;
}

} // namespace Tindra::Klondike
