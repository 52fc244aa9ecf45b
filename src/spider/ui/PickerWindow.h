#pragma once
// A scrolling list of choices with pictures, which the settings window uses for the card face, the card
// back and the table. The caller sets the items and the selected index, subscribes, and opens it through
// the window manager. Every move of the selection raises OnPickerChangeValue; done raises OnPickerClosed
// with the choice; the backdrop and the back key first move the selection back to where it was when the
// picker opened (raising OnPickerChangeValue) and then close as done does, so every way of closing ends
// in exactly one OnPickerClosed. Layout: assets/designer/windows/PickerWindow.json (Panel/Title,
// Panel/Scroll/List/Row0.., each row with Icon and Title, Panel/Done). Main thread only.
#include "spider/ui/PickerItems.h"
#include "ui/UIWindow.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Tindra::UI {

class PickerWindow final : public UICompressedWindow
{
  public:
    PickerWindow();

    // The rows the layout has: the longest item list that fits.
    int RowCount() const { return int(_toggles.size()); }

    const std::vector<PickerItem>& Items() const { return _settings.items; }
    void SetItems(PickerSettings settings) { _settings = std::move(settings); }
    int SelectedIndex() const { return _selectedIndex; }
    void SetSelectedIndex(int index) { _selectedIndex = index; }
    void SetTitleTerm(const std::string& term);
    // How a row's picture is drawn (the settings window composes face styles from the card design);
    // unset, the row shows the item's icon.
    std::function<void(Widget& slot, const PickerSettings& settings, int index)> PaintIcon;

    int AddOnPickerChangeValue(std::function<void(int)> handler);
    int AddOnPickerClosed(std::function<void(int)> handler);
    void RemoveSubscription(int id);

    void Open(const std::function<void()>& done) override;
    void Close(const std::function<void()>& done) override;
    void HandleFadeClicked() override;
    void OnDoneClicked();

  protected:
    void OnCreated() override;

  private:
    void HandleRowToggled(int row, bool on);
    void ScrollToSelected();
    void RevertToStart();
    static void Raise(const std::vector<std::pair<int, std::function<void(int)>>>& list, int index);

    std::vector<std::string> _toggles; // row paths
    int _startIndex = -1;
    PickerSettings _settings;
    int _selectedIndex = -1;
    bool _closingByChoice = false;
    std::vector<std::pair<int, std::function<void(int)>>> _onPickerChangeValue, _onPickerClosed;
    int _nextSubscription = 1;
};

} // namespace Tindra::UI
