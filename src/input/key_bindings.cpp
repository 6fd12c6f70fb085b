// Key bindings by key code, with the US position for characters the layout does not type.
#include "input/key_bindings.h"

namespace {

// The bindings whose character a layout may lack, each with the scancode of its US key.
struct CharacterBinding {
    SDL_Keycode key;
    SDL_Scancode usPosition;
    KeyBinding binding;
    bool LayoutCharacters::*typed;
};

const CharacterBinding kCharacterBindings[] = {
    {SDLK_w, SDL_SCANCODE_W, KeyBinding::W, &LayoutCharacters::w},
    {SDLK_a, SDL_SCANCODE_A, KeyBinding::A, &LayoutCharacters::a},
    {SDLK_s, SDL_SCANCODE_S, KeyBinding::S, &LayoutCharacters::s},
    {SDLK_d, SDL_SCANCODE_D, KeyBinding::D, &LayoutCharacters::d},
    {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, KeyBinding::Backquote, &LayoutCharacters::backquote},
};

KeyBinding bindingOfKeyCode(SDL_Keycode key) {
    switch (key) {
        case SDLK_ESCAPE: return KeyBinding::Escape;
        case SDLK_UP: return KeyBinding::Up;
        case SDLK_DOWN: return KeyBinding::Down;
        case SDLK_LEFT: return KeyBinding::Left;
        case SDLK_RIGHT: return KeyBinding::Right;
        case SDLK_RETURN: return KeyBinding::Enter;
        // SDL gives the number row these codes on every layout, AZERTY's included.
        case SDLK_0: return KeyBinding::Digit0;
        case SDLK_1: return KeyBinding::Digit1;
        case SDLK_2: return KeyBinding::Digit2;
        case SDLK_9: return KeyBinding::Digit9;
        default: break;
    }
    for (const CharacterBinding& c : kCharacterBindings) {
        if (c.key == key) return c.binding;
    }
    return KeyBinding::None;
}

}  // namespace

LayoutCharacters layoutCharactersFrom(SDL_Scancode (*scancodeOfKey)(SDL_Keycode)) {
    LayoutCharacters layout;
    // Key events carry the code that this same keymap holds for their scancode, so a character
    // found here is one a key press reports. A dead key is in the keymap under a code of its
    // own (SDL's X11 keymap gives every dead key 0x40000000), so a ` typed only as a dead
    // accent counts as missing, and the key left of 1 stays Backquote.
    for (const CharacterBinding& c : kCharacterBindings) {
        layout.*c.typed = scancodeOfKey(c.key) != SDL_SCANCODE_UNKNOWN;
    }
    return layout;
}

LayoutCharacters currentLayoutCharacters() {
    return layoutCharactersFrom(SDL_GetScancodeFromKey);
}

KeyBinding keyBindingFor(SDL_Keycode key, SDL_Scancode scancode, const LayoutCharacters& layout) {
    // The key code first: where the layout types a binding's character, that key is the binding
    // (on AZERTY the key typing w is W, and the one at the US W, typing z, is nothing).
    const KeyBinding byCode = bindingOfKeyCode(key);
    if (byCode != KeyBinding::None) return byCode;
    for (const CharacterBinding& c : kCharacterBindings) {
        if (!(layout.*c.typed) && scancode == c.usPosition) return c.binding;
    }
    return KeyBinding::None;
}
