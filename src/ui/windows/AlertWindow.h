#pragma once
// A modal question: title, body, optional icon, an OK button and an optional cancel button. The asker
// sets the callbacks and calls Prepare before opening it; every way of closing it (a button, the back
// key, the backdrop when IsHandleFadeClick) ends in exactly one of the two callbacks. The game is paused
// while it is open. Layout: assets/designer/windows/AlertWindow.json (Panel/Title, Panel/Body,
// Panel/Icon, Panel/Buttons/Ok, Panel/Buttons/Cancel). Main thread only.
#include "host/Routine.h"
#include "ui/UIWindow.h"

#include <functional>
#include <string>

namespace Tindra::UI {

class AlertWindow final : public UIWindow, public Host::RoutineOwner
{
  public:
    AlertWindow();
    ~AlertWindow() override;

    // Texts are shown as given unless the designer set the window to take terms (setTermToLocalize).
    void Prepare(const std::string& title, const std::string& body, const std::string& body2,
                 const std::string& okTitle, const std::string& cancelTitle, const std::string& sprite = {},
                 bool localizeBody = false);

    std::function<void()> OnOkButtonClicked;
    std::function<void()> OnCancelButtonClicked;
    bool IsHandleFadeClick = false;
    bool SetTermToLocalize = false;

    void Open(const std::function<void()>& done) override;
    void Close(const std::function<void()>& done) override;
    void HandleFadeClicked() override;
    void HandleOkButtonClicked();
    void HandleCancelButtonClicked();

    float MinLayoutHeight() const { return _minLayoutHeight; }

  protected:
    void OnCreated() override;

  private:
    Host::Routine Fill(std::string title, std::string body, std::string okTitle, std::string cancelTitle,
                       std::string sprite, bool localizeBody);
    Host::Routine GrowAfterOpen();
    void FitLayoutHeight();

    float _minLayoutHeight = 300;
    bool _buttonClicked = false;
};

} // namespace Tindra::UI
