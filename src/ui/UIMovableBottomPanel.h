#pragma once
// A panel of buttons that slides off the screen and back: along the bottom edge (it rises to y = 50 above
// the bottom unsafe border and sinks below the edge by its own height) or along a side edge (it stands 30
// units from that edge and leaves by its own width). A side panel sits at the right edge, or at the left
// one when the game is left-handed. The panel is one element per layout tree (a window has a portrait and
// a landscape tree); every move reaches all of them, so a turn of the screen keeps what the player chose.
// Main thread only.
#include "host/Tween.h"
#include "ui/Widget.h"

#include <functional>
#include <vector>

namespace Tindra::UI {

class UIMovableBottomPanel
{
  public:
    struct Options
    {
        bool isSidePanel = false;
        std::function<bool()> isLeftHanded; // side panel only; none = right-handed
        std::function<float()> bottomInset; // bottom panel only: the bottom unsafe border, UI units
    };
    // panels: the moving element in each tree; not owned, they outlive the panel.
    UIMovableBottomPanel(std::vector<Widget*> panels, Options options);
    ~UIMovableBottomPanel();
    UIMovableBottomPanel(const UIMovableBottomPanel&) = delete;
    UIMovableBottomPanel& operator=(const UIMovableBottomPanel&) = delete;

    bool IsPanelVisible() const { return _isPanelVisible; }
    void ChangePanelVisible();
    void ShowPanel();
    void HidePanel();
    // Puts the panels where the current state says at once (a new orientation, the hand changed).
    void Snap();
    // Anchors a side panel to the edge of the current hand.
    void ApplyHand();

    static constexpr float SideShownInset = 30;
    static constexpr float BottomShownY = 50;

  private:
    float ShownPosition() const;
    float HiddenPosition();
    void MoveTo(float target);
    bool LeftHanded() const { return _options.isLeftHanded && _options.isLeftHanded(); }

    std::vector<Widget*> _widgets;
    Host::Tween _move;
    Options _options;
    bool _isPanelVisible = true;
    float _panelHeight = -1, _panelWidth = -1;
};

} // namespace Tindra::UI
