/*
 * Fills, opens and closes a modal question window. Prepare starts a routine that writes the texts,
 * and once layout has had frames to run, the panel's minimum height is fitted to the body. Open
 * pauses the game and clears _buttonClicked; Close lifts the pause and uses that flag to tell a
 * button from the back key. The asker's callbacks serve one question: each closing path clears
 * both.
 */
#include "ui/windows/AlertWindow.h"

#include "host/Localization.h"
#include "ui/UIManagerNew.h"

namespace Tindra::UI {

namespace {
constexpr const char* TitlePath = "Panel/Title";
constexpr const char* BodyPath = "Panel/Body";
constexpr const char* IconPath = "Panel/Icon";
constexpr const char* OkPath = "Panel/Buttons/Ok";
constexpr const char* CancelPath = "Panel/Buttons/Cancel";
} // namespace

AlertWindow::AlertWindow() : UIWindow("AlertWindow") {}

AlertWindow::~AlertWindow()
{
    // Running routines use this, so they must not outlive the window.
    StopAllRoutines();
}

void AlertWindow::OnCreated()
{
    OnClick(OkPath, [this] { HandleOkButtonClicked(); });
    OnClick(CancelPath, [this] { HandleCancelButtonClicked(); });
}

void AlertWindow::Prepare(const std::string& title, const std::string& body, const std::string& body2,
                          const std::string& okTitle, const std::string& cancelTitle, const std::string& sprite,
                          bool localizeBody)
{
    SetActive(true);
    std::string text = body;
    if (!body2.empty())
        text += " " + body2;
    // Filled at once as well as over the next frames, so a caller that opens it in the same frame never
    // shows the previous question's texts.
    StopAllRoutines();
    // A localised body goes in alone, since the joined text would not be a term; body2 is then not
    // shown.
    StartRoutine(Fill(title, localizeBody ? body : text, okTitle, cancelTitle, sprite, localizeBody));
}

// The strings are taken by value because the routine outlives the caller's arguments across its
// waits.
Host::Routine AlertWindow::Fill(std::string title, std::string body, std::string okTitle, std::string cancelTitle,
                                std::string sprite, bool localizeBody)
{
    auto apply = [&] {
        if (SetTermToLocalize) {
            SetTerm(TitlePath, title);
            if (localizeBody)
                SetTerm(BodyPath, body);
            else
                SetText(BodyPath, body);
            SetTerm(OkPath, okTitle);
            if (!cancelTitle.empty())
                SetTerm(CancelPath, cancelTitle);
        } else {
            SetText(TitlePath, title);
            SetText(BodyPath, body);
            SetText(OkPath, okTitle);
            if (!cancelTitle.empty())
                SetText(CancelPath, cancelTitle);
        }
        SetVisible(CancelPath, !cancelTitle.empty());
        ForEachTree(IconPath, [&](Widget& icon) {
            icon.active = !sprite.empty();
            if (icon.image && !sprite.empty())
                icon.image->picture = sprite;
        });
    };
    apply();
    co_await Host::NextFrame();
    apply();
    co_await Host::NextFrame();
    FitLayoutHeight();
}

// Starts from _minLayoutHeight each time, so repeated calls do not add up: 3 lines of 40 give 300
// + 120 = 420.
void AlertWindow::FitLayoutHeight()
{
    // The panel's minimum height grows with the body's laid-out height.
    Widget* body = Find(BodyPath);
    if (!body || !body->text)
        return;
    const float bodyHeight = body->text->lineHeight * float(body->text->lines.size());
    ForEachTree("Panel", [&](Widget& panel) {
        if (panel.layoutElement)
            panel.layoutElement->minHeight = _minLayoutHeight + bodyHeight;
    });
}

// Fill's waits count from Prepare, so a window opened later is measured again from here.
Host::Routine AlertWindow::GrowAfterOpen()
{
    co_await Host::EndOfFrame();
    co_await Host::NextFrame();
    co_await Host::NextFrame();
    FitLayoutHeight();
}

void AlertWindow::Open(const std::function<void()>& done)
{
    // Opening twice would ask for two pauses against a single Close.
    if (IsOpened() && !IsClosing())
        return;
    _buttonClicked = false;
    if (Manager())
        Manager()->Hub().Pause(true);
    UIWindow::Open(done);
    StartRoutine(GrowAfterOpen());
}

void AlertWindow::Close(const std::function<void()>& done)
{
    if (!IsOpened())
        return;
    if (!_buttonClicked) {
        // Closed by the back key: that counts as cancel.
        auto cancel = std::move(OnCancelButtonClicked);
        OnOkButtonClicked = nullptr;
        OnCancelButtonClicked = nullptr;
        if (cancel)
            cancel();
    }
    if (Manager())
        Manager()->Hub().Pause(false);
    UIWindow::Close(done);
}

void AlertWindow::HandleFadeClicked()
{
    if (IsHandleFadeClick)
        HandleCancelButtonClicked();
}

void AlertWindow::HandleOkButtonClicked()
{
    // Set before closing, or Close would take this for the back key, run the cancel callback and
    // clear the ok one.
    _buttonClicked = true;
    if (Manager())
        Manager()->CloseActiveWindow();
    auto ok = std::move(OnOkButtonClicked);
    // Cleared before the call, so callbacks the handler sets for a next question are not wiped; a
    // moved-from std::function is left in an unspecified state.
    OnOkButtonClicked = nullptr;
    OnCancelButtonClicked = nullptr;
    if (ok)
        ok();
}

void AlertWindow::HandleCancelButtonClicked()
{
    _buttonClicked = true;
    if (Manager())
        Manager()->CloseActiveWindow();
    auto cancel = std::move(OnCancelButtonClicked);
    OnOkButtonClicked = nullptr;
    OnCancelButtonClicked = nullptr;
    if (cancel)
        cancel();
}

} // namespace Tindra::UI
