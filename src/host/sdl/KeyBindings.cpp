/*
 * Turns chord text into a key and three modifier flags, and keeps a list of chords with their
 * actions. Bind parses and compares before it stores, so each chord has at most one action and
 * Dispatch can stop at the first match. Both go through SameChord, which ignores the case of the
 * key but not a difference in modifiers.
 */
#include "host/sdl/KeyBindings.h"

#include <algorithm>
#include <cctype>

namespace Tindra::Host::Sdl {

namespace {

bool SameText(std::string_view a, std::string_view b)
{
    // The four-iterator form also compares lengths, so a prefix is no match. The casts matter
    // because tolower is undefined for negative char values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

} // namespace

bool SameChord(const KeyChord& a, const KeyChord& b)
{
    return a.ctrl == b.ctrl && a.shift == b.shift && a.alt == b.alt && SameText(a.key, b.key);
}

std::optional<KeyChord> ParseKeyChord(std::string_view text)
{
    KeyChord chord;
    // The key is what follows the last '+', so that "Ctrl++" could name the plus key itself.
    const size_t split = text.size() > 1 ? text.rfind('+', text.size() - 2) : std::string_view::npos;
    // "Ctrl++" splits at the first plus, leaving "+" as the key. "Ctrl+" finds no split, because
    // its last character is not searched, and the whole text becomes a key that the next check
    // refuses. A lone "+" passes as a key.
    const std::string_view key = Trim(split == std::string_view::npos ? text : text.substr(split + 1));
    std::string_view modifiers = split == std::string_view::npos ? std::string_view() : text.substr(0, split);
    if (key.empty() || (key.size() > 1 && key.find('+') != std::string_view::npos))
        return std::nullopt; // "Ctrl+": a modifier without its key
    chord.key = std::string(key);
    while (!modifiers.empty()) {
        const size_t plus = modifiers.find('+');
        const std::string_view m = Trim(modifiers.substr(0, plus));
        modifiers = plus == std::string_view::npos ? std::string_view() : modifiers.substr(plus + 1);
        bool* flag = nullptr;
        if (SameText(m, "ctrl") || SameText(m, "control") || SameText(m, "cmd"))
            flag = &chord.ctrl;
        else if (SameText(m, "shift"))
            flag = &chord.shift;
        else if (SameText(m, "alt"))
            flag = &chord.alt;
        // "Ctrl+Cmd+Z" fails here too, since both names set the same flag.
        if (!flag || *flag)
            return std::nullopt;
        *flag = true;
    }
    return chord;
}

bool KeyBindings::Bind(std::string_view chordText, std::function<void()> action)
{
    const std::optional<KeyChord> chord = ParseKeyChord(chordText);
    // An empty function is refused here because calling one in Dispatch would throw.
    if (!chord || !action)
        return false;
    for (const Binding& b : _bindings)
        if (SameChord(b.chord, *chord))
            return false;
    _bindings.push_back({*chord, std::move(action)});
    return true;
}

bool KeyBindings::Dispatch(const KeyChord& pressed) const
{
    for (const Binding& b : _bindings)
        if (SameChord(b.chord, pressed)) {
            // The action runs from inside the vector, so it must not call Bind on this object:
            // growth would move the function while it runs.
            b.action();
            return true;
        }
    return false;
}

} // namespace Tindra::Host::Sdl
