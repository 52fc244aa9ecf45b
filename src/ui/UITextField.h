#pragma once
// A one-line text field: a view over a button element with a label child "Text" (one such element in
// each orientation's tree; they share one text). A tap focuses it; while it has the focus the window
// manager hands it the frame's typed text and editing keys (Backspace, Enter, Paste) from Input and asks
// the host for text entry. Characters outside the allowed set are refused one by one, the text never
// grows past the longest length, Enter submits. The caret stands at the end of the text (a code is typed
// and erased from its end); the placeholder shows while the text is empty. Main thread only.
#include "ui/Widget.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Tindra::UI {

class UITextField
{
  public:
    // views: the field's elements, one per tree; each must outlive the view.
    explicit UITextField(std::vector<Widget*> views);
    ~UITextField();
    UITextField(const UITextField&) = delete;
    UITextField& operator=(const UITextField&) = delete;

    // --- the designer's choices ---
    void SetMaxLength(size_t length); // 0: no limit
    // The characters the field takes (ASCII); empty takes every printable one. With foldToUpper, a
    // lower-case letter is taken as its upper-case form when that is allowed.
    void SetAllowedCharacters(std::string allowed, bool foldToUpper);
    void SetPlaceholder(std::string text);
    void SetColors(Color text, Color placeholder);
    // Elements a press on which keeps the focus (an on-screen keypad beside the field).
    void KeepFocusOn(Widget& companion);

    // --- the text ---
    const std::string& Text() const { return _text; }
    // Replaces the text by the part of `text` the field takes; no change callback.
    void SetText(std::string_view text);

    // --- focus ---
    bool IsFocused() const { return _focused; }
    void Focus();
    void Blur();
    // Whether a press on `target` is one the field keeps its focus through (itself or a companion).
    bool KeepsFocusFor(const Widget* target) const;
    const std::vector<Widget*>& Views() const { return _views; }

    // --- editing (the manager calls these for the focused field; the keypad calls them too) ---
    // Appends what the field takes of `utf8`; false when nothing was taken (a refused character or a
    // full field).
    bool Type(std::string_view utf8);
    void Backspace();
    // Enter: runs onSubmit with the text.
    void Submit();
    // Types the clipboard's text (spaces and line breaks around it dropped); false when nothing was taken.
    bool Paste();

    std::function<void(const std::string&)> onChanged;
    std::function<void(const std::string&)> onSubmit;
    std::function<void(bool focused)> onFocusChanged;
    std::function<std::string()> clipboard; // the paste source; unset, Paste takes nothing

    // The currently focused field of the running scene, if any; the manager routes input to it.
    static UITextField* Focused() { return _current; }

  private:
    bool Takes(char& c) const;
    void Show();
    void Changed();

    std::vector<Widget*> _views;
    std::vector<Widget*> _companions;
    std::string _text;
    std::string _allowed;
    bool _foldToUpper = false;
    size_t _maxLength = 0;
    std::string _placeholder;
    Color _textColor{0, 0, 0, 1}, _placeholderColor{0, 0, 0, 0.45f};
    bool _focused = false;
    static inline UITextField* _current = nullptr;
};

} // namespace Tindra::UI
