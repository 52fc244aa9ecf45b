/*
 * Fills a fixed set of layout rows from the caller's item list and reports the selection by index
 * to two subscriber lists. OnCreated binds each row once, and Open refills the rows, so items and
 * selected index must be set before opening. Taps go through HandleRowToggled, while
 * OnDoneClicked, HandleFadeClicked and Close share _closingByChoice so that one closing is not
 * reported twice.
 */
#include "spider/ui/PickerWindow.h"

#include "host/Localization.h"
#include "ui/UIManagerNew.h"

#include <algorithm>

namespace Tindra::UI {

namespace {
constexpr const char* TitlePath = "Panel/Title";
constexpr const char* ScrollPath = "Panel/Scroll";
constexpr const char* ListPath = "Panel/Scroll/List";
constexpr const char* DonePath = "Panel/Done";
} // namespace

PickerWindow::PickerWindow() : UICompressedWindow("PickerWindow") {}

// Probing stops at the first missing number, so a gap in the layout's row names hides the rows
// after it. A position in _toggles is also the item index.
void PickerWindow::OnCreated()
{
    // The layout holds as many rows as the longest list needs: Row0, Row1, ... in order.
    if (Widget* list = Find(ListPath))
        for (int i = 0; list->Find("Row" + std::to_string(i)); ++i)
            _toggles.push_back(std::string(ListPath) + "/Row" + std::to_string(i));
    for (int i = 0; i < int(_toggles.size()); ++i)
        OnToggle(_toggles[size_t(i)], [this, i](bool on) { HandleRowToggled(i, on); });
    OnClick(DonePath, [this] { OnDoneClicked(); });
    for (const std::string& row : _toggles)
        SetVisible(row, false);
}

void PickerWindow::SetTitleTerm(const std::string& term)
{
    SetTerm(TitlePath, term);
}

// Both lists draw ids from one counter, so an id is unique across them and RemoveSubscription
// needs no hint of which list holds it.
int PickerWindow::AddOnPickerChangeValue(std::function<void(int)> handler)
{
    _onPickerChangeValue.emplace_back(_nextSubscription, std::move(handler));
    return _nextSubscription++;
}

int PickerWindow::AddOnPickerClosed(std::function<void(int)> handler)
{
    _onPickerClosed.emplace_back(_nextSubscription, std::move(handler));
    return _nextSubscription++;
}

void PickerWindow::RemoveSubscription(int id)
{
    for (auto* list : {&_onPickerChangeValue, &_onPickerClosed})
        list->erase(std::remove_if(list->begin(), list->end(), [id](const auto& e) { return e.first == id; }),
                    list->end());
}

void PickerWindow::Raise(const std::vector<std::pair<int, std::function<void(int)>>>& list, int index)
{
    // A handler may unsubscribe itself (the settings window does on close): call a copy.
    const auto copy = list;
    for (const auto& [id, handler] : copy)
        if (handler)
            handler(index);
}

void PickerWindow::Open(const std::function<void()>& done)
{
    if (IsOpened() && !IsClosing())
        return;
    _closingByChoice = false;
    UICompressedWindow::Open(done);
    ForEachTree(ScrollPath, [](Widget& scroll) {
        if (scroll.scroll) {
            scroll.scroll->offset.y = scroll.scroll->maxOffset.y;
            scroll.scroll->velocity = {};
        }
    });
    // The previous list may have been longer, so its surplus rows must go before this one is
    // shown.
    for (const std::string& row : _toggles)
        SetVisible(row, false);
    const int count = std::min(int(_settings.items.size()), int(_toggles.size()));
    for (int i = 0; i < count; ++i) {
        const std::string& row = _toggles[size_t(i)];
        SetVisible(row, true);
        SetTerm(row + "/Title", _settings.items[size_t(i)].term);
        SetVisible(row + "/Separator", false);
        SetVisible(row + "/Extra", false);
        SetInteractable(row, true);
        // Should this report back as a toggle, HandleRowToggled drops it, because the row already
        // equals _selectedIndex.
        SetOn(row, i == _selectedIndex);
        ForEachTree(row + "/Icon", [&](Widget& slot) {
            if (PaintIcon)
                PaintIcon(slot, _settings, i);
            else
                Spider::UI::ShowPickerPicture(slot, _settings, i, nullptr, false);
        });
    }
    _startIndex = _selectedIndex;
    // ScrollToSelected indexes _toggles unchecked, so an index of -1 or one past the shown rows
    // must stop here.
    if (_selectedIndex >= 0 && _selectedIndex < count)
        ScrollToSelected();
}

void PickerWindow::ScrollToSelected()
{
    Widget* content = Content();
    Widget* scroll = Find(ScrollPath);
    Widget* row = Find(_toggles[size_t(_selectedIndex)]);
    if (!Manager() || !content || !scroll || !scroll->scroll || !row)
        return;
    // Bring the layout up to date first, then move the content so the row's centre sits at the scroll
    // view's pivot, within the content's ends.
    UILayout::Run(Root(), Rect{0, 0, ScreenSize().x, ScreenSize().y}, Manager()->CanvasScale());
    ScrollPart& s = *scroll->scroll;
    const Rect view = s.viewport;
    const Rect at = row->localRect; // the list's space, which lies in the viewport's space as scrolled
    // With a view at 0 of height 1000, pivot 0.5 and a row at 700 of height 100, the offset moves
    // by 500 - 750 = -250; a minimum of -200 would stop it there.
    const float pivotY = view.y + view.height * scroll->rt.pivot.y;
    const float rowCentre = at.y + at.height / 2;
    s.offset.y = std::clamp(s.offset.y + pivotY - rowCentre, s.minOffset.y, s.maxOffset.y);
    s.velocity = {};
}

void PickerWindow::HandleRowToggled(int row, bool on)
{
    if (!on || row == _selectedIndex)
        return;
    // Stored before raising, so a handler that asks for SelectedIndex already gets the new row.
    _selectedIndex = row;
    Raise(_onPickerChangeValue, row);
}

void PickerWindow::OnDoneClicked()
{
    if (!IsOpened() || IsClosing())
        return;
    // Must be set before the manager closes the window, or Close would revert the choice just
    // reported.
    _closingByChoice = true;
    Raise(_onPickerClosed, _selectedIndex);
    if (Manager())
        Manager()->CloseActiveWindow();
}

void PickerWindow::RevertToStart()
{
    _selectedIndex = _startIndex;
    Raise(_onPickerChangeValue, _startIndex);
}

void PickerWindow::HandleFadeClicked()
{
    if (!IsOpened() || IsClosing())
        return;
    // Opened at 2 and moved to 5, this raises a change to 2, and then done reports 2.
    RevertToStart();
    OnDoneClicked();
}

void PickerWindow::Close(const std::function<void()>& done)
{
    if (!IsOpened())
        return;
    if (!_closingByChoice) {
        // The back key: treated as the backdrop, so the choice is reverted and the caller hears the close
        // (and drops its subscriptions) instead of keeping a half-made choice.
        _closingByChoice = true;
        RevertToStart();
        Raise(_onPickerClosed, _selectedIndex);
    }
    // Switching rows off leaves _selectedIndex alone, since HandleRowToggled ignores "off".
    UICompressedWindow::Close([this, done] {
        for (const std::string& row : _toggles) {
            SetOn(row, false);
            SetVisible(row, false);
        }
        if (done)
            done();
    });
}

} // namespace Tindra::UI
