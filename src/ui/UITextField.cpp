/*
 * Keeps one string and mirrors it into the label of each view, so the orientations show the same
 * text. Typed and pasted characters pass through Takes one at a time; an accepted edit goes
 * through Changed, which redraws and then notifies. A static pointer holds the single focused
 * field, and Focus, Blur and the destructor keep it in step with the field's own flag.
 */
#include "ui/UITextField.h"

#include <cctype>

namespace Tindra::UI {

namespace {
constexpr const char* TextChild = "Text";
// Drawn after the text while the field has the focus; a plain bar every font has.
constexpr const char* Caret = "|";

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
} // namespace

UITextField::UITextField(std::vector<Widget*> views) : _views(std::move(views))
{
    for (Widget* view : _views) {
        if (view->button)
            view->button->onClick = [this] { Focus(); };
        if (Widget* label = view->Find(TextChild); label && label->text)
            label->text->term.clear(); // the text is the player's, never a translation
    }
    Show();
}

UITextField::~UITextField()
{
    // Focused() would otherwise return a dangling pointer. No focus callback runs here.
    if (_current == this)
        _current = nullptr;
}

void UITextField::SetMaxLength(size_t length)
{
    _maxLength = length;
    // Text that is already too long is cut at the end, without running onChanged.
    if (_maxLength && _text.size() > _maxLength)
        _text.resize(_maxLength);
    Show();
}

void UITextField::SetAllowedCharacters(std::string allowed, bool foldToUpper)
{
    // Applies to characters taken from now on; text already in the field is not filtered again.
    _allowed = std::move(allowed);
    _foldToUpper = foldToUpper;
}

void UITextField::SetPlaceholder(std::string text)
{
    _placeholder = std::move(text);
    Show();
}

void UITextField::SetColors(Color text, Color placeholder)
{
    _textColor = text;
    _placeholderColor = placeholder;
    Show();
}

void UITextField::KeepFocusOn(Widget& companion)
{
    _companions.push_back(&companion);
}

void UITextField::SetText(std::string_view text)
{
    _text.clear();
    for (char c : text) {
        if (_maxLength && _text.size() >= _maxLength)
            break;
        if (Takes(c))
            _text += c;
    }
    Show();
}

void UITextField::Focus()
{
    if (_focused)
        return;
    // The previous field blurs first, so its callback with false runs before this field's callback
    // with true.
    if (_current && _current != this)
        _current->Blur();
    _focused = true;
    _current = this;
    Show();
    if (onFocusChanged)
        onFocusChanged(true);
}

void UITextField::Blur()
{
    if (!_focused)
        return;
    _focused = false;
    if (_current == this)
        _current = nullptr;
    Show();
    if (onFocusChanged)
        onFocusChanged(false);
}

bool UITextField::KeepsFocusFor(const Widget* target) const
{
    // Climbs the parents, so a press on the label inside a view or companion counts as a press on
    // it.
    for (const Widget* w = target; w; w = w->Parent()) {
        for (const Widget* view : _views)
            if (w == view)
                return true;
        for (const Widget* companion : _companions)
            if (w == companion)
                return true;
    }
    return false;
}

// May rewrite c in place, so callers must append c after the call. An exact match is tried before
// folding: with "ABC" allowed and folding on, 'b' becomes 'B', while 'd' is refused.
bool UITextField::Takes(char& c) const
{
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F)
        return false; // control characters, and every byte of a character outside ASCII
    if (_allowed.empty())
        return true;
    if (_allowed.find(c) != std::string::npos)
        return true;
    if (_foldToUpper && std::islower(u)) {
        const char upper = char(std::toupper(u));
        if (_allowed.find(upper) != std::string::npos) {
            c = upper;
            return true;
        }
    }
    return false;
}

bool UITextField::Type(std::string_view utf8)
{
    bool taken = false;
    // Refused characters are skipped and the rest continue. With limit 4, text "AB" and only
    // capitals allowed, "C-DE" gives "ABCD" and a single onChanged.
    for (char c : utf8) {
        if (_maxLength && _text.size() >= _maxLength)
            break;
        if (Takes(c)) {
            _text += c;
            taken = true;
        }
    }
    if (taken)
        Changed();
    return taken;
}

void UITextField::Backspace()
{
    if (_text.empty())
        return;
    _text.pop_back();
    Changed();
}

void UITextField::Submit()
{
    if (onSubmit)
        onSubmit(_text);
}

bool UITextField::Paste()
{
    if (!clipboard)
        return false;
    const std::string copy = clipboard();
    // The view points into copy, which must live until Type returns. Spaces inside the text are
    // left for Takes to judge.
    std::string_view trimmed = copy;
    while (!trimmed.empty() && IsSpace(trimmed.front()))
        trimmed.remove_prefix(1);
    while (!trimmed.empty() && IsSpace(trimmed.back()))
        trimmed.remove_suffix(1);
    return Type(trimmed);
}

void UITextField::Changed()
{
    // The labels are updated before the callback, so a handler that calls SetText has the last
    // word on what is shown.
    Show();
    if (onChanged)
        onChanged(_text);
}

void UITextField::Show()
{
    const bool empty = _text.empty();
    std::string shown = empty ? _placeholder : _text;
    // Focus hides the placeholder: an empty focused field shows just the caret, in the text
    // colour. The caret is added to the shown copy and does not enter _text.
    if (_focused)
        shown = empty ? std::string(Caret) : _text + Caret;
    for (Widget* view : _views) {
        Widget* label = view->Find(TextChild);
        if (!label || !label->text)
            continue;
        label->text->text = shown;
        label->text->color = empty && !_focused ? _placeholderColor : _textColor;
    }
}

} // namespace Tindra::UI
