// Which binding a key event selects. Keys are bound by the key code, so the bindings follow the
// keyboard layout; a binding whose character no key of the layout types (W, A, S, D on Cyrillic
// and Greek layouts, ` where the key left of 1 types ², ^ or §) falls back to the key at its US
// position, the scancode, so that every binding can be pressed on every layout.
#pragma once

#include <SDL.h>

enum class KeyBinding {
    None,
    Escape,
    A,
    D,
    W,
    S,
    Up,
    Down,
    Left,
    Right,
    Backquote,
    Enter,
    Digit0,
    Digit1,
    Digit2,
    Digit9,
};

// For each binding whose character a layout may lack, whether some key of the current layout
// types it, as SDL's keymap says. Every one is typed on a US layout.
struct LayoutCharacters {
    bool w = true;
    bool a = true;
    bool s = true;
    bool d = true;
    bool backquote = true;
};

// The characters from a keymap lookup: scancodeOfKey gives the scancode whose key has the key
// code, or SDL_SCANCODE_UNKNOWN when none has (as SDL_GetScancodeFromKey does).
LayoutCharacters layoutCharactersFrom(SDL_Scancode (*scancodeOfKey)(SDL_Keycode));

// The characters of SDL's current keymap; read again whenever SDL reports SDL_KEYMAPCHANGED.
LayoutCharacters currentLayoutCharacters();

// The binding of a key event: the one of its key code when it has one; else, for a binding
// whose character the layout lacks, the one whose US position the scancode is; else None.
KeyBinding keyBindingFor(SDL_Keycode key, SDL_Scancode scancode, const LayoutCharacters& layout);

// The binding of a key event's key code and scancode.
inline KeyBinding keyBindingFor(const SDL_Keysym& key, const LayoutCharacters& layout) {
    return keyBindingFor(key.sym, key.scancode, layout);
}
