#include "spider/ui/DealCodeWindow.h"

#include "host/Localization.h"
#include "ui/UIManagerNew.h"

namespace Tindra::Spider::UI {

using Tindra::UI::Widget;

namespace {
constexpr const char* FieldPath = "Panel/Field";
constexpr const char* MessagePath = "Panel/Message";
constexpr const char* KeypadPath = "Panel/Keypad";
constexpr const char* PlayPath = "Panel/Buttons/Play";
constexpr const char* CancelPath = "Panel/Buttons/Cancel";
// The characters of a deal code; the field folds a typed a-f to A-F.
constexpr const char* CodeCharacters = "0123456789ABCDEF-";
constexpr const char* KeyPrefix = "Key";
constexpr const char* DashKey = "KeyDash";
} // namespace

DealCodeWindow::DealCodeWindow(Links links) : UIWindow("DealCodeWindow"), _links(std::move(links)) {}

DealCodeWindow::~DealCodeWindow() = default;

void DealCodeWindow::OnCreated()
{
    std::vector<Widget*> views;
    ForEachTree(FieldPath, [&views](Widget& w) { views.push_back(&w); });
    _field = std::make_unique<Tindra::UI::UITextField>(std::move(views));
    _field->SetMaxLength(MaxLength);
    _field->SetAllowedCharacters(CodeCharacters, true);
    if (const Widget* label = Find(std::string(FieldPath) + "/Text"); label && label->text)
        _field->SetColors(label->text->color, Tindra::UI::Color{label->text->color.r, label->text->color.g,
                                                                label->text->color.b, 0.45f});
    _field->SetPlaceholder(Host::Localization::Get("DEALCODE_PLACEHOLDER"));
    ForEachTree(KeypadPath, [this](Widget& keypad) { _field->KeepFocusOn(keypad); });
    _field->clipboard = [this] { return _links.clipboard ? _links.clipboard() : std::string(); };
    _field->onSubmit = [this](const std::string&) { OnPlayButtonClicked(); };
    // The player is correcting the code: the old reason no longer applies.
    _field->onChanged = [this](const std::string&) { Refuse({}); };
    BindKeypad();
    OnClick(PlayPath, [this] { OnPlayButtonClicked(); });
    OnClick(CancelPath, [this] { OnCancelButtonClicked(); });
    Refuse({});
}

void DealCodeWindow::BindKeypad()
{
    // Every button of the keypad named Key<character> types its character, so the designer may lay the
    // keys out as the screen allows.
    ForEachTree(KeypadPath, [this](Widget& keypad) {
        keypad.ForEach([this](Widget& key) {
            if (!key.button)
                return;
            if (key.name == "Backspace")
                key.button->onClick = [this] { _field->Backspace(); };
            else if (key.name == "Paste")
                key.button->onClick = [this] { _field->Paste(); };
            else if (key.name == DashKey)
                key.button->onClick = [this] { _field->Type("-"); };
            else if (key.name.size() == 4 && key.name.rfind(KeyPrefix, 0) == 0)
                key.button->onClick = [this, c = std::string(1, key.name[3])] { _field->Type(c); };
        });
    });
}

void DealCodeWindow::Open(const std::function<void()>& done)
{
    if (IsOpened() && !IsClosing())
        return;
    if (_field) { // none when the layout did not load: the window opens as nothing
        _field->SetText("");
        Refuse({});
    }
    // Over the pause menu the game is already paused, and the menu resumes it when it closes.
    const UIWindow* pause = Manager() ? Manager()->FindWindow("PauseWindow") : nullptr;
    _pausedHere = Manager() && !(pause && Manager()->IsWindowOpen(pause));
    if (_pausedHere)
        Manager()->Hub().Pause(true);
    UIWindow::Open(done);
}

void DealCodeWindow::Close(const std::function<void()>& done)
{
    if (!IsOpened())
        return;
    if (_field)
        _field->Blur();
    if (_pausedHere && Manager())
        Manager()->Hub().Pause(false);
    _pausedHere = false;
    UIWindow::Close(done);
}

void DealCodeWindow::OnLocalizeCall()
{
    if (!_field)
        return;
    _field->SetPlaceholder(Host::Localization::Get("DEALCODE_PLACEHOLDER"));
    Refuse(_refusalTerm); // the reason again, in the new language
}

void DealCodeWindow::OnPlayButtonClicked()
{
    if (!_field)
        return;
    const std::string text = _field->Text();
    const DealCodeParse parse = ParseDealCode(text);
    if (!parse.code) {
        Refuse(text.empty() ? "DEALCODE_EMPTY" : "DEALCODE_REFUSED");
        return;
    }
    if (!_links.play || !_links.play(*parse.code)) {
        Refuse("DEALCODE_NOT_NOW");
        return;
    }
    if (!Manager())
        return;
    // The new deal is under way: the dialog and the menu it came from both give the table back.
    Manager()->CloseActiveWindow();
    const UIWindow* pause = Manager()->FindWindow("PauseWindow");
    if (pause && !Manager()->Stack().empty() && Manager()->Stack().back() == pause)
        Manager()->CloseActiveWindow();
}

void DealCodeWindow::OnCancelButtonClicked()
{
    if (Manager())
        Manager()->CloseActiveWindow();
}

void DealCodeWindow::Refuse(const std::string& term)
{
    _refusalTerm = term;
    _refusal = term.empty() ? std::string() : Host::Localization::GetFormatted(term, {_field->Text()});
    SetText(MessagePath, _refusal);
}

} // namespace Tindra::Spider::UI
