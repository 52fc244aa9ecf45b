/*
 * Slides a set of widgets along one axis, x for a side panel and y for a bottom one. Showing or
 * hiding records the state, then tweens to the matching target; Snap writes that target directly.
 * Snap leaves the anchors alone, so after a change of hand ApplyHand must run first.
 */
#include "ui/UIMovableBottomPanel.h"

namespace Tindra::UI {

namespace {
constexpr float MoveSeconds = 0.25f;
}

UIMovableBottomPanel::UIMovableBottomPanel(std::vector<Widget*> panels, Options options)
    : _widgets(std::move(panels)), _options(std::move(options))
{
    ApplyHand();
}

UIMovableBottomPanel::~UIMovableBottomPanel()
{
    _move.Kill();
}

void UIMovableBottomPanel::ChangePanelVisible()
{
    if (_isPanelVisible)
        HidePanel();
    else
        ShowPanel();
}

void UIMovableBottomPanel::ShowPanel()
{
    _isPanelVisible = true;
    MoveTo(ShownPosition());
}

void UIMovableBottomPanel::HidePanel()
{
    _isPanelVisible = false;
    MoveTo(HiddenPosition());
}

void UIMovableBottomPanel::Snap()
{
    // A slide still running would overwrite the snapped position on its next step.
    _move.Kill();
    const float target = _isPanelVisible ? ShownPosition() : HiddenPosition();
    for (Widget* w : _widgets)
        (_options.isSidePanel ? w->rt.anchoredPosition.x : w->rt.anchoredPosition.y) = target;
}

void UIMovableBottomPanel::ApplyHand()
{
    if (!_options.isSidePanel)
        return;
    const float edge = LeftHanded() ? 0.f : 1.f;
    for (Widget* w : _widgets) {
        // Anchor and pivot share the edge, so an offset of 0 sets the panel flush against it.
        w->rt.anchorMin.x = w->rt.anchorMax.x = edge;
        w->rt.pivot.x = edge;
    }
}

float UIMovableBottomPanel::ShownPosition() const
{
    if (_options.isSidePanel)
        return LeftHanded() ? SideShownInset : -SideShownInset;
    return BottomShownY + (_options.bottomInset ? _options.bottomInset() : 0.f);
}

float UIMovableBottomPanel::HiddenPosition()
{
    // Measured on first use: the designer's size, which no layout pass changes.
    if (_options.isSidePanel) {
        // Negative means not measured yet.
        if (_panelWidth < 0 && !_widgets.empty())
            _panelWidth = _widgets.front()->rt.sizeDelta.x;
        // A width of 200 gives 200 at the right edge and -200 at the left, just outside either.
        return LeftHanded() ? -_panelWidth : _panelWidth;
    }
    if (_panelHeight < 0 && !_widgets.empty())
        _panelHeight = _widgets.front()->rt.sizeDelta.y;
    return -_panelHeight;
}

void UIMovableBottomPanel::MoveTo(float target)
{
    _move.Kill();
    if (_widgets.empty())
        return;
    const bool side = _options.isSidePanel;
    // Starts from the first widget's current position, so a reversed slide turns round midway; the
    // others take over its value.
    const float from = side ? _widgets.front()->rt.anchoredPosition.x : _widgets.front()->rt.anchoredPosition.y;
    std::vector<Widget*> widgets = _widgets;
    _move = Host::Tweens::Value(from, target, MoveSeconds, [widgets, side](float v) {
        for (Widget* w : widgets)
            (side ? w->rt.anchoredPosition.x : w->rt.anchoredPosition.y) = v;
    });
}

} // namespace Tindra::UI
