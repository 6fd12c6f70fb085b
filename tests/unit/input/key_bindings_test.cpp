// The binding of a key event: by key code where the layout types the character, else by the
// key's US position. The cases are key events as SDL 2.26 reports them on real layouts.
#include "input/key_bindings.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Layouts by the bound characters they lack.
LayoutCharacters lacking(const char* characters) {
    LayoutCharacters layout;
    for (const char* c = characters; *c; ++c) {
        switch (*c) {
            case 'w': layout.w = false; break;
            case 'a': layout.a = false; break;
            case 's': layout.s = false; break;
            case 'd': layout.d = false; break;
            case '`': layout.backquote = false; break;
            default: ADD_FAILURE() << "no bound character " << *c;
        }
    }
    return layout;
}

const LayoutCharacters kUs = lacking("");
const LayoutCharacters kAzerty = lacking("`");   // fr, be: ` only with AltGr
const LayoutCharacters kQwertz = lacking("`");   // de, es, se: ^ (dead), º, § left of 1
const LayoutCharacters kCyrillic = lacking("wasd`");
const LayoutCharacters kGreek = lacking("wasd");  // the key left of 1 types `

// SDL's code for every dead key on X11: the scancode flag with no scancode.
const SDL_Keycode kDeadKey = SDLK_SCANCODE_MASK;

TEST(KeyBindingFor, KeyCodeFirstThenTheUsPositionOfMissingCharacters) {
    struct Case {
        const char* name;
        SDL_Keycode key;
        SDL_Scancode scancode;
        LayoutCharacters layout;
        KeyBinding binding;
    };
    const Case cases[] = {
        {"us W", SDLK_w, SDL_SCANCODE_W, kUs, KeyBinding::W},
        {"us A", SDLK_a, SDL_SCANCODE_A, kUs, KeyBinding::A},
        {"us S", SDLK_s, SDL_SCANCODE_S, kUs, KeyBinding::S},
        {"us D", SDLK_d, SDL_SCANCODE_D, kUs, KeyBinding::D},
        {"us Backquote", SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, kUs, KeyBinding::Backquote},
        {"us Z is nothing", SDLK_z, SDL_SCANCODE_Z, kUs, KeyBinding::None},
        // Dvorak: the letters where Dvorak has them; the US W key types a comma.
        {"dvorak w at the US comma", SDLK_w, SDL_SCANCODE_COMMA, kUs, KeyBinding::W},
        {"dvorak s at the US semicolon", SDLK_s, SDL_SCANCODE_SEMICOLON, kUs, KeyBinding::S},
        {"dvorak d at the US h", SDLK_d, SDL_SCANCODE_H, kUs, KeyBinding::D},
        {"dvorak comma at the US W", SDLK_COMMA, SDL_SCANCODE_W, kUs, KeyBinding::None},
        {"dvorak o at the US S", SDLK_o, SDL_SCANCODE_S, kUs, KeyBinding::None},
        // AZERTY: w and a are typed, so the keys typing them decide, not the US positions.
        {"fr w at the US Z", SDLK_w, SDL_SCANCODE_Z, kAzerty, KeyBinding::W},
        {"fr a at the US Q", SDLK_a, SDL_SCANCODE_Q, kAzerty, KeyBinding::A},
        {"fr z at the US W", SDLK_z, SDL_SCANCODE_W, kAzerty, KeyBinding::None},
        {"fr q at the US A", SDLK_q, SDL_SCANCODE_A, kAzerty, KeyBinding::None},
        {"fr s", SDLK_s, SDL_SCANCODE_S, kAzerty, KeyBinding::S},
        {"fr the key left of 1 types twosuperior", 0xB2, SDL_SCANCODE_GRAVE, kAzerty,
         KeyBinding::Backquote},
        {"fr dead circumflex at the US [", kDeadKey, SDL_SCANCODE_LEFTBRACKET, kAzerty,
         KeyBinding::None},
        {"fr 1 on the ampersand key", SDLK_1, SDL_SCANCODE_1, kAzerty, KeyBinding::Digit1},
        {"de dead circumflex left of 1", kDeadKey, SDL_SCANCODE_GRAVE, kQwertz,
         KeyBinding::Backquote},
        {"de z at the US Y", SDLK_z, SDL_SCANCODE_Y, kQwertz, KeyBinding::None},
        {"de dead acute at the US =", kDeadKey, SDL_SCANCODE_EQUALS, kQwertz, KeyBinding::None},
        {"es masculine left of 1", 0xBA, SDL_SCANCODE_GRAVE, kQwertz, KeyBinding::Backquote},
        {"se section left of 1", 0xA7, SDL_SCANCODE_GRAVE, kQwertz, KeyBinding::Backquote},
        {"se w", SDLK_w, SDL_SCANCODE_W, kQwertz, KeyBinding::W},
        // Cyrillic: every letter binding and Backquote by position.
        {"ru tse at the US W", 0x446, SDL_SCANCODE_W, kCyrillic, KeyBinding::W},
        {"ru ef at the US A", 0x444, SDL_SCANCODE_A, kCyrillic, KeyBinding::A},
        {"ru yeru at the US S", 0x44B, SDL_SCANCODE_S, kCyrillic, KeyBinding::S},
        {"ru ve at the US D", 0x432, SDL_SCANCODE_D, kCyrillic, KeyBinding::D},
        {"ru io left of 1", 0x451, SDL_SCANCODE_GRAVE, kCyrillic, KeyBinding::Backquote},
        {"ua apostrophe left of 1", SDLK_QUOTE, SDL_SCANCODE_GRAVE, kCyrillic,
         KeyBinding::Backquote},
        {"ru ya at the US Z", 0x44F, SDL_SCANCODE_Z, kCyrillic, KeyBinding::None},
        {"ru 2", SDLK_2, SDL_SCANCODE_2, kCyrillic, KeyBinding::Digit2},
        // Greek: the letters by position, Backquote by its code at its own key.
        {"gr final sigma at the US W", 0x3C2, SDL_SCANCODE_W, kGreek, KeyBinding::W},
        {"gr delta at the US D", 0x3B4, SDL_SCANCODE_D, kGreek, KeyBinding::D},
        {"gr backquote", SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, kGreek, KeyBinding::Backquote},
        // Only missing characters fall back: on AZERTY the US W key stays z even with ` gone.
        {"backquote present, W position not W", SDLK_z, SDL_SCANCODE_W, lacking("`"),
         KeyBinding::None},
        {"only w missing: the US A key is still its own", 0x444, SDL_SCANCODE_A, lacking("w"),
         KeyBinding::None},
        {"only w missing: the US W key is W", 0x446, SDL_SCANCODE_W, lacking("w"),
         KeyBinding::W},
        // A key whose code is a binding keeps it, even at the US position of a missing one.
        {"a at the US W of a layout without w", SDLK_a, SDL_SCANCODE_W, lacking("w"),
         KeyBinding::A},
        // The code is what the key types now: a w reported before SDL's keymap change is W.
        {"w reported on a layout read as without it", SDLK_w, SDL_SCANCODE_Z, kCyrillic,
         KeyBinding::W},
        {"no key code, no scancode", SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, kCyrillic,
         KeyBinding::None},
        // The other bindings by key code alone, wherever SDL puts them.
        {"Escape", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, kCyrillic, KeyBinding::Escape},
        {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, kCyrillic, KeyBinding::Enter},
        {"keypad Enter is unbound", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, kUs, KeyBinding::None},
        {"keypad 1 is unbound", SDLK_KP_1, SDL_SCANCODE_KP_1, kUs, KeyBinding::None},
        {"0", SDLK_0, SDL_SCANCODE_0, kUs, KeyBinding::Digit0},
        {"9", SDLK_9, SDL_SCANCODE_9, kUs, KeyBinding::Digit9},
        {"3 is unbound", SDLK_3, SDL_SCANCODE_3, kCyrillic, KeyBinding::None},
        {"Up", SDLK_UP, SDL_SCANCODE_UP, kUs, KeyBinding::Up},
        {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, kGreek, KeyBinding::Down},
        {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, kAzerty, KeyBinding::Left},
        {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, kCyrillic, KeyBinding::Right},
        {"left Shift", SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, kCyrillic, KeyBinding::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyBindingFor(c.key, c.scancode, c.layout), c.binding) << c.name;
    }
}

// A keymap as SDL holds it: the key code of each scancode.
std::map<SDL_Scancode, SDL_Keycode> fakeKeymap;

SDL_Scancode scancodeInFakeKeymap(SDL_Keycode key) {
    for (const auto& entry : fakeKeymap) {
        if (entry.second == key) return entry.first;
    }
    return SDL_SCANCODE_UNKNOWN;
}

TEST(LayoutCharactersFrom, ACharacterCountsWhenSomeKeyHasItsCode) {
    struct Case {
        const char* name;
        std::map<SDL_Scancode, SDL_Keycode> keymap;
        const char* missing;
    };
    const Case cases[] = {
        {"us",
         {{SDL_SCANCODE_W, SDLK_w}, {SDL_SCANCODE_A, SDLK_a}, {SDL_SCANCODE_S, SDLK_s},
          {SDL_SCANCODE_D, SDLK_d}, {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE}},
         ""},
        {"fr: letters moved, twosuperior left of 1",
         {{SDL_SCANCODE_W, SDLK_z}, {SDL_SCANCODE_Z, SDLK_w}, {SDL_SCANCODE_A, SDLK_q},
          {SDL_SCANCODE_Q, SDLK_a}, {SDL_SCANCODE_S, SDLK_s}, {SDL_SCANCODE_D, SDLK_d},
          {SDL_SCANCODE_GRAVE, 0xB2}},
         "`"},
        {"us intl: a dead grave left of 1",
         {{SDL_SCANCODE_W, SDLK_w}, {SDL_SCANCODE_A, SDLK_a}, {SDL_SCANCODE_S, SDLK_s},
          {SDL_SCANCODE_D, SDLK_d}, {SDL_SCANCODE_GRAVE, kDeadKey}},
         "`"},
        {"ru",
         {{SDL_SCANCODE_W, 0x446}, {SDL_SCANCODE_A, 0x444}, {SDL_SCANCODE_S, 0x44B},
          {SDL_SCANCODE_D, 0x432}, {SDL_SCANCODE_GRAVE, 0x451}},
         "wasd`"},
        {"gr",
         {{SDL_SCANCODE_W, 0x3C2}, {SDL_SCANCODE_A, 0x3B1}, {SDL_SCANCODE_S, 0x3C3},
          {SDL_SCANCODE_D, 0x3B4}, {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE}},
         "wasd"},
        {"backquote on another key", {{SDL_SCANCODE_BACKSLASH, SDLK_BACKQUOTE}}, "wasd"},
    };
    for (const Case& c : cases) {
        fakeKeymap = c.keymap;
        const LayoutCharacters got = layoutCharactersFrom(scancodeInFakeKeymap);
        const LayoutCharacters want = lacking(c.missing);
        EXPECT_EQ(got.w, want.w) << c.name;
        EXPECT_EQ(got.a, want.a) << c.name;
        EXPECT_EQ(got.s, want.s) << c.name;
        EXPECT_EQ(got.d, want.d) << c.name;
        EXPECT_EQ(got.backquote, want.backquote) << c.name;
    }
    fakeKeymap.clear();
}

}  // namespace
