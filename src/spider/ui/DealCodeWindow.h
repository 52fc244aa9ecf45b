#pragma once
// The dialog that deals a deal code: a text field (typed on a keyboard, or on the keypad of the code's
// own characters: digits, A-F and the dash), Play and Cancel. Play deals the code as the driver's
// play-code does; a text that is no deal code stays in the field with the reason shown under it. Cancel,
// the back key and the backdrop close it and change nothing. It stacks over the pause menu (which keeps
// the game paused); opened alone, it pauses the game itself while open. Layout:
// assets/designer/windows/DealCodeWindow.json (Panel/Title, Panel/Field, Panel/Message, Panel/Keypad/...
// Key0..KeyF, KeyDash, Backspace, Paste; Panel/Buttons/Cancel, Play). Main thread only.
#include "spider/DealCode.h"
#include "ui/UITextField.h"
#include "ui/UIWindow.h"

#include <functional>
#include <memory>
#include <string>

namespace Tindra::Spider::UI {

class DealCodeWindow final : public Tindra::UI::UIWindow
{
  public:
    struct Links
    {
        // Deals the code; false when no deal can start now (the table is dealing or won).
        std::function<bool(const DealCode&)> play;
        std::function<std::string()> clipboard; // what the Paste key and Ctrl+V read
    };
    // The longest text the field takes: a whole code ("4-09F3A1C0").
    static constexpr size_t MaxLength = 10;

    explicit DealCodeWindow(Links links);
    ~DealCodeWindow() override;

    void Open(const std::function<void()>& done) override;
    void Close(const std::function<void()>& done) override;
    void OnLocalizeCall() override;

    void OnPlayButtonClicked();
    void OnCancelButtonClicked();

    Tindra::UI::UITextField* Field() const { return _field.get(); }
    // The refusal shown under the field; empty while none is.
    const std::string& Refusal() const { return _refusal; }

  protected:
    void OnCreated() override;

  private:
    // Shows the reason of a localisation term (empty: none); {0} is the text in the field.
    void Refuse(const std::string& term);
    void BindKeypad();

    Links _links;
    std::unique_ptr<Tindra::UI::UITextField> _field;
    std::string _refusal, _refusalTerm;
    bool _pausedHere = false;
};

} // namespace Tindra::Spider::UI
