#pragma once
// Keyboard shortcuts for the window build: chords written as text ("Ctrl+Z", "Shift+U", "F11", "N") bound
// to actions. The backend turns each key press into a KeyChord (the key's name in the current keyboard
// layout, so Ctrl+Z is where the Z is printed) and the bindings find the action. Modifiers must match
// exactly: "U" and "Shift+U" are different chords. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tindra::Host::Sdl {

struct KeyChord
{
    std::string key; // the key's name as SDL spells it ("Z", "F11", "Space"); compared without case
    bool ctrl = false; // Ctrl, or Cmd on a Mac keyboard
    bool shift = false;
    bool alt = false;
};

bool SameChord(const KeyChord& a, const KeyChord& b);

// "Ctrl+Shift+Z" → {Z, ctrl, shift}; modifiers in any order and case ("ctrl", "Control", "Cmd", "Shift",
// "Alt"). None for an empty key, an unknown modifier or a repeated one.
std::optional<KeyChord> ParseKeyChord(std::string_view text);

class KeyBindings
{
  public:
    // False (and nothing bound) when the chord text does not parse or the chord is already bound.
    bool Bind(std::string_view chord, std::function<void()> action);
    // Runs the action bound to the chord; false when none is.
    bool Dispatch(const KeyChord& pressed) const;
    size_t Count() const { return _bindings.size(); }

  private:
    struct Binding
    {
        KeyChord chord;
        std::function<void()> action;
    };
    std::vector<Binding> _bindings;
};

} // namespace Tindra::Host::Sdl
