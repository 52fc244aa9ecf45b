#pragma once
// How to play and how the score is counted: two scrolling texts behind two tabs and a done button. It is
// opened by the first-launch prompt and from the settings window, over which it stacks (an overlay), so
// closing it returns to the settings. Layout: assets/designer/windows/RulesWindow.json (Panel/Tabs/HowToPlay,
// Panel/Tabs/Scoring, Panel/HowToPlay and Panel/Scoring, each a scroll view over Content/Text,
// Panel/Done). Main thread only.
#include "host/Routine.h"
#include "ui/UIWindow.h"

#include <functional>

namespace Tindra::Spider::UI {

class RulesWindow final : public Tindra::UI::UIWindow, public Host::RoutineOwner
{
  public:
    RulesWindow();
    ~RulesWindow() override;

    // A one-shot run by the done button only (the back key and the backdrop close without it); cleared
    // when it runs.
    std::function<void()> OnCloseWindow;

    void Open(const std::function<void()>& done) override;
    void HandleOrientationChanged(Tindra::UI::Orientation orientation, Host::Vec2 screenSize) override;

    void OnDoneButtonClicked();
    void OnHowToPlayButtonClicked();
    void OnScoringButtonClicked();

    bool IsHowToPlayShown() const;
    // Room left below the last line, so that it can be scrolled clear of the panel's rounded bottom.
    float DownOffset() const { return _downOffset; }

  protected:
    void OnCreated() override;

  private:
    void ShowPage(bool howToPlay);
    void ScrollToTop();
    Host::Routine FitText();

    float _downOffset = 200;
};

} // namespace Tindra::Spider::UI
