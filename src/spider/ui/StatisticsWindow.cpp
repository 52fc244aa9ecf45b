/*
 * Shows the game statistics as rows with one column per suit count, of which one is visible at a
 * time. The rows of the portrait and landscape trees are matched to statistics by name once, at
 * creation. Opening, a tab, a turn of the screen, a language change and a confirmed reset all end
 * in Refill, which restarts a single routine: it writes the values into both trees, waits for the
 * frame's layout and then evens out the text sizes. The mode shown is kept here, apart from the
 * game's own setting, and the game is paused from opening to closing.
 */
#include "spider/ui/StatisticsWindow.h"

#include "common/Constants.h"
#include "common/model/EnumNames.h"
#include "host/Localization.h"
#include "host/Log.h"
#include "scoring/SpiderStatisticsManager.h"
#include "settings/SpiderGameSettings.h"
#include "spider/SpiderServices.h"
#include "ui/UIManagerNew.h"
#include "ui/windows/AlertWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Tindra::Spider::UI {

using Common::SuitCountMode;
using Tindra::UI::Orientation;
using Tindra::UI::Widget;

namespace {
constexpr const char* OneTab = "Panel/Header/Tabs/One";
constexpr const char* TwoTab = "Panel/Header/Tabs/Two";
constexpr const char* FourTab = "Panel/Header/Tabs/Four";
constexpr const char* ModePath = "Panel/Mode";
constexpr const char* ListPath = "Panel/List";
constexpr const char* RowsPath = "Panel/List/Rows";
constexpr const char* ResetPath = "Panel/Buttons/Reset";
constexpr const char* DonePath = "Panel/Buttons/Done";
// The first rows (counts, rate, scores and times) share one text size, the moves and streaks another.
constexpr size_t FirstSizeGroup = 9;

// Gives null for a value outside the three modes; FillRows then leaves the mode label blank.
const char* ModeTerm(SuitCountMode mode)
{
    switch (mode) {
    case SuitCountMode::FourSuit:
        return "DEAL_FOUR_SUITS_LABEL";
    case SuitCountMode::TwoSuit:
        return "DEAL_TWO_SUITS_LABEL";
    case SuitCountMode::OneSuit:
        return "DEAL_ONE_SUIT_LABEL";
    }
    return nullptr;
}

// Puts in finished text and clears the term, so the label no longer names a localisation entry. A
// missing widget or one without a text part is passed over, so a row may lack a column.
void SetLabel(Widget* label, const std::string& text)
{
    if (label && label->text) {
        label->text->term.clear();
        label->text->text = text;
    }
}

// Cells keep the order of the layout's rows, which decides their size group later. They point into
// the widget tree, so the tree must outlive them. A missing tree or row list gives an empty
// result.
std::vector<StatisticsCellView> CellsOf(Widget* tree)
{
    std::vector<StatisticsCellView> cells;
    Widget* rows = tree ? tree->Find(RowsPath) : nullptr;
    if (!rows)
        return cells;
    for (const auto& row : rows->Children()) {
        const auto type = Common::ParseEnum<GameStatisticsType>(row->name);
        if (!type) {
            // A row must name the statistic it shows; one that does not is a fault of the layout file.
            Host::Log::Error("StatisticsWindow: the row \"" + row->name + "\" names no statistic");
            // A skipped row leaves no gap: the cells after it move up by one, and the row that
            // would have been tenth joins the first size group.
            continue;
        }
        cells.emplace_back(*row, *type);
    }
    return cells;
}

} // namespace

// --- StatisticsCellView --------------------------------------------------------------------------------

StatisticsCellView::StatisticsCellView(Widget& row, GameStatisticsType type)
    : _row(row), _type(type), _title(row.Find("Title")), _suitOneValue(row.Find("One")), _suitTwoValue(row.Find("Two")),
      _suitFourValue(row.Find("Four"))
{
}

void StatisticsCellView::SetTitle(const std::string& text)
{
    SetLabel(_title, text);
}

// The title stands for the whole row here; the result is 0 when it has no text part.
float StatisticsCellView::TextSize() const
{
    return _title && _title->text ? _title->text->fittedSize : 0.f;
}

// Sets the upper limit for the title and all three values, so a number is never drawn larger than
// the shared title size.
void StatisticsCellView::SetTextSize(float size)
{
    for (Widget* label : {_title, _suitOneValue, _suitTwoValue, _suitFourValue})
        if (label && label->text)
            label->text->capSize = size;
}

void StatisticsCellView::SetSuitOneValue(const std::string& text)
{
    SetLabel(_suitOneValue, text);
}

void StatisticsCellView::SetSuitTwoValue(const std::string& text)
{
    SetLabel(_suitTwoValue, text);
}

void StatisticsCellView::SetSuitFourValue(const std::string& text)
{
    SetLabel(_suitFourValue, text);
}

// All three columns are hidden first, so at most one is visible afterwards; an unknown mode leaves
// the title alone.
void StatisticsCellView::ShowValue(SuitCountMode mode)
{
    for (Widget* value : {_suitOneValue, _suitTwoValue, _suitFourValue})
        if (value)
            value->active = false;
    Widget* shown = mode == SuitCountMode::OneSuit    ? _suitOneValue
                    : mode == SuitCountMode::TwoSuit  ? _suitTwoValue
                    : mode == SuitCountMode::FourSuit ? _suitFourValue
                                                      : nullptr;
    if (shown)
        shown->active = true;
}

// --- StatisticsWindow ----------------------------------------------------------------------------------

StatisticsWindow::StatisticsWindow(std::function<SpiderStatisticsManager*()> statistics, IGameAnalytics& analytics)
    : UIWindow("StatisticsWindow"), _statistics(std::move(statistics)), _analytics(analytics)
{
}

StatisticsWindow::~StatisticsWindow()
{
    // A fill may still be waiting for the end of the frame, and it would go on to use the cells.
    StopAllRoutines();
}

void StatisticsWindow::OnCreated()
{
    // Only the tab that turns on acts, since it carries the new mode; a tab turning off needs no
    // refill of its own.
    OnToggle(OneTab, [this](bool on) {
        if (on)
            OnSuitCountModeChangeClick(SuitCountMode::OneSuit);
    });
    OnToggle(TwoTab, [this](bool on) {
        if (on)
            OnSuitCountModeChangeClick(SuitCountMode::TwoSuit);
    });
    OnToggle(FourTab, [this](bool on) {
        if (on)
            OnSuitCountModeChangeClick(SuitCountMode::FourSuit);
    });
    OnClick(ResetPath, [this] { OnResetButtonClicked(); });
    OnClick(DonePath, [this] { OnDoneButtonClicked(); });
    _portraitCells = CellsOf(Root().Find("Portrait"));
    _landscapeCells = CellsOf(Root().Find("Landscape"));
}

void StatisticsWindow::Init(Tindra::UI::UIManagerNew& manager, Orientation orientation, Host::Vec2 screenSize)
{
    UIWindow::Init(manager, orientation, screenSize);
    // A window over this one (the reset's alert) resumes the game when it closes; while this window stays
    // open the game stays paused.
    manager.AddOnWindowClose([this](Tindra::UI::UIWindow& closed) {
        // This window's own closing must not pause the game again after Close has resumed it, so
        // both the closed window and the closing state are checked.
        if (&closed != this && Manager() && Manager()->IsWindowOpen(this) && IsOpened() && !IsClosing())
            Manager()->Hub().Pause(true);
    });
}

// Falls back to the portrait cells when the landscape tree gave no rows. FillRows makes the same
// choice when it picks the cells to measure, so the two must stay in step.
const std::vector<StatisticsCellView>& StatisticsWindow::Cells() const
{
    const bool landscape = CurrentOrientation() == Orientation::Landscape && !_landscapeCells.empty();
    return landscape ? _landscapeCells : _portraitCells;
}

void StatisticsWindow::Open(const std::function<void()>& done)
{
    // A second call while open does nothing, and done is not called from here. A window that is
    // still closing may be opened again.
    if (IsOpened() && !IsClosing())
        return;
    if (Manager())
        Manager()->Hub().Pause(true);
    UIWindow::Open(done);
    // The mode shown starts from the game's setting at every opening.
    _suitCountMode = SpiderGameSettings::SuitCountMode();
    SetOn(OneTab, _suitCountMode == SuitCountMode::OneSuit);
    SetOn(TwoTab, _suitCountMode == SuitCountMode::TwoSuit);
    SetOn(FourTab, _suitCountMode == SuitCountMode::FourSuit);
    ApplyAnchors();
    // The velocity is cleared with the offset, or a scroll still running from the last visit would
    // carry the list away from the top.
    ForEachTree(ListPath, [](Widget& list) {
        if (list.scroll)
            list.scroll->offset = {}, list.scroll->velocity = {};
    });
    // Comes after the base opening, because Refill returns at once while the window is inactive.
    Refill();
}

void StatisticsWindow::Close(const std::function<void()>& done)
{
    // Without this check, closing a window that is not open would resume a game that something
    // else has paused.
    if (!IsOpened())
        return;
    if (Manager())
        Manager()->Hub().Pause(false);
    UIWindow::Close(done);
}

void StatisticsWindow::HandleOrientationChanged(Orientation orientation, Host::Vec2 screenSize)
{
    UIWindow::HandleOrientationChanged(orientation, screenSize);
    if (!Manager())
        return;
    ApplyAnchors();
    // Only a turn to portrait goes back to the top; a turn to landscape keeps the scroll position.
    if (orientation == Orientation::Portrait)
        ForEachTree(ListPath, [](Widget& list) {
            if (list.scroll)
                list.scroll->offset = {}, list.scroll->velocity = {};
        });
    // The other tree shows the same mode.
    SetOn(OneTab, _suitCountMode == SuitCountMode::OneSuit);
    SetOn(TwoTab, _suitCountMode == SuitCountMode::TwoSuit);
    SetOn(FourTab, _suitCountMode == SuitCountMode::FourSuit);
    Refill();
}

void StatisticsWindow::OnLocalizeCall()
{
    Refill();
}

void StatisticsWindow::ApplyAnchors()
{
    // Rows span the middle of a wide screen, where a number stays close to its title.
    const bool landscape = CurrentOrientation() == Orientation::Landscape;
    // With position and size delta at zero, the anchors alone set the width: 0 to 1 in portrait
    // spans the whole parent.
    ForEachTree(RowsPath, [&](Widget& rows) {
        rows.rt.anchorMin.x = landscape ? _landscapeAnchorMin : 0.f;
        rows.rt.anchorMax.x = landscape ? _landscapeAnchorMax : 1.f;
        rows.rt.anchoredPosition.x = 0;
        rows.rt.sizeDelta.x = 0;
    });
    // Landscape scrolls its rows. A portrait phone shows them all, unless its unsafe borders leave too
    // little height: then it scrolls too rather than cut the last rows off.
    ForEachTree(ListPath, [](Widget& list) {
        if (list.scroll)
            list.scroll->vertical = true;
    });
}

void StatisticsWindow::OnSuitCountModeChangeClick(SuitCountMode suitCountMode)
{
    // Only what is shown changes; the game's own suit setting stays as it is.
    _suitCountMode = suitCountMode;
    SetOn(OneTab, _suitCountMode == SuitCountMode::OneSuit);
    SetOn(TwoTab, _suitCountMode == SuitCountMode::TwoSuit);
    SetOn(FourTab, _suitCountMode == SuitCountMode::FourSuit);
    Refill();
}

void StatisticsWindow::OnResetButtonClicked()
{
    if (!Manager())
        return;
    auto* alert = Manager()->GetWindow<Tindra::UI::AlertWindow>();
    if (!alert)
        return;
    using Host::Localization;
    // Runs only on confirmation. The statistics are looked up at that moment rather than when the
    // alert opens; if there are none, the rows are still refilled and the event is still logged.
    alert->OnOkButtonClicked = [this] {
        if (SpiderStatisticsManager* statistics = _statistics())
            statistics->Reset();
        Refill();
        _analytics.LogEvent(Common::Constants::Analytics::Category::Statistics,
                            Common::Constants::Analytics::Names::Reset, {}, std::nullopt);
    };
    // The alert is fetched from the manager by type and may carry a handler from an earlier use,
    // so this one is cleared before opening.
    alert->OnCancelButtonClicked = nullptr;
    alert->IsHandleFadeClick = true;
    alert->Prepare(Localization::Get("ALERT_TITLE"), Localization::Get("RESET_STATS_BODY"), "",
                   Localization::Get("YES_BUTTON"), Localization::Get("NO_BUTTON"), "", true);
    Manager()->OpenWindow(*alert);
}

void StatisticsWindow::OnDoneButtonClicked()
{
    // Closes whichever window the manager holds as active, rather than naming this one.
    if (Manager())
        Manager()->CloseActiveWindow();
}

void StatisticsWindow::Refill()
{
    if (!IsActive())
        return;
    // Stopping the previous fill first leaves at most one waiting for the end of the frame. Two
    // refills in one frame thus measure the titles once, for the later one.
    StopAllRoutines();
    StartRoutine(FillRows());
}

Host::Routine StatisticsWindow::FillRows()
{
    const char* term = ModeTerm(_suitCountMode);
    // Both trees are written, not just the visible one, so a turn of the screen finds its label
    // already set.
    ForEachTree(ModePath, [&](Widget& label) { SetLabel(&label, term ? Host::Localization::Get(term) : ""); });
    // The values go in at once, so nothing stale shows for a frame; the sizes need this frame's layout.
    const SpiderStatisticsManager* statistics = _statistics();
    for (auto* cells : {&_portraitCells, &_landscapeCells})
        for (StatisticsCellView& cell : *cells) {
            const std::string name(Common::NameOf(cell.Type()));
            // The key is the record, a dot and the statistic's name. The record names are spelled
            // out because they differ from the enum's: TwoSuit is stored under "TwoSuits". Without
            // a manager or a value the cell becomes empty instead of keeping its old text.
            auto value = [&](const char* record) {
                const auto text = statistics ? statistics->GetValueText(std::string(record) + "." + name)
                                             : std::optional<std::string>{};
                return text.value_or("");
            };
            cell.SetSuitOneValue(value("OneSuit"));
            cell.SetSuitTwoValue(value("TwoSuits"));
            cell.SetSuitFourValue(value("FourSuits"));
            cell.ShowValue(_suitCountMode);
        }
    // Nothing looked up before this wait is used after it: the cells and the scale are read
    // afresh, as the orientation may have changed.
    co_await Host::EndOfFrame();
    // Each size group takes the size its longest title fits at, so the columns read evenly.
    std::vector<StatisticsCellView>& cells =
        CurrentOrientation() == Orientation::Landscape && !_landscapeCells.empty() ? _landscapeCells : _portraitCells;
    const float ppu = Manager() ? Manager()->CanvasScale() : 1.f;
    // Works on the rows from first up to but not including last, cut to the number of cells, so a
    // short list is no problem. The first pass finds the smallest size, the second applies it to
    // the group.
    auto equalise = [&](size_t first, size_t last) {
        float smallest = std::numeric_limits<float>::infinity();
        for (size_t i = first; i < last && i < cells.size(); ++i) {
            Widget* title = cells[i].Row().Find("Title");
            // A title without width has not been laid out and would give a meaningless size.
            if (!title || !title->text || title->localRect.width <= 0)
                continue;
            // Measures on a copy with the limit lifted. With the cap of an earlier fill still on,
            // sizes could only shrink: after a cap of 20, a title with room for 24 would measure
            // 20 again.
            Tindra::UI::TextPart t = *title->text;
            t.capSize = std::numeric_limits<float>::infinity();
            Tindra::UI::UILayout::FitText(t, title->localRect.width, title->localRect.height, ppu);
            smallest = std::min(smallest, t.fittedSize);
        }
        // Still infinite when no title could be measured, and the old caps then stay. Otherwise
        // titles fitting at 30, 26 and 28 all get 26, values included.
        if (std::isfinite(smallest))
            for (size_t i = first; i < last && i < cells.size(); ++i)
                cells[i].SetTextSize(smallest);
    };
    // Rows 0 to 8 form the first group and row 9 onward the second. With nine rows or fewer the
    // second call finds nothing and changes nothing.
    equalise(0, FirstSizeGroup);
    equalise(FirstSizeGroup, cells.size());
}

} // namespace Tindra::Spider::UI
